#include "shared/Md5.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vostrel {

namespace {

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// One round step, for one message (Word a 32-bit word) or for several side
// by side (Word a vector of words). The four auxiliary functions of the
// rounds are spelled out so that the compiler sees straight-line code:
// every key of a run is hashed, and the branchy loop form was a sixth of a
// whole sort's time. Vectors pass by reference and every step is inlined:
// a vector passed by value would take a calling convention that differs
// with the instruction set.
template <int Round, int S, typename Word>
[[gnu::always_inline]] inline void Step(Word& a, const Word& b, const Word& c, const Word& d, const Word& m,
                                        std::uint32_t k) {
  Word f;
  if constexpr (Round == 0)
    f = d ^ (b & (c ^ d));
  else if constexpr (Round == 1)
    f = c ^ (d & (b ^ c));
  else if constexpr (Round == 2)
    f = b ^ c ^ d;
  else
    f = c ^ (b | ~d);
  const Word sum = a + f + k + m;
  a = b + ((sum << S) | (sum >> (32 - S)));
}

// The 64 steps of one block of the message words m: of one message, or
// of several side by side (word i of each in the lanes of m[i]).
template <typename Word>
[[gnu::always_inline]] inline void Rounds(Word state[4], const Word m[16]) {
  Word a = state[0], b = state[1], c = state[2], d = state[3];
  const std::uint32_t* k = kSine;
  // Unrolled, so that each step takes its word and constant from a place
  // known when compiling (-O2 would keep the loops).
#pragma GCC unroll 4
  for (int i = 0; i < 16; i += 4) {
    Step<0, 7>(a, b, c, d, m[i], k[i]);
    Step<0, 12>(d, a, b, c, m[i + 1], k[i + 1]);
    Step<0, 17>(c, d, a, b, m[i + 2], k[i + 2]);
    Step<0, 22>(b, c, d, a, m[i + 3], k[i + 3]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 16; i += 4) {
    Step<1, 5>(a, b, c, d, m[(5 * (16 + i) + 1) % 16], k[16 + i]);
    Step<1, 9>(d, a, b, c, m[(5 * (17 + i) + 1) % 16], k[17 + i]);
    Step<1, 14>(c, d, a, b, m[(5 * (18 + i) + 1) % 16], k[18 + i]);
    Step<1, 20>(b, c, d, a, m[(5 * (19 + i) + 1) % 16], k[19 + i]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 16; i += 4) {
    Step<2, 4>(a, b, c, d, m[(3 * (32 + i) + 5) % 16], k[32 + i]);
    Step<2, 11>(d, a, b, c, m[(3 * (33 + i) + 5) % 16], k[33 + i]);
    Step<2, 16>(c, d, a, b, m[(3 * (34 + i) + 5) % 16], k[34 + i]);
    Step<2, 23>(b, c, d, a, m[(3 * (35 + i) + 5) % 16], k[35 + i]);
  }
#pragma GCC unroll 4
  for (int i = 0; i < 16; i += 4) {
    Step<3, 6>(a, b, c, d, m[(7 * (48 + i)) % 16], k[48 + i]);
    Step<3, 10>(d, a, b, c, m[(7 * (49 + i)) % 16], k[49 + i]);
    Step<3, 15>(c, d, a, b, m[(7 * (50 + i)) % 16], k[50 + i]);
    Step<3, 21>(b, c, d, a, m[(7 * (51 + i)) % 16], k[51 + i]);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void Block(std::uint32_t state[4], const std::uint8_t* block) {
  std::uint32_t m[16];
  for (int i = 0; i < 16; ++i) {
    m[i] = static_cast<std::uint32_t>(block[i * 4]) | (static_cast<std::uint32_t>(block[i * 4 + 1]) << 8) |
           (static_cast<std::uint32_t>(block[i * 4 + 2]) << 16) |
           (static_cast<std::uint32_t>(block[i * 4 + 3]) << 24);
  }
  Rounds(state, m);
}

// Sixteen messages side by side: each 32-bit word of the state is a vector
// of sixteen lanes, one per message. The compiler's generic vectors need no
// instruction set beyond the baseline (four SSE2 registers per vector on
// x86-64, two AVX2 ones). The independent chains hide the latency that
// makes one MD5 a long chain of dependent steps: with eight lanes, one
// AVX2 register, each step still waited for the one before, and sixteen
// hash a quarter faster.
constexpr int kLanes = 16;
using Lanes = std::uint32_t __attribute__((vector_size(sizeof(std::uint32_t) * kLanes)));

// The padded end of a message: what follows its last full block (the rest
// of the bytes, the 0x80 marker, zeros and the bit length), one or two
// blocks. Answers how many.
std::size_t PaddedTail(std::span<const std::uint8_t> data, std::uint8_t tail[128]) {
  const std::size_t full = data.size() / 64 * 64;
  const std::size_t rest = data.size() - full;
  std::memset(tail, 0, 128);
  if (rest > 0) std::memcpy(tail, data.data() + full, rest);
  tail[rest] = 0x80;
  const std::size_t tailSize = rest + 1 + 8 <= 64 ? 64 : 128;
  const std::uint64_t bits = static_cast<std::uint64_t>(data.size()) * 8;
  for (int i = 0; i < 8; ++i) tail[tailSize - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return tailSize / 64;
}

Md5Digest DigestOf(const std::uint32_t state[4]) {
  Md5Digest digest{};
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) digest[i * 4 + k] = static_cast<std::uint8_t>(state[i] >> (8 * k));
  }
  return digest;
}

std::uint32_t LittleEndianWord(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The words of one block of each lane's message, word i of every lane in
// m[i]: a transpose, one lane's 64 bytes at a time.
[[gnu::always_inline]] inline void LoadWords(const std::uint8_t* const p[kLanes], Lanes m[16]) {
  alignas(sizeof(Lanes)) std::uint32_t words[16][kLanes];
  for (int l = 0; l < kLanes; ++l) {
    for (int i = 0; i < 16; ++i) words[i][l] = LittleEndianWord(p[l] + i * 4);
  }
  for (int i = 0; i < 16; ++i) std::memcpy(&m[i], words[i], sizeof(Lanes));
}

#if defined(__x86_64__)
// The same transpose in registers, eight lanes and eight words at a time:
// word by word, moving the words took about a third as long as the rounds
// themselves. x86 is little-endian, so the words need no turning. A call
// of its own per block (whose caller is not compiled for AVX2 itself),
// with everything passed in memory. Its loops are unrolled so that the
// rows stay in registers: as loops (-O2) they went through memory, and
// hashing was a fifth slower.
__attribute__((target("avx2"))) void LoadWordsAvx2(const std::uint8_t* const p[kLanes], Lanes m[16]) {
  alignas(sizeof(Lanes)) std::uint32_t words[16][kLanes];
#pragma GCC unroll 4
  for (int part = 0; part < kLanes / 8 * 2; ++part) {
    const int first = part / 2 * 8;  // lane
    const int half = part % 2;       // words 0-7 or 8-15
    __m256i r[8];
#pragma GCC unroll 8
    for (int l = 0; l < 8; ++l)
      r[l] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p[first + l] + half * 32));
    __m256i t[8], u[8];
#pragma GCC unroll 8
    for (int l = 0; l < 8; l += 2) {
      t[l] = _mm256_unpacklo_epi32(r[l], r[l + 1]);
      t[l + 1] = _mm256_unpackhi_epi32(r[l], r[l + 1]);
    }
#pragma GCC unroll 8
    for (int l = 0; l < 8; l += 4) {
      u[l] = _mm256_unpacklo_epi64(t[l], t[l + 2]);
      u[l + 1] = _mm256_unpackhi_epi64(t[l], t[l + 2]);
      u[l + 2] = _mm256_unpacklo_epi64(t[l + 1], t[l + 3]);
      u[l + 3] = _mm256_unpackhi_epi64(t[l + 1], t[l + 3]);
    }
#pragma GCC unroll 8
    for (int j = 0; j < 4; ++j) {
      __m256i* low = reinterpret_cast<__m256i*>(&words[half * 8 + j][first]);
      __m256i* high = reinterpret_cast<__m256i*>(&words[half * 8 + j + 4][first]);
      _mm256_store_si256(low, _mm256_permute2x128_si256(u[j], u[j + 4], 0x20));
      _mm256_store_si256(high, _mm256_permute2x128_si256(u[j], u[j + 4], 0x31));
    }
  }
  std::memcpy(m, words, sizeof words);
}
#endif

// The digests of up to kLanes messages, given by their index into messages.
template <bool Avx2>
[[gnu::always_inline]] inline void HashGroupLanes(std::span<const std::span<const std::uint8_t>> messages,
                                                  const std::size_t* group, std::size_t lanes,
                                                  std::span<Md5Digest> digests) {
  struct Lane {
    const std::uint8_t* Data = nullptr;
    std::size_t FullBlocks = 0;
    std::size_t Blocks = 0;  // with the padded tail
    std::uint8_t Tail[128];
  };
  Lane lane[kLanes];
  // Up to the shortest message's end every lane takes every block; past it
  // the lanes of messages that have ended keep their state.
  std::size_t longest = 0;
  std::size_t shortest = lanes < kLanes ? 0 : std::numeric_limits<std::size_t>::max();
  for (std::size_t l = 0; l < lanes; ++l) {
    const std::span<const std::uint8_t> data = messages[group[l]];
    lane[l].Data = data.data();
    lane[l].FullBlocks = data.size() / 64;
    lane[l].Blocks = lane[l].FullBlocks + PaddedTail(data, lane[l].Tail);
    longest = std::max(longest, lane[l].Blocks);
    shortest = std::min(shortest, lane[l].Blocks);
  }
  Lanes state[4];
  const std::uint32_t start[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (int i = 0; i < 4; ++i) {
    for (int l = 0; l < kLanes; ++l) state[i][l] = start[i];
  }
  static constexpr std::uint8_t kNoBlock[64] = {};
  Lanes m[16];
  for (std::size_t block = 0; block < longest; ++block) {
    Lanes keep;  // all ones in the lanes whose message has ended
    const std::uint8_t* p[kLanes];
    for (int l = 0; l < kLanes; ++l) {
      const bool active = static_cast<std::size_t>(l) < lanes && block < lane[l].Blocks;
      keep[l] = active ? 0u : ~0u;
      p[l] = !active                      ? kNoBlock
             : block < lane[l].FullBlocks ? lane[l].Data + block * 64
                                          : lane[l].Tail + (block - lane[l].FullBlocks) * 64;
    }
#if defined(__x86_64__)
    if constexpr (Avx2)
      LoadWordsAvx2(p, m);
    else
#endif
      LoadWords(p, m);
    if (block < shortest) {
      Rounds(state, m);
    } else {
      Lanes before[4] = {state[0], state[1], state[2], state[3]};
      Rounds(state, m);
      for (int i = 0; i < 4; ++i) state[i] = (state[i] & ~keep) | (before[i] & keep);
    }
  }
  for (std::size_t l = 0; l < lanes; ++l) {
    const std::uint32_t words4[4] = {state[0][l], state[1][l], state[2][l], state[3][l]};
    digests[group[l]] = DigestOf(words4);
  }
}

void HashGroup(std::span<const std::span<const std::uint8_t>> messages, const std::size_t* group,
               std::size_t lanes, std::span<Md5Digest> digests) {
  HashGroupLanes<false>(messages, group, lanes, digests);
}

#if defined(__x86_64__)
// The same with AVX2, where the processor has it: two registers hold all
// sixteen lanes (the baseline build splits each vector over four).
__attribute__((target("avx2"))) void HashGroupAvx2(std::span<const std::span<const std::uint8_t>> messages,
                                                   const std::size_t* group, std::size_t lanes,
                                                   std::span<Md5Digest> digests) {
  HashGroupLanes<true>(messages, group, lanes, digests);
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
void HashGroupAvx2(std::span<const std::span<const std::uint8_t>> messages, const std::size_t* group,
                   std::size_t lanes, std::span<Md5Digest> digests) {
  HashGroupLanes<false>(messages, group, lanes, digests);
}
bool HasAvx2() { return false; }
#endif

}  // namespace

void Md5Many(std::span<const std::span<const std::uint8_t>> messages, std::span<Md5Digest> digests) {
  // Messages of similar length go side by side, so that few lanes idle
  // while the longest of their group ends.
  std::vector<std::size_t> order(messages.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(),
            [&](std::size_t x, std::size_t y) { return messages[x].size() < messages[y].size(); });
  std::size_t i = 0;
  const auto hashGroup = HasAvx2() ? HashGroupAvx2 : HashGroup;
  for (; i + 1 < order.size(); i += kLanes)
    hashGroup(messages, order.data() + i, std::min<std::size_t>(kLanes, order.size() - i), digests);
  if (i < order.size()) digests[order[i]] = Md5(messages[order[i]]);
}

Md5Digest Md5(std::span<const std::uint8_t> data) {
  std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const std::size_t full = data.size() / 64 * 64;
  for (std::size_t off = 0; off < full; off += 64) Block(state, data.data() + off);
  std::uint8_t tail[128];
  const std::size_t tailBlocks = PaddedTail(data, tail);
  for (std::size_t b = 0; b < tailBlocks; ++b) Block(state, tail + b * 64);
  return DigestOf(state);
}

std::string DigestHex(std::span<const std::uint8_t> digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(digest.size() * 2);
  for (std::uint8_t b : digest) {
    text += kHex[b >> 4];
    text += kHex[b & 0x0F];
  }
  return text;
}

}  // namespace vostrel
