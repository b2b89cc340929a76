// The signature remover on raw bytes. An unsigned copy has the length of its
// key, differs from it only in zero bytes inside the two signature blocks,
// and keeps the blocks' markers; it exists exactly when the last
// Signature1 marker begins 64 bytes before the end. For bytes whose blocks
// pass the key parser's check the copy zeroes precisely the signature bytes.
#include <cstring>

#include "FuzzSupport.h"
#include "keys/KeyParser.h"
#include "keys/UnSigner.h"

namespace {

constexpr std::uint8_t Sig1Marker[4] = {0x0D, 0x0A, 0x3B, 0x20};
constexpr std::uint8_t Sig2Marker[4] = {0x0D, 0x0A, 0x3B, 0x3A};

bool At(std::span<const std::uint8_t> d, std::size_t at, const std::uint8_t* p) {
  return at + 4 <= d.size() && std::memcmp(d.data() + at, p, 4) == 0;
}

std::optional<std::size_t> LastOccurrence(std::span<const std::uint8_t> d, const std::uint8_t* p) {
  std::optional<std::size_t> last;
  for (std::size_t i = 0; i + 4 <= d.size(); ++i)
    if (At(d, i, p)) last = i;
  return last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<std::vector<std::uint8_t>> copy = vostrel::ZeroSignatures(bytes);

  const std::optional<std::size_t> s1 = LastOccurrence(bytes, Sig1Marker);
  const bool placed = size >= 64 && s1 && *s1 == size - 64;
  FUZZ_CHECK(copy.has_value() == placed, "a copy exists exactly when Signature1 ends the file");
  if (!copy) return 0;

  FUZZ_CHECK(copy->size() == size, "an unsigned copy has the length of its key");
  // Offsets (0-based) that may change: the bytes after each marker.
  const std::size_t sig1Bytes = size - 60;
  const std::size_t sig2Bytes = size >= 158 ? size - 154 : size;
  const std::size_t sig2End = size - 64;
  for (std::size_t i = 0; i < size; ++i) {
    if ((*copy)[i] == bytes[i]) continue;
    FUZZ_CHECK((*copy)[i] == 0, "the copy only zeroes bytes");
    FUZZ_CHECK(i >= sig1Bytes || (i >= sig2Bytes && i < sig2End), "only signature bytes are zeroed");
  }
  FUZZ_CHECK(At(*copy, size - 64, Sig1Marker), "the Signature1 marker stays");
  if (size >= 2 && bytes[size - 2] == 0xAD && bytes[size - 1] == 0xAD)
    FUZZ_CHECK((*copy)[size - 2] == 0xAD && (*copy)[size - 1] == 0xAD, "the AD AD ending stays");
  bool sig1Zeroed = false;
  for (std::size_t i = sig1Bytes; i < size; ++i) sig1Zeroed = sig1Zeroed || (*copy)[i] == 0;
  FUZZ_CHECK(sig1Zeroed, "an unsigned copy has no intact Signature1");

  const bool hasSig2 = size >= 158 && At(bytes, size - 158, Sig2Marker) &&
                       LastOccurrence(bytes, Sig2Marker) == std::optional<std::size_t>(size - 158);
  if (hasSig2) FUZZ_CHECK(At(*copy, size - 158, Sig2Marker), "the Signature2 marker stays");

  // Blocks the parser accepts: exactly the 58 (and 88) signature bytes go.
  vostrel::KeyRecord r;
  r.Data.assign(bytes.begin(), bytes.end());
  r.DataLength = static_cast<std::int32_t>(size);
  if (size >= 158 && vostrel::CheckSignatures(r)) {
    for (std::size_t i = 0; i < size; ++i) {
      const bool signature =
          (i >= size - 60 && i < size - 2) || (hasSig2 && i >= size - 154 && i < size - 66);
      FUZZ_CHECK(signature ? (*copy)[i] == 0 : (*copy)[i] == bytes[i],
                 "a sound key loses exactly its signature bytes");
    }
  }
  return 0;
}
