// The unsigned copy of a key: which bytes become zero, what is refused, and
// that the source and any earlier target survive every failure.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Program.h"
#include "keys/UnSigner.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "support/BlackListBuilder.h"
#include "support/Fakes.h"
#include "support/KeyBuilder.h"

namespace vostrel {
namespace {

using test::KeyBytes;
using test::KeyFields;
using test::Ymd;

KeyBytes FileBytes(const std::filesystem::path& p) { return ReadWholeFile(p).value_or(KeyBytes{}); }

// The path relative to the current folder; nothing where there is no such
// path (on Windows, another drive).
std::optional<std::filesystem::path> RelativeSpelling(const std::filesystem::path& p) {
  std::filesystem::path relative = std::filesystem::relative(p);
  if (relative.empty()) return std::nullopt;
  return relative;
}

// Offsets at which two buffers of equal length differ.
std::vector<std::size_t> Differences(const KeyBytes& a, const KeyBytes& b) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) out.push_back(i);
  }
  return out;
}

TEST(FillRange, ReplacesAnInclusiveOneBasedRange) {
  const KeyBytes abc = {'a', 'b', 'c', 'd'};
  struct Case {
    std::int64_t First;
    std::int64_t Last;
    std::optional<KeyBytes> Result;
  };
  const Case cases[] = {
      {1, 4, KeyBytes{'-', '-', '-', '-'}},
      {2, 3, KeyBytes{'a', '-', '-', 'd'}},
      {4, 4, KeyBytes{'a', 'b', 'c', '-'}},
      {3, 2, std::nullopt},
      {0, 2, std::nullopt},
      {2, 5, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FillRange(abc, c.First, c.Last, '-'), c.Result) << c.First << ".." << c.Last;
}

TEST(ZeroSignatures, ZeroesExactlyTheSignatureBytes) {
  for (bool signature2 : {false, true}) {
    SCOPED_TRACE(signature2 ? "two blocks" : "one block");
    KeyFields f;
    f.Signature2 = signature2;
    f.FillerBeforeFields = 1500;
    const KeyBytes key = test::BuildKey(f);
    const std::optional<KeyBytes> zeroed = ZeroSignatures(key);
    ASSERT_TRUE(zeroed);
    ASSERT_EQ(zeroed->size(), key.size());

    std::vector<std::size_t> expected;
    const std::size_t s1 = test::Signature1Offset(key.size());
    if (signature2) {
      const std::size_t s2 = test::Signature2Offset(key.size());
      for (std::size_t i = s2 + 4; i < s2 + 92; ++i) expected.push_back(i);
    }
    for (std::size_t i = s1 + 4; i < s1 + 62; ++i) expected.push_back(i);
    EXPECT_EQ(Differences(key, *zeroed), expected);
    for (std::size_t i : expected) EXPECT_EQ((*zeroed)[i], 0);
  }
}

TEST(ZeroSignatures, RefusesBlocksOutOfPlace) {
  KeyFields f;
  const KeyBytes key = test::BuildKey(f);
  KeyBytes longer = key;
  longer.push_back('x');
  KeyBytes noMarker = key;
  noMarker[test::Signature1Offset(key.size()) + 3] = 'x';
  EXPECT_FALSE(ZeroSignatures(longer));
  EXPECT_FALSE(ZeroSignatures(noMarker));
  EXPECT_FALSE(ZeroSignatures(KeyBytes{}));
  EXPECT_FALSE(ZeroSignatures(test::Truncated(key, 63)));
}

TEST(ZeroSignatures, AnEndingInsideSignature1DoesNotWidenSignature2) {
  KeyFields f;
  f.Signature2 = true;
  KeyBytes key = test::BuildKey(f);
  const std::size_t s1 = test::Signature1Offset(key.size());
  key[s1 + 20] = '%';
  key[s1 + 21] = '%';
  const std::optional<KeyBytes> zeroed = ZeroSignatures(key);
  ASSERT_TRUE(zeroed);
  // Both markers and both endings stay.
  for (std::size_t i : {s1, s1 + 1, s1 + 2, s1 + 3, s1 - 1, s1 - 2, key.size() - 1, key.size() - 2}) {
    EXPECT_EQ((*zeroed)[i], key[i]) << i;
  }
}

TEST(ZeroSignatures, ASignature2WithoutItsEndingIsZeroedUpToSignature1) {
  KeyFields f;
  f.Signature2 = true;
  KeyBytes key = test::BuildKey(f);
  const std::size_t s1 = test::Signature1Offset(key.size());
  key[s1 - 1] = 'x';
  key[s1 - 2] = 'x';
  const std::optional<KeyBytes> zeroed = ZeroSignatures(key);
  ASSERT_TRUE(zeroed);
  const std::size_t s2 = test::Signature2Offset(key.size());
  for (std::size_t i = s2 + 4; i < s1; ++i) EXPECT_EQ((*zeroed)[i], 0) << i;
  EXPECT_EQ((*zeroed)[s1], 0x0D);
}

class UnSigning : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t->Products.LoadProductTables());
    blackList_ = test::SoundBlackList(Ymd(2008, 11, 5), {0x0BADBAD0});
    t->BlackList.SetBuiltInImage(blackList_);
    ASSERT_TRUE(t->BlackList.LoadBuiltInBlackList());
    t->KeyReader.InitKeyReader();
    t->Settings.FixDate = false;
    std::filesystem::create_directories(out.parent_path());
  }
  std::filesystem::path Key(const KeyFields& f, const std::string& name = "k.key") {
    return test::WriteKey(t.Dir / "keys" / name, f);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Message& m : t.Ui.Messages) out.push_back(m.Text());
    return out;
  }

  test::TestProgram t;
  std::filesystem::path out = t.Dir / "out" / "copy.key";

 private:
  KeyBytes blackList_;
};

