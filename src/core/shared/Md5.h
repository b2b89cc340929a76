#pragma once
// MD5 (RFC 1321), the identity of a key file for duplicate detection.
#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vostrel {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> data);
// 32 lowercase hex digits.
std::string DigestHex(std::span<const std::uint8_t> digest);

}  // namespace vostrel
