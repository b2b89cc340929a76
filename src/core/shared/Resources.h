#pragma once
// Data compiled into the program: "BLACKLIST", "KNOWNIDS", "KNOWNNAMES",
// "OFTENNAMES", "README", and the help pages as "help/" followed by the
// page's file name. An unknown name gives an empty span.
#include <span>
#include <string_view>

namespace vostrel {

std::span<const unsigned char> Resource(std::string_view name);

}  // namespace vostrel