TEST_F(UnSigning, WritesTheCopyAndLeavesTheKeyAlone) {
  for (const char* expires : {"2012", "2007"}) {  // working and expired alike
    SCOPED_TRACE(expires);
    KeyFields f;
    f.Signature2 = true;
    f.ExpiresOn = test::KeyDate{std::stoi(expires), 6, 1};
    const auto key = Key(f);
    const KeyBytes before = FileBytes(key);
    t.Ui.Messages.clear();

    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, out), UnSignResult::Written);
    EXPECT_EQ(FileBytes(key), before);
    EXPECT_EQ(FileBytes(out), *ZeroSignatures(before));

    ASSERT_EQ(t.Ui.Messages.size(), 2u);
    const Message& question = t.Ui.Messages[0];
    EXPECT_EQ(question.Icon, MessageIcon::Question);
    EXPECT_EQ(question.Buttons, MessageButtons::YesNo);
    EXPECT_TRUE(question.Text().starts_with("Проверяемый файл-ключ:\r\n"));
    // The short report: no new-name line before the question.
    EXPECT_TRUE(question.Text().ends_with(
        "ключ чист\r\n\r\nСоздать неподписанную копию этого ключа (сам ключ изменен не будет)?"));
    EXPECT_EQ(t.Ui.Messages[1].Icon, MessageIcon::Information);
    EXPECT_EQ(t.Ui.Messages[1].Text(), "Неподписанная копия ключа успешно создана.");

    // The copy still shows its data but is no longer a usable key.
    t->KeyReader.ReadKey(out);
    EXPECT_EQ(t->KeyReader.Record().State, KeyState::UnknownFormat);
    EXPECT_EQ(t->KeyReader.Record().ProductName, "Kaspersky Internet Security 7.0");
    EXPECT_EQ(t->KeyReader.Record().LicenceCount, 1);
  }
}

TEST_F(UnSigning, ABlackListedKeyCanBeUnsigned) {
  KeyFields f;
  f.Serial = "0000-000000-0BADBAD0";
  EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, Key(f), out), UnSignResult::Written);
}

