/*
 * Records what the program asks of its user and platform, and answers from fields a test fills in
 * beforehand. TestProgram joins both fakes to a real Program in a temporary folder. Hooks run
 * after the call is recorded, so a test's hook already sees it.
 */
#include "support/Fakes.h"

#include <atomic>
#include <random>

#include "app/WindowLifecycle.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel::test {

// The message is recorded whether or not an answer is scripted. Answers are used up from the
// front.
MessageAnswer FakeUi::ShowMessage(const Message& message) {
  Messages.push_back(message);
  if (Answers.empty()) return message.DefaultAnswer();
  MessageAnswer a = Answers.front();
  Answers.pop_front();
  return a;
}

void FakeUi::RefreshProgress(std::int32_t count, std::int32_t total) {
  Progress.push_back(count);
  Totals.push_back(total);
  if (OnProgress) OnProgress(count);
}

std::string FakeUi::AllText() const {
  std::string all;
  for (const Message& m : Messages) all += m.Text() + "\n";
  return all;
}

// The lookup joins key and value name with "|"; an entry that is not there reads as empty text.
std::string FakePlatform::ReadRegistryString(const std::string& key, const std::string& value) {
  auto it = Registry.find(key + "|" + value);
  return it == Registry.end() ? std::string() : it->second;
}

bool FakePlatform::OpenDateSettings() {
  ++DateSettingsOpened;
  if (OnDateSettings) OnDateSettings();
  return true;
}

std::optional<std::string> FakePlatform::Environment(const std::string& name) {
  auto it = Env.find(name);
  if (it == Env.end()) return std::nullopt;
  return it->second;
}

TempDir::TempDir() {
  static std::atomic<unsigned> counter{0};
  std::random_device rd;
  // The random number keeps processes running at the same time apart, the counter the folders
  // within one process.
  path_ = std::filesystem::temp_directory_path() /
          ("vostrel-test-" + std::to_string(rd()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // Errors go into ec instead of being thrown, since an exception leaving a destructor would end
  // the process.
  std::error_code ec;
  // Tests may leave read-only folders behind; make them removable first.
  for (auto it = std::filesystem::recursive_directory_iterator(
           path_, std::filesystem::directory_options::skip_permission_denied, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // Comes before the iterator moves on, because only that step opens a folder and needs the
    // rights added here.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                               ec);
  std::filesystem::remove_all(path_, ec);
}

TestProgram::TestProgram() {
  Os.Program = Dir.path() / "prog" / "Vostrel";
  std::filesystem::create_directories(Dir.path() / "prog");
  // Only the path is set; the tmp folder itself is not created here.
  Os.Env["TEMP"] = PathUtf8(Dir.path() / "tmp");
  P = std::make_unique<vostrel::Program>(Ui, Os);
}

bool TestProgram::StartWaiting() {
  if (!InitProgram(*P, "")) return false;
  LoadMainWindow(*P);
  if (!ActivateMainWindow(*P)) return false;
  // Progress, HelpShown and the counters are not cleared, so they may still hold entries from the
  // start.
  Ui.Messages.clear();
  Ui.States.clear();
  Ui.Dates.clear();
  return true;
}

Date Ymd(int y, unsigned m, unsigned d) {
  return Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

}  // namespace vostrel::test
