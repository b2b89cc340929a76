#include "app/Help.h"

#include <array>
#include <string>
#include <system_error>

#include "shared/Resources.h"

namespace vostrel {

namespace {

constexpr std::array<HelpPageEntry, 13> kPages = {{
    {"00.Head.html", "Vostrel v0.34"},
    {helppage::Description, "Описание"},
    {"02.Interface.html", "Интерфейс"},
    {"03.Blacklist.html", "Черный список"},
    {"04.FileNames.html", "Имена файлов"},
    {helppage::ShortNames, "Сокращения"},
    {helppage::Filters, "Фильтры"},
    {helppage::Tips, "Советы"},
    {"08.Compatibility.html", "Совместимость ключей"},
    {helppage::UnSigner, "Удаление подписи"},
    {"10.Malware.html", "Vostrel - вирус?"},
    {"11.Thanks.html", "Благодарности"},
    {"12.Feedback.html", "Обратная связь"},
}};

}  // namespace

std::span<const HelpPageEntry> HelpPages() { return kPages; }

std::span<const unsigned char> HelpPageBytes(std::string_view fileName) {
  for (const HelpPageEntry& page : kPages) {
    // Only the pages of the help: a name such as "../README" must not reach
    // other carried data.
    if (page.FileName == fileName) return Resource("help/" + std::string(fileName));
  }
  return {};
}

void ShowHelpCommand(UserInterface& ui) { ui.ShowHelp(helppage::Description); }

void ShowTipsCommand(UserInterface& ui) { ui.ShowHelp(helppage::Tips); }

void DeleteHelpFile(const std::filesystem::path& helpFile) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (helpFile.empty() || !fs::is_regular_file(fs::symlink_status(helpFile, ec))) return;
  // Clearing read-only first: some systems refuse to delete such a file.
  fs::permissions(helpFile, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove(helpFile, ec);
}

}  // namespace vostrel