TEST_F(UnSigning, RefusalsWriteNothing) {
  KeyFields f;
  const auto key = Key(f);
  const auto copy = t.Dir / "keys" / "copy.key";
  UnSignKeyFile(t->KeyReader, t.Ui, key, copy);
  t.Ui.Messages.clear();
  const auto text = test::WriteKeyBytes(t.Dir / "keys" / "notes.key", KeyBytes(400, 'n'));

  struct Case {
    const char* Name;
    std::filesystem::path Source;
    std::vector<MessageAnswer> Answers;
    MessageIcon Icon;
    std::string Text;
  };
  const Case cases[] = {
      {"no key", text, {}, MessageIcon::Error, "Файл не является ключом."},
      {"already unsigned",
       copy,
       {},
       MessageIcon::Error,
       "Неизвестный (устаревший?) формат ключа.\r\nВозможно, цифровая подпись этого ключа\r\nбыла удалена "
       "ранее."},
      {"the user says no", key, {MessageAnswer::No}, MessageIcon::Question, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    t.Ui.Messages.clear();
    t.Ui.Answers.assign(c.Answers.begin(), c.Answers.end());
    const KeyBytes before = FileBytes(c.Source);
    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, c.Source, out), UnSignResult::Refused);
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(FileBytes(c.Source), before);
    ASSERT_EQ(t.Ui.Messages.size(), 1u);
    EXPECT_EQ(t.Ui.Messages[0].Icon, c.Icon);
    if (!c.Text.empty()) {
      EXPECT_EQ(t.Ui.Messages[0].Text(), c.Text);
    }
  }
}

TEST_F(UnSigning, TheKeyItselfIsNoTarget) {
  KeyFields f;
  const auto key = Key(f, "Key.key");
  const KeyBytes before = FileBytes(key);
  std::filesystem::create_hard_link(key, t.Dir / "keys" / "other-name.key");
  std::vector<std::filesystem::path> targets = {
      key,
      t.Dir / "keys" / "." / "Key.key",
      t.Dir / "keys" / "other-name.key",
  };
  if (auto relative = RelativeSpelling(key)) targets.push_back(*relative);
  for (const auto& target : targets) {
    SCOPED_TRACE(PathText(target));
    t.Ui.Messages.clear();
    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, target), UnSignResult::Refused);
    EXPECT_EQ(FileBytes(key), before);
    EXPECT_EQ(FileBytes(t.Dir / "keys" / "other-name.key"), before);
    ASSERT_EQ(t.Ui.Messages.size(), 2u);
    EXPECT_EQ(t.Ui.Messages[1].Icon, MessageIcon::Warning);
    EXPECT_EQ(t.Ui.Messages[1].Text(),
              "Вы пытаетесь сохранить неподписанный ключ поверх оригинального.\r\n"
              "Выберите другое имя файла для неподписанной копии ключа.");
  }
}

TEST_F(UnSigning, ThePickerIsAskedAgainAfterNamingTheKeyAndGetsTheProposedName) {
  KeyFields f;
  f.LicenceType = 3;
  f.ExpiresOn = test::KeyDate{2010, 5, 2};
  f.ValidityDays = 91;
  f.LicenceCount = 10;
  const auto key = Key(f);
  std::vector<std::string> proposals;
  int calls = 0;
  const UnSignResult result = UnSignChosenKey(t->KeyReader, t.Ui, key, [&](const std::string& proposed) {
    proposals.push_back(proposed);
    return ++calls == 1 ? key : t.Dir / "keys" / PathFromUtf8(proposed);
  });
  EXPECT_EQ(result, UnSignResult::Written);
  EXPECT_EQ(proposals,
            std::vector<std::string>(2, "UnSigned_\u0422RIAL_KIS7_2010-05-02=91_x10_1A2B3C4D.key"));
  EXPECT_TRUE(std::filesystem::exists(t.Dir / "keys" / PathFromUtf8(proposals[0])));

  // Cancelling the picker writes nothing.
  t.Ui.Messages.clear();
  EXPECT_EQ(
      UnSignChosenKey(t->KeyReader, t.Ui, key, [](const std::string&) { return std::filesystem::path(); }),
      UnSignResult::Refused);
  EXPECT_EQ(t.Ui.Messages.size(), 1u);  // only the question
}

