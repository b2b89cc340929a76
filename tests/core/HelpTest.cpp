#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "app/Help.h"
#include "shared/Text.h"
#include "support/Fakes.h"

namespace vostrel {
namespace {

namespace fs = std::filesystem;

std::string PageText(std::string_view name) {
  const std::span<const unsigned char> bytes = HelpPageBytes(name);
  return std::string(bytes.begin(), bytes.end());
}

TEST(Help, ThirteenPagesWithTheirTitles) {
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"00.Head.html", "Vostrel v0.34"},
      {"01.Description.html", "Описание"},
      {"02.Interface.html", "Интерфейс"},
      {"03.Blacklist.html", "Черный список"},
      {"04.FileNames.html", "Имена файлов"},
      {"05.ShortNames.html", "Сокращения"},
      {"06.Filters.html", "Фильтры"},
      {"07.Tips.html", "Советы"},
      {"08.Compatibility.html", "Совместимость ключей"},
      {"09.UnSigner.html", "Удаление подписи"},
      {"10.Malware.html", "Vostrel - вирус?"},
      {"11.Thanks.html", "Благодарности"},
      {"12.Feedback.html", "Обратная связь"},
  };
  ASSERT_EQ(HelpPages().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [name, title] = expected[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(HelpPages()[i].FileName, name);
    EXPECT_EQ(HelpPages()[i].Title, title);
    const std::string text = PageText(name);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(ValidUtf8(text), text) << "not valid UTF-8";
    EXPECT_NE(text.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(text.find("<title>" + title + "</title>"), std::string::npos);
  }
}

TEST(Help, EveryLinkNamesAPage) {
  std::set<std::string> names;
  for (const HelpPageEntry& page : HelpPages()) names.emplace(page.FileName);
  std::set<std::string> linkedTo;
  const std::regex href(R"re(href\s*=\s*"([^"]*)")re");
  for (const HelpPageEntry& page : HelpPages()) {
    const std::string text = PageText(page.FileName);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), href); it != std::sregex_iterator(); ++it) {
      const std::string target = (*it)[1].str();
      EXPECT_TRUE(names.contains(target)) << page.FileName << " links to " << target;
      linkedTo.insert(target);
    }
  }
  // The contents reach every page.
  for (const std::string& name : names) {
    if (name != "00.Head.html") {
      EXPECT_TRUE(linkedTo.contains(name)) << name << " is never linked to";
    }
  }
}

TEST(Help, OnlyPagesAreFoundByName) {
  EXPECT_TRUE(HelpPageBytes("13.Missing.html").empty());
  EXPECT_TRUE(HelpPageBytes("").empty());
  // Other carried data is not reachable through the help.
  EXPECT_TRUE(HelpPageBytes("README").empty());
  EXPECT_TRUE(HelpPageBytes("../README").empty());
}

TEST(Help, MenuCommandsOpenTheirPages) {
  test::FakeUi ui;
  ShowHelpCommand(ui);
  ShowTipsCommand(ui);
  EXPECT_EQ(ui.HelpShown, (std::vector<std::string>{"01.Description.html", "07.Tips.html"}));
}

TEST(Help, DeleteHelpFileRemovesEvenAReadOnlyFileAndNothingElse) {
  test::TempDir dir;
  const fs::path help = dir.path() / u8"Справка Vostrel.chm";
  std::ofstream(help) << "help";
  fs::permissions(help, fs::perms::owner_read);
  DeleteHelpFile(help);
  EXPECT_FALSE(fs::exists(help));

  DeleteHelpFile(help);  // already gone: nothing happens
  DeleteHelpFile({});

  // A folder of that name is not the help file.
  fs::create_directories(help / "inside");
  DeleteHelpFile(help);
  EXPECT_TRUE(fs::exists(help / "inside"));
}

}  // namespace
}  // namespace vostrel
