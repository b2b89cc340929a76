#pragma once
// The command line: a small quote-aware tokenizer, switches with an optional
// value, and their effect on the start-up values and the settings.
#include <string>
#include <string_view>
#include <vector>

#include "settings/AppSettings.h"
#include "shared/StartupValues.h"
#include "shared/UserInterface.h"

namespace vostrel {

struct CommandArg {
  bool IsSwitch = false;  // begins with "-" or "/"
  std::string Name;       // a switch's characters after the prefix, up to the separator
  bool HasValue = false;  // a ":" or "=" follows at least the prefix
  std::string Value;      // after the first ":" or "=", one pair of quotes removed
  std::string Text;       // the whole token
};

enum class CharSet { Quotes, SwitchPrefixes, ValueSeparators };

// Whether c belongs to the set: quotes " ' `, switch prefixes - /,
// value separators : =.
bool IsCharOf(char32_t c, CharSet set);

// v without one pair of equal surrounding quote characters.
std::string StripQuotes(std::string_view v);

// Joins the arguments a platform hands over one by one (argv without the
// program's name) into one command-line text. An argument holding blanks
// gets quotes the tokenizer understands: around the value of a switch with
// a separator, around the whole argument otherwise; the quote character is
// one the argument does not contain.
std::string JoinArguments(const std::vector<std::string>& arguments);

class CommandLineParser {
 public:
  // processArguments: the program's own arguments as one text, used when
  // ParseCommandLine is given an empty text.
  explicit CommandLineParser(std::string processArguments = {})
      : processArguments_(std::move(processArguments)) {}

  // Splits text (or the program's own arguments when text is empty) into
  // CommandArgs; false when a quote is left open.
  bool ParseCommandLine(std::string_view text);

  // The tokens of the last parse, in order (entry 1 is CommandArgs[0]).
  std::vector<CommandArg> CommandArgs;

 private:
  std::string processArguments_;
};

// Reads the switches "targetdir" and "USEALTNAMES" from the program's own
// arguments (one text, without the program's name). Any other token, a
// "targetdir" without a folder or an open quote: shows the usage message
// and answers false, the program must end. Every token is applied before
// that verdict, so the last "targetdir" wins.
bool ApplyCommandLine(StartupValues& startup, AppSettings& settings, UserInterface& ui,
                      const std::string& processArguments);

// The usage message.
void ShowUsage(UserInterface& ui);

}  // namespace vostrel
