// vostrel-cli: the engine without a window, for scripts and batch use.
#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>

#include "CliPlatform.h"
#include "CliUi.h"
#include "Commands.h"
#include "shared/Paths.h"

namespace {

// An empty name would stand for the working folder or for nothing at all:
// "sort ''" sorted the folder beside the program.
const CLI::Validator kNamed(
    [](std::string& value) { return value.empty() ? std::string("no file or folder named") : std::string(); },
    "");

const CLI::Validator kDate(
    [](std::string& value) {
      return vostrel::cli::ParseIsoDate(value)
                 ? std::string()
                 : "expected a date YYYY-MM-DD from 1900 on, got '" + value + "'";
    },
    "");

}  // namespace

int main(int argc, char** argv) {
  using namespace vostrel::cli;
  const ConsoleText console;
  const std::vector<std::string> arguments = ProgramArguments(argc, argv);
  std::vector<const char*> argumentText;
  for (const std::string& argument : arguments) argumentText.push_back(argument.c_str());
  const std::filesystem::path programPath = OwnProgramPath(arguments.empty() ? std::string() : arguments[0]);
  const std::string settingsName = vostrel::PathText(DefaultSettingsFile(programPath).filename());

  Options options;
  std::string today, iniFile, blackListFile;
  CLI::App app{"Vostrel: sorts a folder of anti-virus licence key files (*.key).", "vostrel-cli"};
  app.require_subcommand(1);
  app.fallthrough();
  auto* todayOpt =
      app.add_option("--today", today, "date taken as today for key states (YYYY-MM-DD)")->check(kDate);
  auto* iniOpt =
      app.add_option("--ini", iniFile, "settings file instead of " + settingsName + " beside the program");
  auto* blackListOpt =
      app.add_option("--blacklist", blackListFile, "a black.lst offered as the user's file after the others");
  app.add_flag("--alt-names", options.AltNames, "alternative naming mode (as the switch USEALTNAMES)");
  app.add_flag("--name-only", options.NameOnly, "identify products by their name only");
  app.add_option("--filter", options.Filter, "use the filter: home, wks, magazine or ignored")
      ->check(CLI::IsMember({"home", "wks", "magazine", "ignored"}));
  app.add_flag("--yes", options.Yes, "answer Yes to every question");
  app.add_flag("--json", options.Json, "print the result as JSON");
  bool forceProgress = false;
  app.add_flag("--progress", forceProgress, "show the sort's progress on stderr even when it is no terminal");

  auto* info = app.add_subcommand("info", "show the data and the report of key files");
  std::vector<std::string> infoFiles;
  info->add_option("FILE", infoFiles, "key files")->required()->check(kNamed);

  auto* blacklist = app.add_subcommand("blacklist", "the black list in use and all its sources");
  std::string saveText, saveBinary;
  auto* saveTextOpt = blacklist->add_option("--save-text", saveText, "save the list as text")->check(kNamed);
  blacklist->add_option("--save-binary", saveBinary, "save a copy of the list file")
      ->excludes(saveTextOpt)
      ->check(kNamed);

  auto* unsign = app.add_subcommand("unsign", "write a copy of a key with its signature bytes zeroed");
  std::string unsignKey, unsignOut;
  unsign->add_option("KEY", unsignKey, "the key file")->required()->check(kNamed);
  unsign->add_option("OUTPUT", unsignOut, "the copy to write")->required()->check(kNamed);

  auto* sort = app.add_subcommand("sort", "sort a key folder into a sorted copy inside it");
  std::string sortFolder;
  sort->add_option("FOLDER", sortFolder, "the key folder")->required()->check(kNamed);

  try {
    app.parse(static_cast<int>(argumentText.size()), argumentText.data());
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 1;
  }

  // Everything the user typed is checked before any work: a mistyped file
  // must not turn into a run without it.
  // The parser has checked the date; an empty one was refused, not taken
  // for the system's.
  std::optional<vostrel::Date> todayDate;
  if (todayOpt->count() > 0) todayDate = ParseIsoDate(today);
  struct FileOption {
    const CLI::Option* Given;
    const std::string& Value;
    std::filesystem::path& Checked;
  };
  for (const FileOption& file : {FileOption{iniOpt, iniFile, options.IniFile},
                                 FileOption{blackListOpt, blackListFile, options.BlackListFile}}) {
    if (file.Given->count() == 0) continue;
    std::optional<std::filesystem::path> path = ReadableFileOption(file.Given->get_name(), file.Value);
    if (!path) return 1;
    file.Checked = *path;
  }
  if (sort->parsed()) options.KeyFolder = vostrel::AbsolutePath(vostrel::PathFromUtf8(sortFolder));

  WatchForStopRequests();
  bool progress = sort->parsed() && (forceProgress || (!options.Json && StderrIsTerminal()));
  Session session(programPath, todayDate, options, progress);
  // A carried table that cannot be loaded has shown its error.
  if (!session.Start()) return 2;

  if (info->parsed()) return session.Info(infoFiles);
  if (blacklist->parsed()) return session.BlackListReport(saveText, saveBinary);
  if (unsign->parsed()) return session.UnSign(unsignKey, unsignOut);
  if (sort->parsed()) return session.Sort();
  return 1;
}
