#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "Json.h"
#include "app/WindowLifecycle.h"
#include "keys/UnSigner.h"
#include "settings/Settings.h"
#include "shared/FileIo.h"
#include "shared/Md5.h"
#include "shared/Paths.h"
#include "shared/StartupValues.h"
#include "shared/Text.h"

namespace vostrel::cli {

namespace {

using nlohmann::ordered_json;

std::string Iso(Date d) { return FormatIsoDate(d, "1901-01-01"); }

// Message and report texts carry CR LF; a terminal wants LF.
std::string ToLf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

ordered_json KeyJson(const KeyRecord& k) {
  ordered_json j;
  j["Path"] = JsonPath(k.Path);
  j["FileSize"] = k.FileSize;
  j["ParseOk"] = k.ParseOk;
  j["IsKeyFile"] = k.IsKeyFile;
  j["Digest"] = k.Digest ? DigestHex(*k.Digest) : std::string();
  j["SerialText"] = k.SerialText;
  j["SerialHex"] = k.SerialHex;
  j["SerialNumber"] = k.SerialNumber;
  j["ProductMajor"] = k.ProductMajor;
  j["ProductMinor"] = k.ProductMinor;
  j["ProductId"] = k.ProductId;
  j["ProductName"] = k.ProductName;
  j["ShortName"] = k.ShortName;
  j["IsHomeProduct"] = k.IsHomeProduct;
  j["IdentifiedByName"] = k.IdentifiedByName;
  j["CreatedOn"] = Iso(k.CreatedOn);
  j["ExpiresOn"] = Iso(k.ExpiresOn);
  j["EffectiveExpiry"] = Iso(k.EffectiveExpiry);
  j["ValidityDays"] = k.ValidityDays;
  j["LicenceCount"] = k.LicenceCount;
  j["LicenceType"] = static_cast<int>(k.LicenceType);
  j["NfrBasis"] = k.NfrBasis;
  j["LicenceTypeText"] = k.LicenceTypeText;
  j["ZeroSection"] = k.ZeroSection;
  j["State"] = static_cast<int>(k.State);
  j["Ignored"] = k.Ignored;
  j["NewFileName"] = k.NewFileName;
  j["SubFolder"] = k.SubFolder;
  j["ReportText"] = k.ReportText;
  return j;
}

ordered_json JsonPaths(const std::vector<std::filesystem::path>& paths) {
  ordered_json list = ordered_json::array();
  for (const std::filesystem::path& path : paths) list.push_back(JsonPath(path));
  return list;
}

void PrintJson(const ordered_json& j) { std::cout << JsonText(j) << '\n'; }

}  // namespace

std::optional<Date> ParseIsoDate(const std::string& text) {
  // Exactly four, two and two digits: a sign, a blank or a longer year is
  // a typing error, not a date.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  const int y = std::stoi(text.substr(0, 4));
  const Date date{std::chrono::year{y},
                  std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
                  std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
  if (y < 1900 || !date.ok()) return std::nullopt;
  return date;
}

std::optional<std::filesystem::path> ReadableFileOption(const std::string& option, const std::string& value) {
  namespace fs = std::filesystem;
  auto refuse = [&](const std::string& why) {
    std::cerr << option << ": " << why << '\n';
    return std::nullopt;
  };
  if (value.empty()) return refuse("no file named");
  const fs::path path = AbsolutePath(PathFromUtf8(value));
  const std::string text = PathText(path);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return refuse("no such file: " + text);
  if (ec) return refuse("cannot read " + text + ": " + ec.message());
  if (fs::is_directory(status)) return refuse(text + " is a folder, not a file");
  // A pipe or a device would be read without end or not at all.
  if (!fs::is_regular_file(status)) return refuse(text + " is not a regular file");
  if (!std::ifstream(path, std::ios::binary).is_open()) return refuse("cannot read " + text);
  return path;
}

std::filesystem::path DefaultSettingsFile(const std::filesystem::path& programPath) {
  CliPlatform platform(programPath, std::nullopt);
  const StartupValues startup = ComputeStartupValues(platform);
  AppSettings settings;
  IniFile ini;
  LoadSettings(settings, ini, startup.ProgramFolder, startup.ProgramBaseName);
  return ini.FilePath();
}

Session::Session(std::filesystem::path programPath, std::optional<Date> today, Options options, bool progress)
    : options_(std::move(options)), platform_(std::move(programPath), today), ui_(options_.Yes, progress) {
  program_ = std::make_unique<Program>(ui_, platform_);
  ui_.Attach(program_.get());
}

bool Session::Start() {
  Program& p = *program_;
  // Started as the desktop program starts: its values, the settings, the
  // window's own switch for the naming mode, the window's load.
  const std::string switches = options_.AltNames ? "-USEALTNAMES" : "";
  if (!InitProgram(p, switches, options_.IniFile)) return false;
  LoadMainWindow(p);
  if (options_.NameOnly) p.Settings.UANNoID = true;
  if (!options_.Filter.empty()) {
    KeyFilter filter = options_.Filter == "home"       ? PresetHome
                       : options_.Filter == "wks"      ? PresetWKS
                       : options_.Filter == "magazine" ? PresetMagazine
                                                       : EmptyFilter;
    if (options_.Filter == "ignored") filter.InDirIgnored = true;
    p.Settings.Filter = filter;
    p.Settings.UseFilter = true;
    p.Patterns.CompileFilterPatterns(filter.Str);
  }
  if (!options_.KeyFolder.empty()) {
    // A folder named on the command line is the user's choice, as with the
    // window's targetdir switch: its messages are those of a chosen folder
    // even where it is the folder beside the program.
    p.Startup.StartKeyFolder = options_.KeyFolder;
    p.Startup.StartFolderGiven = true;
  }
  if (!p.LoadCarriedData()) return false;
  if (!options_.BlackListFile.empty()) {
    p.BlackList.OpenUserBlackList(options_.BlackListFile);
    // Declined after its question (a format it does not know, a list out of
    // order): the command runs, but not with the list the user named.
    userListUnused_ = p.BlackList.Source() != BlackListSource::SourceUserFile;
  }
  return true;
}

int Session::Finish(int status) const {
  return status == 0 && (ui_.Problems() > 0 || userListUnused_) ? 2 : status;
}

int Session::Info(const std::vector<std::string>& files) {
  Program& p = *program_;
  ordered_json all = ordered_json::array();
  bool missing = false;
  bool first = true;
  for (const std::string& file : files) {
    // The record and the report name the file by its full path, as the
    // window's pickers hand it over.
    const std::filesystem::path path = AbsolutePath(PathFromUtf8(file));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) missing = true;
    p.KeyReader.ReadKey(path);
    const KeyRecord& k = p.KeyReader.Record();
    if (options_.Json) {
      all.push_back(KeyJson(k));
    } else {
      if (!first) std::cout << '\n';
      std::cout << ToLf(k.ReportText) << '\n';
    }
    first = false;
  }
  if (options_.Json) PrintJson(all);
  return Finish(missing ? 2 : 0);
}

int Session::BlackListReport(const std::string& saveText, const std::string& saveBinary) {
  Program& p = *program_;
  if (!saveText.empty()) p.BlackList.SaveBlackListAsText(AbsolutePath(PathFromUtf8(saveText)));
  if (!saveBinary.empty()) p.BlackList.SaveBlackListAsBinary(AbsolutePath(PathFromUtf8(saveBinary)));
  if (options_.Json) {
    ordered_json j;
    j["Date"] = Iso(p.BlackList.BlackListDate());
    j["Length"] = p.BlackList.BlackListLength();
    j["Source"] = static_cast<int>(p.BlackList.Source());
    j["SourceName"] = p.BlackList.CurrentSourceName();
    j["SourcePath"] = JsonPath(p.BlackList.SourcePath());
    ordered_json summaries = ordered_json::array();
    for (int source = 1; source <= 4; ++source)
      summaries.push_back(p.BlackList.SourceSummary(static_cast<BlackListSource>(source)));
    j["SourceSummaries"] = summaries;
    PrintJson(j);
  } else {
    for (const std::string& line : p.BlackList.EnvironmentLines()) std::cout << line << '\n';
  }
  return Finish(0);
}

int Session::UnSign(const std::string& key, const std::string& output) {
  switch (UnSignKeyFile(program_->KeyReader, ui_, AbsolutePath(PathFromUtf8(key)),
                        AbsolutePath(PathFromUtf8(output)))) {
    case UnSignResult::Written: return Finish(0);
    case UnSignResult::Refused: return 1;
    case UnSignResult::Failed: return 2;
  }
  return 2;
}

int Session::Sort() {
  Program& p = *program_;
  SortingRun& run = p.Run;
  // What the window does at its first activation with a folder given.
  p.SetKeyFolder(p.Startup.StartKeyFolder);
  p.Progress.SetGuiState(GuiState::GuiSearching, 0);
  run.ScanKeyFolder();
  if (p.Progress.CurrentGuiState() == GuiState::GuiReady && !p.Progress.StopRequested) run.RunSorting();
  ui_.EndProgress();
  if (Interrupted.load()) return StoppedStatus();

  // A key folder or sub-folder that could not be listed, or keys left over
  // the limit: the sorted copy misses keys, which a script must learn.
  // Keys that could not be read or copied, and run files not written, are
  // missing from the sorted copy as well.
  const bool keysPassedOver = !run.UnreadableFolders.empty() || run.LimitReached ||
                              !run.UnreadableFiles.empty() || !run.FailedCopies.empty() ||
                              !run.FailedRunFiles.empty();
  const bool keyFolderUnreadable = std::find(run.UnreadableFolders.begin(), run.UnreadableFolders.end(),
                                             run.KeyFolder()) != run.UnreadableFolders.end();
  std::error_code ec;
  // The sorted folder exists only when at least one key was copied.
  const std::filesystem::path sorted =
      !run.SortedFolder.empty() && std::filesystem::is_directory(run.SortedFolder, ec)
          ? run.SortedFolder
          : std::filesystem::path();
  if (options_.Json) {
    ordered_json j;
    j["FilesSeen"] = run.FilesSeen;
    j["KeysFound"] = run.KeysFound;
    j["UniqueKeys"] = run.UniqueKeys;
    j["IgnoredCount"] = run.IgnoredCount;
    j["WorkingCount"] = run.WorkingCount;
    j["ElapsingCount"] = run.ElapsingCount;
    j["BlacklistedCount"] = run.BlacklistedCount;
    j["ExpiredCount"] = run.ExpiredCount;
    j["UnknownCount"] = run.UnknownCount;
    j["DuplicatesMarked"] = run.DuplicatesMarked;
    j["KeyFolderUnreadable"] = keyFolderUnreadable;
    j["UnreadableFolders"] = JsonPaths(run.UnreadableFolders);
    j["LimitReached"] = run.LimitReached;
    j["UnreadableFiles"] = JsonPaths(run.UnreadableFiles);
    j["FailedCopyCount"] = run.FailedCopies.size();
    j["FailedCopies"] = JsonPaths(run.FailedCopies);
    j["FailedRunFiles"] = JsonPaths(run.FailedRunFiles);
    j["SortedFolder"] = JsonPath(sorted);
    ordered_json items = ordered_json::array();
    for (const KeyPathItem& item : run.KeyPaths.Items())
      items.push_back({{"CurrentPath", JsonPath(item.CurrentPath)}, {"NewPath", item.NewPath}});
    j["Items"] = items;
    PrintJson(j);
  } else {
    // Everything the finished run said before its summary (the "~" note).
    const std::vector<Message>& finished = ui_.FinishedMessages();
    for (std::size_t i = 0; i + 1 < finished.size(); ++i) std::cout << ToLf(finished[i].Text()) << "\n\n";
    if (!run.SummaryLines().empty()) std::cout << run.SummaryText("\n") << '\n';
    if (!sorted.empty()) std::cout << PathText(sorted) << '\n';
  }
  return Finish(keysPassedOver ? 2 : 0);
}

}  // namespace vostrel::cli
