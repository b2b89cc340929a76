// The command line. The input is read twice: as one command-line text, and
// as a list of arguments (split at line feeds) such as a platform hands
// over. Tokens are pieces of the text in order, trimmed, read as switches by
// the rules; parsing a text, joining the arguments it stands for and
// parsing again gives the same switches and the same verdict; joined
// arguments parse back into themselves; ApplyCommandLine shows the usage
// message exactly when it refuses.
#include "FuzzSupport.h"
#include "app/CommandLine.h"
#include "shared/Paths.h"

namespace {

using namespace vostrel;

bool IsQuote(char c) { return c == '"' || c == '\'' || c == '`'; }
bool IsPrefix(char c) { return c == '-' || c == '/'; }

std::size_t FirstSeparator(std::string_view t) { return t.find_first_of(":="); }

void CheckTokens(std::string_view text, const std::vector<CommandArg>& args) {
  std::size_t from = 0;
  for (const CommandArg& a : args) {
    const std::string& t = a.Text;
    FUZZ_CHECK(!t.empty() && t.front() != ' ' && t.back() != ' ', "a token is trimmed and not empty");
    const std::size_t at = text.find(t, from);
    FUZZ_CHECK(at != std::string_view::npos, "tokens are pieces of the text, in order");
    from = at + t.size();
    FUZZ_CHECK(a.IsSwitch == IsPrefix(t.front()), "a switch begins with - or /");
    if (!a.IsSwitch) {
      FUZZ_CHECK(a.Name.empty() && a.Value.empty() && !a.HasValue, "a plain token has no name");
      continue;
    }
    const std::size_t sep = FirstSeparator(t);
    FUZZ_CHECK(a.HasValue == (sep != std::string::npos && sep >= 1), "a value follows a separator");
    if (!a.HasValue) {
      FUZZ_CHECK(a.Name == t.substr(1) && a.Value.empty(), "a switch without a value is its name");
    } else {
      FUZZ_CHECK(a.Name == t.substr(1, sep - 1), "the name runs up to the separator");
      std::string raw = t.substr(sep + 1);
      if (raw.size() >= 2 && raw.front() == raw.back() && IsQuote(raw.front()))
        raw = raw.substr(1, raw.size() - 2);
      FUZZ_CHECK(a.Value == raw, "the value loses one pair of quotes");
    }
  }
}

// The argument a platform would have handed over for a token: a switch's
// value without its quotes.
std::string ArgumentOf(const CommandArg& a) {
  if (!a.IsSwitch || !a.HasValue) return a.Text;
  const std::size_t sep = FirstSeparator(a.Text);
  return a.Text.substr(0, sep + 1) + a.Value;
}

// Arguments the joiner can quote: blanks and quotes only in a switch's value,
// and then not all three quote characters at once.
bool Representable(const std::string& arg) {
  const bool isSwitch = !arg.empty() && IsPrefix(arg.front());
  const std::size_t sep = isSwitch ? FirstSeparator(arg) : std::string::npos;
  const std::string_view head =
      sep == std::string::npos ? std::string_view(arg) : std::string_view(arg).substr(0, sep);
  const std::string_view value =
      sep == std::string::npos ? std::string_view() : std::string_view(arg).substr(sep + 1);
  if (head.find_first_of(" \"'`") != std::string_view::npos) return false;
  return value.find('"') == std::string_view::npos || value.find('\'') == std::string_view::npos ||
         value.find('`') == std::string_view::npos;
}

struct Verdict {
  bool Ok;
  bool UseAltNames;
  bool Given;
  std::filesystem::path Folder;
  bool operator==(const Verdict&) const = default;
};

Verdict Apply(const std::string& text) {
  StartupValues startup;
  AppSettings settings;
  test::FakeUi ui;
  const bool ok = ApplyCommandLine(startup, settings, ui, text);
  FUZZ_CHECK(ui.Messages.size() == (ok ? 0u : 1u), "the usage message comes exactly with a refusal");
  if (!ok) FUZZ_CHECK(ui.Messages[0].Title == "Vostrel v0.34", "the usage message has its title");
  return {ok, settings.UseAltNames, startup.StartFolderGiven, startup.StartKeyFolder};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  CommandLineParser parser;
  const bool closed = parser.ParseCommandLine(text);
  const std::vector<CommandArg> args = parser.CommandArgs;
  CheckTokens(text, args);
  const Verdict verdict = Apply(text);
  if (text.find_first_not_of(' ') == std::string::npos) FUZZ_CHECK(verdict.Ok, "no arguments are fine");

  // Parse, join what the tokens stand for, parse again.
  if (closed) {
    std::vector<std::string> arguments;
    bool representable = true;
    for (const CommandArg& a : args) {
      arguments.push_back(ArgumentOf(a));
      representable = representable && Representable(arguments.back());
    }
    if (representable) {
      const std::string joined = JoinArguments(arguments);
      CommandLineParser again;
      FUZZ_CHECK(again.ParseCommandLine(joined), "a joined line closes its quotes");
      FUZZ_CHECK(again.CommandArgs.size() == args.size(), "a joined line has as many tokens");
      for (std::size_t i = 0; i < args.size(); ++i) {
        const CommandArg &a = args[i], &b = again.CommandArgs[i];
        FUZZ_CHECK(
            a.IsSwitch == b.IsSwitch && a.Name == b.Name && a.HasValue == b.HasValue && a.Value == b.Value,
            "a joined line parses into the same switches");
      }
      FUZZ_CHECK(Apply(joined) == verdict, "a joined line has the same effect");
    }
  }

  // Arguments one per line, joined, parsed.
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> expected;
  bool representable = true;
  for (const std::string& a : arguments) {
    if (a.empty()) continue;
    representable = representable && Representable(a);
    expected.push_back(a);
  }
  if (representable) {
    CommandLineParser joined;
    FUZZ_CHECK(joined.ParseCommandLine(JoinArguments(arguments)), "joined arguments close their quotes");
    FUZZ_CHECK(joined.CommandArgs.size() == expected.size(), "one token per argument");
    for (std::size_t i = 0; i < expected.size(); ++i)
      FUZZ_CHECK(ArgumentOf(joined.CommandArgs[i]) == expected[i], "each argument comes back as given");
  }
  return 0;
}
