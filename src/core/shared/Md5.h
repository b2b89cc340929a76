#pragma once
// MD5 (RFC 1321), the identity of a key file for duplicate detection.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vostrel {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> data);
// The digests of many messages at once: digests[i] = Md5(messages[i]).
// Messages of similar length are hashed side by side in the lanes of the
// processor's vector registers, several times as fast as one by one.
void Md5Many(std::span<const std::span<const std::uint8_t>> messages, std::span<Md5Digest> digests);
// 32 lowercase hex digits.
std::string DigestHex(std::span<const std::uint8_t> digest);

}  // namespace vostrel
