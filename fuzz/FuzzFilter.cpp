// The filter's patterns: the pattern text, a NUL byte, then a new file name.
// Compiling keeps the blank-separated patterns, each with stars around it
// unless it has its own; matching agrees with the backtracking reference on
// short inputs, ignores the case of ASCII letters and blanks around the
// name, and treats the Cyrillic В and Т like the Latin B and T.
#include "FuzzSupport.h"
#include "ReferenceWildcard.h"
#include "filter/Filter.h"
#include "shared/Text.h"

namespace {

using namespace vostrel;

std::string FlipAsciiCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 32);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c + 32);
    }
  }
  return s;
}

// Latin B and T written as their Cyrillic look-alikes.
std::string ToCyrillicLookalikes(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == 'B') {
      out += "\u0412";
    } else if (c == 'T') {
      out += "\u0422";
    } else {
      out += c;
    }
  }
  return out;
}

std::u32string Normalised(std::string_view s) {
  std::u32string u = ToU32(UpperCase(s));
  for (char32_t& c : u) {
    if (c == U'\u0412') c = U'B';
    if (c == U'\u0422') c = U'T';
  }
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [text, name] = fuzz::SplitAtNul(data, size);
  FilterPatterns patterns;
  patterns.CompileFilterPatterns(text);

  // The pieces between blanks, as the user typed them.
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t blank = text.find(' ', start);
    if (blank == std::string::npos) blank = text.size();
    if (blank > start) pieces.push_back(text.substr(start, blank - start));
    start = blank + 1;
  }
  FUZZ_CHECK(patterns.FilterPatternsReady() == !pieces.empty(), "a text with a pattern makes the list ready");
  FUZZ_CHECK(patterns.Patterns().size() == pieces.size(), "one pattern per piece between blanks");
  for (const std::u32string& p : patterns.Patterns())
    FUZZ_CHECK(!p.empty() && p.find(U' ') == std::u32string::npos && p.find(U'*') != std::u32string::npos,
               "a pattern has no blank and at least one star");

  const bool match = patterns.MatchFilterPatterns(name);
  if (!pieces.empty() && pieces.size() <= 4 && ToU32(name).size() <= 16) {
    std::u32string subject = Normalised(name);
    const std::size_t first = subject.find_first_not_of(U' ');
    subject = first == std::u32string::npos
                  ? std::u32string()
                  : subject.substr(first, subject.find_last_not_of(U' ') - first + 1);
    bool expected = false;
    bool shortEnough = true;
    for (const std::string& piece : pieces) {
      std::u32string p = Normalised(piece);
      shortEnough = shortEnough && p.size() <= 12;
      if (p.find(U'*') == std::u32string::npos) p = U"*" + p + U"*";
      expected = expected || fuzz::ReferenceMatch(subject, p);
    }
    if (shortEnough) FUZZ_CHECK(match == expected, "a name matches when one pattern matches it whole");
  }

  FUZZ_CHECK(patterns.MatchFilterPatterns(FlipAsciiCase(name)) == match,
             "the case of letters does not count");
  FUZZ_CHECK(patterns.MatchFilterPatterns("  " + name + " ") == match, "blanks around the name do not count");
  FUZZ_CHECK(patterns.MatchFilterPatterns(ToCyrillicLookalikes(name)) == match, "В and Т count as B and T");

  FilterPatterns flipped;
  flipped.CompileFilterPatterns(FlipAsciiCase(text));
  FUZZ_CHECK(flipped.Patterns() == patterns.Patterns(), "the case of the pattern text does not count");
  return 0;
}
