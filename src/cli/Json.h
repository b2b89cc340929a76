#pragma once
// The JSON that vostrel-cli prints. Every path goes in as JsonPath, so that
// a name that is no valid text comes back exactly (the README tells how):
// nlohmann's own dump would have to replace or refuse it.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace vostrel::cli {

// The path as a JSON string value: a valid name as its text; what no text
// holds (a Linux name's stray bytes, a Windows name's lone surrogates) as
// surrogate code points, which JsonText writes as \udXXX escapes.
nlohmann::ordered_json JsonPath(const std::filesystem::path& path);

// The value as text, indented by two: for valid texts byte for byte what
// nlohmann's dump(2) writes; surrogate code points (from JsonPath) and
// bytes that are no valid UTF-8 (as U+DC80..U+DCFF) as \udXXX escapes.
std::string JsonText(const nlohmann::ordered_json& value);

}  // namespace vostrel::cli
