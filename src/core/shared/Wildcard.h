#pragma once
// The pattern language shared by the key filter and the product name table:
// "*" any run, "?" any one character, "#" one digit, "[...]" one of a list
// (ranges like A-Z), "[!...]" one not in the list, anything else itself.
// Matching is by character code and in linear-times-pattern time (no
// backtracking blow-up on hostile patterns or names).
#include <string_view>

namespace vostrel {

bool WildcardMatch(std::u32string_view text, std::u32string_view pattern);

}  // namespace vostrel
