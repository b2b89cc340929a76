// The wildcard matcher against a plain backtracking reading of the pattern
// language, on patterns of up to 12 and texts of up to 16 characters; on
// longer inputs it must simply answer (the matcher promises time linear in
// text times pattern, which the fuzzer's time-out watches). The input is
// the pattern, a NUL byte and the text, both UTF-8 (or not).
#include "FuzzSupport.h"
#include "ReferenceWildcard.h"
#include "shared/Text.h"
#include "shared/Wildcard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [patternText, textText] = vostrel::fuzz::SplitAtNul(data, size);
  const std::u32string pattern = vostrel::ToU32(patternText);
  const std::u32string text = vostrel::ToU32(textText);

  const bool match = vostrel::WildcardMatch(text, pattern);
  if (pattern.size() <= 12 && text.size() <= 16)
    FUZZ_CHECK(match == vostrel::fuzz::ReferenceMatch(text, pattern),
               "the matcher reads patterns as written");

  FUZZ_CHECK(vostrel::WildcardMatch(text, U"*"), "a star matches everything");
  FUZZ_CHECK(vostrel::WildcardMatch(text, U"*" + pattern) || !match, "a leading star only widens a pattern");
  if (text.find_first_of(U"*?#[") == std::u32string::npos)
    FUZZ_CHECK(vostrel::WildcardMatch(text, text), "a plain text matches itself");
  return 0;
}
