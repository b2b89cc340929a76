#include "keys/UnSigner.h"

#include <algorithm>
#include <cstring>

#include "keys/KeyParser.h"
#include "shared/FileIo.h"
#include "shared/Paths.h"
#include "shared/Text.h"

namespace vostrel {

namespace {

// 1-based position of the last occurrence of pattern that begins at or
// before maxStart (1-based); 0 when there is none.
std::int64_t LastPosition(std::span<const std::uint8_t> bytes, const std::uint8_t* pattern, std::size_t n,
                          std::int64_t maxStart) {
  if (bytes.size() < n || maxStart < 1) return 0;
  std::int64_t i = std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size() - n) + 1, maxStart);
  for (; i >= 1; --i) {
    if (std::memcmp(bytes.data() + (i - 1), pattern, n) == 0) return i;
  }
  return 0;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> FillRange(std::span<const std::uint8_t> bytes, std::int64_t first,
                                                   std::int64_t last, std::uint8_t fill) {
  if (last < first || first <= 0 || last > static_cast<std::int64_t>(bytes.size())) return std::nullopt;
  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  std::fill(out.begin() + (first - 1), out.begin() + last, fill);
  return out;
}

std::optional<std::vector<std::uint8_t>> ZeroSignatures(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t adad[2] = {0xAD, 0xAD};
  static constexpr std::uint8_t percents[2] = {0x25, 0x25};
  static constexpr std::uint8_t crlf[2] = {0x0D, 0x0A};
  const std::int64_t n = static_cast<std::int64_t>(bytes.size());

  // Signature1: its marker exactly 64 bytes before the end.
  const std::int64_t p = LastPosition(bytes, keyformat::Signature1Marker, 4, n);
  if (p == 0 || p + 63 != n) return std::nullopt;
  std::int64_t last = LastPosition(bytes, adad, 2, n) - 1;
  if (last < p + 4) last = n;
  std::optional<std::vector<std::uint8_t>> result = FillRange(bytes, p + 4, last, 0);
  if (!result) return std::nullopt;

  // Signature2: its marker exactly 158 bytes before the end, or no block.
  const std::int64_t p2 = LastPosition(bytes, keyformat::Signature2Marker, 4, n);
  if (p2 == 0 || p2 + 157 != n) return result;
  // Its ending is looked for only before Signature1, so that signature bytes
  // of Signature1 that happen to read "%%" cannot pull its marker into the
  // zeroed range.
  const std::int64_t signature1Start = n - 63;
  last = LastPosition(bytes, percents, 2, signature1Start - 2) - 1;
  if (last < p2 + 4) {
    last = LastPosition(bytes, crlf, 2, signature1Start) - 1;
    if (last < p2 + 4) last = n;
  }
  return FillRange(*result, p2 + 4, last, 0);
}

bool OfferUnSignHelp(UserInterface& ui) {
  if (ui.Show(MessageIcon::Question, MessageButtons::YesNo, 1,
              {"Эта функция позволит Вам создать неподписанную копию ключа.",
               "Прежде чем использовать ее, прочтите соответствующий раздел справки.",
               "Открыть справку по этой функции?"}) != MessageAnswer::Yes)
    return false;
  ui.ShowHelp(helppage::UnSigner);
  return true;
}

bool ConfirmUnSign(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key) {
  reader.ReadKey(key);
  switch (reader.Record().State) {
    case KeyState::NotAKey:
      ui.Show(MessageIcon::Error, MessageButtons::Ok, 1, {"Файл не является ключом."});
      return false;
    case KeyState::UnknownFormat:
      ui.Show(MessageIcon::Error, MessageButtons::Ok, 1,
              {"Неизвестный (устаревший?) формат ключа.", "Возможно, цифровая подпись этого ключа",
               "была удалена ранее."});
      return false;
    default: break;
  }
  reader.BuildKeyReport(false);
  return ui.Show(MessageIcon::Question, MessageButtons::YesNo, 1,
                 {reader.Record().ReportText, "",
                  "Создать неподписанную копию этого ключа (сам ключ изменен не будет)?"}) ==
         MessageAnswer::Yes;
}

std::string ProposedUnSignedName(const KeyReader& reader) {
  return "UnSigned_" + reader.Record().NewFileName;
}

UnSignResult UnSignChosenKey(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key,
                             const UnSignTargetChooser& chooseTarget) {
  if (!ConfirmUnSign(reader, ui, key)) return UnSignResult::Refused;

  // Read again: the file may have changed since it was shown.
  std::optional<std::vector<std::uint8_t>> unsigned_;
  if (std::optional<Bytes> bytes = ReadWholeFile(key, static_cast<std::uintmax_t>(LargestKeyFile))) {
    unsigned_ = ZeroSignatures(*bytes);
    if (unsigned_ && unsigned_->size() != bytes->size()) unsigned_.reset();
  }
  if (!unsigned_) {
    ui.Show(MessageIcon::Warning, MessageButtons::Ok, 1,
            {"Не удалось распознать и удалить цифровую подпись этого ключа.",
             "Никаких изменений в файловую систему не внесено."});
    return UnSignResult::Refused;
  }

  const std::string proposed = ProposedUnSignedName(reader);
  std::filesystem::path target;
  for (;;) {
    target = chooseTarget(proposed);
    if (target.empty()) return UnSignResult::Refused;
    if (!IsSameFile(key, target)) break;
    ui.Show(MessageIcon::Warning, MessageButtons::Ok, 1,
            {"Вы пытаетесь сохранить неподписанный ключ поверх оригинального.",
             "Выберите другое имя файла для неподписанной копии ключа."});
  }

  if (const FileResult written = WriteFileReplacing(target, *unsigned_); !written) {
    ui.Show(
        MessageIcon::Error, MessageButtons::Ok, 1,
        {"Возникли ошибки при создании неподписанной копии ключа.", PathText(target), FailureLine(written)});
    return UnSignResult::Failed;
  }
  ui.Show(MessageIcon::Information, MessageButtons::Ok, 1, {"Неподписанная копия ключа успешно создана."});
  return UnSignResult::Written;
}

UnSignResult UnSignKey(KeyReader& reader, UserInterface& ui, const UnSignKeyChooser& chooseKey,
                       const UnSignTargetChooser& chooseTarget) {
  if (OfferUnSignHelp(ui)) return UnSignResult::Refused;
  const std::filesystem::path key = chooseKey();
  if (key.empty()) return UnSignResult::Refused;
  return UnSignChosenKey(reader, ui, key, chooseTarget);
}

UnSignResult UnSignKeyFile(KeyReader& reader, UserInterface& ui, const std::filesystem::path& key,
                           const std::filesystem::path& target) {
  bool asked = false;
  return UnSignChosenKey(reader, ui, key, [&](const std::string&) {
    if (asked) return std::filesystem::path();  // no second chance without a picker
    asked = true;
    return target;
  });
}

}  // namespace vostrel
