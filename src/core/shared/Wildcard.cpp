#include "shared/Wildcard.h"

#include <vector>

namespace vostrel {

namespace {

struct Range {
  char32_t First;
  char32_t Last;
};

// One step of a pattern. Every kind but Star consumes exactly one character,
// which is what lets the matcher below fall back to the last star only.
struct Token {
  enum Kinds { Literal, AnyOne, Digit, Star, List };
  Kinds Kind = Literal;
  char32_t Char = 0;
  bool Negated = false;
  std::vector<Range> Ranges;

  bool Matches(char32_t c) const {
    switch (Kind) {
      case Literal: return c == Char;
      case AnyOne: return true;
      case Digit: return c >= U'0' && c <= U'9';
      case Star: return false;
      case List: {
        bool inList = false;
        for (const Range& r : Ranges) {
          if (c >= r.First && c <= r.Last) {
            inList = true;
            break;
          }
        }
        return inList != Negated;
      }
    }
    return false;
  }
};

// A bracket list from just after "[" to its "]". Returns false when the list
// is never closed; the caller then takes the "[" as an ordinary character.
bool ParseList(std::u32string_view pattern, std::size_t& pos, Token& token) {
  std::size_t close = pattern.find(U']', pos);
  if (close == std::u32string_view::npos) return false;
  std::u32string_view body = pattern.substr(pos, close - pos);
  pos = close + 1;
  token.Kind = Token::List;
  if (!body.empty() && body.front() == U'!') {
    token.Negated = true;
    body.remove_prefix(1);
  }
  for (std::size_t i = 0; i < body.size(); ++i) {
    // "-" between two characters makes a range; at either end it is itself.
    if (i + 2 < body.size() && body[i + 1] == U'-') {
      // A reversed range such as 8-4 holds no character.
      if (body[i] <= body[i + 2]) token.Ranges.push_back({body[i], body[i + 2]});
      i += 2;
    } else {
      token.Ranges.push_back({body[i], body[i]});
    }
  }
  return true;
}

std::vector<Token> Compile(std::u32string_view pattern) {
  std::vector<Token> tokens;
  for (std::size_t pos = 0; pos < pattern.size();) {
    char32_t c = pattern[pos++];
    Token token;
    switch (c) {
      case U'*':
        // A run of stars is one star.
        if (!tokens.empty() && tokens.back().Kind == Token::Star) continue;
        token.Kind = Token::Star;
        break;
      case U'?': token.Kind = Token::AnyOne; break;
      case U'#': token.Kind = Token::Digit; break;
      case U'[':
        if (pos < pattern.size() && pattern[pos] == U']') {
          // "[]" stands for nothing at all.
          ++pos;
          continue;
        }
        if (!ParseList(pattern, pos, token)) token = Token{Token::Literal, U'[', false, {}};
        break;
      default: token.Char = c; break;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace

bool WildcardMatch(std::u32string_view text, std::u32string_view pattern) {
  const std::vector<Token> tokens = Compile(pattern);
  // Greedy matching with a fall-back to the most recent star: a later star
  // can absorb anything an earlier one could, so earlier stars never need to
  // be revisited. At most text length times pattern length steps.
  std::size_t t = 0;
  std::size_t p = 0;
  std::size_t starP = tokens.size();  // none yet
  std::size_t starT = 0;
  while (t < text.size()) {
    if (p < tokens.size() && tokens[p].Kind == Token::Star) {
      starP = p++;
      starT = t;
    } else if (p < tokens.size() && tokens[p].Matches(text[t])) {
      ++p;
      ++t;
    } else if (starP != tokens.size()) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < tokens.size() && tokens[p].Kind == Token::Star) ++p;
  return p == tokens.size();
}

}  // namespace vostrel
