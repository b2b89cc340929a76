#pragma once
// The pattern language read literally, by plain backtracking: "*" any run,
// "?" any one character, "#" one digit, "[...]" one of a list with ranges
// such as 4-8 ("-" is itself at either end), "[!...]" one not in the list,
// anything else itself. Where the language leaves a choice the program's
// choices are taken: "[]" stands for nothing, a "[" without "]" is itself,
// a reversed range holds no character. Exponential in the number of stars,
// so only for short patterns.
#include <string_view>

namespace vostrel::fuzz {

inline bool InList(std::u32string_view body, char32_t c) {
  bool negated = false;
  if (!body.empty() && body.front() == U'!') {
    negated = true;
    body.remove_prefix(1);
  }
  bool found = false;
  for (std::size_t i = 0; i < body.size();) {
    if (i + 2 < body.size() && body[i + 1] == U'-') {
      found = found || (body[i] <= c && c <= body[i + 2]);
      i += 3;
    } else {
      found = found || body[i] == c;
      i += 1;
    }
  }
  return found != negated;
}

inline bool ReferenceMatch(std::u32string_view text, std::u32string_view pattern) {
  if (pattern.empty()) return text.empty();
  const char32_t c = pattern.front();
  if (c == U'*') {
    std::size_t rest = 1;
    while (rest < pattern.size() && pattern[rest] == U'*') ++rest;
    for (std::size_t k = 0; k <= text.size(); ++k)
      if (ReferenceMatch(text.substr(k), pattern.substr(rest))) return true;
    return false;
  }
  if (c == U'[') {
    if (pattern.size() > 1 && pattern[1] == U']') return ReferenceMatch(text, pattern.substr(2));
    const std::size_t close = pattern.find(U']', 1);
    if (close != std::u32string_view::npos) {
      return !text.empty() && InList(pattern.substr(1, close - 1), text.front()) &&
             ReferenceMatch(text.substr(1), pattern.substr(close + 1));
    }
  }
  if (text.empty()) return false;
  const char32_t t = text.front();
  const bool one = c == U'?' || (c == U'#' ? (t >= U'0' && t <= U'9') : t == c);
  return one && ReferenceMatch(text.substr(1), pattern.substr(1));
}

}  // namespace vostrel::fuzz
