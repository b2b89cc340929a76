#include "app/CommandLine.h"

#include <filesystem>

#include "shared/Paths.h"
#include "shared/Text.h"
#include "shared/Version.h"

namespace vostrel {

namespace {

constexpr char kBlank = ' ';

// The tokenizer knows only the blank as a separator, as the Windows command
// line it was made for; tabs stay inside tokens.
std::string TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlank);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlank);
  return std::string(text.substr(first, last - first + 1));
}

bool IsByteOf(char c, CharSet set) { return IsCharOf(static_cast<unsigned char>(c), set); }

// A quote character that does not occur in text, or 0 when all do.
char FreeQuote(std::string_view text) {
  for (char q : {'"', '\'', '`'}) {
    if (text.find(q) == std::string_view::npos) return q;
  }
  return 0;
}

bool NeedsQuotes(std::string_view text) {
  for (char c : text) {
    if (c == kBlank || IsByteOf(c, CharSet::Quotes)) return true;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  const char q = FreeQuote(text);
  if (q == 0) return std::string(text);
  return q + std::string(text) + q;
}

// Position (0-based) of the first value separator, npos when there is none.
std::size_t SeparatorPos(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsByteOf(text[i], CharSet::ValueSeparators)) return i;
  }
  return std::string_view::npos;
}

CommandArg ReadToken(std::string_view token) {
  CommandArg arg;
  arg.Text = TrimBlanks(token);
  arg.IsSwitch = !arg.Text.empty() && IsByteOf(arg.Text.front(), CharSet::SwitchPrefixes);
  if (!arg.IsSwitch) return arg;
  const std::size_t sep = SeparatorPos(arg.Text);
  // The prefix is never a separator, so any separator starts a value.
  arg.HasValue = sep != std::string::npos && sep >= 1;
  if (!arg.HasValue) {
    arg.Name = arg.Text.substr(1);
  } else {
    arg.Name = arg.Text.substr(1, sep - 1);
    arg.Value = StripQuotes(std::string_view(arg.Text).substr(sep + 1));
  }
  return arg;
}

}  // namespace

bool IsCharOf(char32_t c, CharSet set) {
  switch (set) {
    case CharSet::Quotes: return c == U'"' || c == U'\'' || c == U'`';
    case CharSet::SwitchPrefixes: return c == U'-' || c == U'/';
    case CharSet::ValueSeparators: return c == U':' || c == U'=';
  }
  return false;
}

std::string StripQuotes(std::string_view v) { return vostrel::StripQuotes(v, "\"'`"); }

std::string JoinArguments(const std::vector<std::string>& arguments) {
  std::string joined;
  for (const std::string& argument : arguments) {
    if (argument.empty()) continue;
    std::string piece = argument;
    if (NeedsQuotes(argument)) {
      const std::size_t sep = SeparatorPos(argument);
      const bool switchWithValue =
          IsByteOf(argument.front(), CharSet::SwitchPrefixes) && sep != std::string::npos;
      piece = switchWithValue
                  ? argument.substr(0, sep + 1) + Quoted(std::string_view(argument).substr(sep + 1))
                  : Quoted(argument);
    }
    if (!joined.empty()) joined += kBlank;
    joined += piece;
  }
  return joined;
}

bool CommandLineParser::ParseCommandLine(std::string_view text) {
  CommandArgs.clear();
  std::string line = TrimBlanks(text.empty() ? std::string_view(processArguments_) : text);
  line += kBlank;  // the end mark closes the last token
  if (line.size() == 1) return true;

  const std::size_t endMark = line.size() - 1;
  std::size_t tokenStart = 0;  // just after the last splitting blank
  bool inQuotes = false;
  char openingQuote = 0;
  bool quoteLeftOpen = false;
  std::vector<std::string> tokens;

  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c != kBlank) {
      if (IsByteOf(c, CharSet::Quotes)) {
        if (!inQuotes) {
          inQuotes = true;
          openingQuote = c;
        } else if (c == openingQuote) {
          inQuotes = false;
        }
      }
    } else if (inQuotes) {
      // A blank inside quotes belongs to the token; reaching the end mark
      // here means the quote was never closed, and that token is lost.
      if (i == endMark) quoteLeftOpen = true;
    } else {
      if (i > tokenStart) tokens.push_back(line.substr(tokenStart, i - tokenStart));
      tokenStart = i + 1;
    }
  }

  for (const std::string& token : tokens) CommandArgs.push_back(ReadToken(token));
  return !quoteLeftOpen;
}

bool ApplyCommandLine(StartupValues& startup, AppSettings& settings, UserInterface& ui,
                      const std::string& processArguments) {
  CommandLineParser parser(processArguments);
  bool error = !parser.ParseCommandLine({});
  if (!error) {
    for (const CommandArg& arg : parser.CommandArgs) {
      const std::string name = arg.IsSwitch ? UpperCase(arg.Name) : std::string();
      if (arg.IsSwitch && name == "USEALTNAMES") {
        settings.UseAltNames = true;
      } else if (arg.IsSwitch && name == "TARGETDIR" && !arg.Value.empty()) {
        startup.StartKeyFolder = PathFromUtf8(arg.Value);
        startup.StartFolderGiven = true;
      } else {
        error = true;  // go on: every good token still takes effect
      }
    }
  }
  if (!error) return true;
  ShowUsage(ui);
  return false;
}

void ShowUsage(UserInterface& ui) {
  ui.Show(MessageIcon::Information, MessageButtons::Ok, 1,
          {"Использование параметров командной строки:", "",
           "\"Vostrel.exe\" [-targetdir=\"C:\\Папка с ключами\"] [-?]", "",
           "targetdir\t- искать ключи в указанной папке", "?\t- показать это сообщение"},
          std::string(ProgramTitle));
}

}  // namespace vostrel