TEST_F(UnSigning, AnExistingTargetIsReplacedOrKeptWhenWritingFails) {
  KeyFields f;
  const auto key = Key(f);
  const auto existing = test::WriteKeyBytes(t.Dir / "out" / "old.key", KeyBytes(5, 'o'));
  EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, existing), UnSignResult::Written);
  EXPECT_EQ(FileBytes(existing), *ZeroSignatures(FileBytes(key)));

  // A folder in the way and a folder that is not there: the write fails,
  // the user is told, and what was there stays.
  const auto occupied = t.Dir / "out" / "occupied.key";
  test::WriteKeyBytes(occupied / "inside.txt", KeyBytes(3, 'i'));
  for (const auto& target : {occupied, t.Dir / "missing" / "copy.key"}) {
    SCOPED_TRACE(PathText(target));
    t.Ui.Messages.clear();
    EXPECT_EQ(UnSignKeyFile(t->KeyReader, t.Ui, key, target), UnSignResult::Failed);
    ASSERT_EQ(t.Ui.Messages.size(), 2u);
    EXPECT_EQ(t.Ui.Messages[1].Icon, MessageIcon::Error);
    EXPECT_EQ(t.Ui.Messages[1].Lines.front(), "Возникли ошибки при создании неподписанной копии ключа.");
    EXPECT_EQ(t.Ui.Messages[1].Lines.at(1), PathText(target)) << "names the file and why";
    EXPECT_TRUE(t.Ui.Messages[1].Lines.at(2).starts_with("Причина: "));
  }
  EXPECT_EQ(FileBytes(occupied / "inside.txt"), KeyBytes(3, 'i'));
  EXPECT_FALSE(std::filesystem::exists(t.Dir / "missing"));
}

TEST_F(UnSigning, HelpQuestionOpensTheHelpPageOnYes) {
  t.Ui.Answers = {MessageAnswer::Yes, MessageAnswer::No};
  EXPECT_TRUE(OfferUnSignHelp(t.Ui));
  EXPECT_EQ(t.Ui.HelpShown, std::vector<std::string>{"09.UnSigner.html"});
  EXPECT_FALSE(OfferUnSignHelp(t.Ui));
  EXPECT_EQ(t.Ui.HelpShown.size(), 1u);
  ASSERT_EQ(t.Ui.Messages.size(), 2u);
  EXPECT_EQ(t.Ui.Messages[0].Icon, MessageIcon::Question);
  EXPECT_EQ(t.Ui.Messages[0].Buttons, MessageButtons::YesNo);
  EXPECT_EQ(t.Ui.Messages[0].DefaultAnswer(), MessageAnswer::Yes);
  EXPECT_EQ(t.Ui.Messages[0].Text(),
            "Эта функция позволит Вам создать неподписанную копию ключа.\r\n"
            "Прежде чем использовать ее, прочтите соответствующий раздел справки.\r\n"
            "Открыть справку по этой функции?");
}

TEST_F(UnSigning, TheWholeCommand) {
  const auto key = Key(KeyFields{});
  int keysAsked = 0;
  auto chooseKey = [&] {
    ++keysAsked;
    return key;
  };
  auto chooseTarget = [&](const std::string&) { return out; };

  // Yes to the help question: the page opens, no picker, no copy.
  t.Ui.Answers = {MessageAnswer::Yes};
  EXPECT_EQ(UnSignKey(t->KeyReader, t.Ui, chooseKey, chooseTarget), UnSignResult::Refused);
  EXPECT_EQ(t.Ui.HelpShown, std::vector<std::string>{"09.UnSigner.html"});
  EXPECT_EQ(keysAsked, 0);
  EXPECT_FALSE(std::filesystem::exists(out));

  // No: the key is chosen, confirmed and copied.
  t.Ui.Answers = {MessageAnswer::No, MessageAnswer::Yes};
  EXPECT_EQ(UnSignKey(t->KeyReader, t.Ui, chooseKey, chooseTarget), UnSignResult::Written);
  EXPECT_EQ(keysAsked, 1);
  EXPECT_TRUE(std::filesystem::exists(out));
  EXPECT_EQ(t.Ui.HelpShown.size(), 1u);

  // No key chosen: nothing more is asked.
  t.Ui.Messages.clear();
  t.Ui.Answers = {MessageAnswer::No};
  EXPECT_EQ(UnSignKey(
                t->KeyReader, t.Ui, [] { return std::filesystem::path(); }, chooseTarget),
            UnSignResult::Refused);
  EXPECT_EQ(t.Ui.Messages.size(), 1u);
}

}  // namespace
}  // namespace vostrel
