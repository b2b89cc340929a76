#include "app/WindowTexts.h"

#include <cmath>

namespace vostrel {

namespace {

const std::string kFoundPrefix = "Найдено ключей: ";

// Percent (or tenths of a percent, with scale 1000) of done out of total,
// rounded half up with whole numbers only, so 145 of 1000 is 15%, not the
// 14% a binary fraction of 0.145 would give.
std::int64_t RoundedShare(std::int64_t done, std::int64_t total, std::int64_t scale) {
  return (2 * scale * done + total) / (2 * total);
}

}  // namespace

std::string StateCaption(GuiState state) {
  switch (state) {
    case GuiState::GuiLoading:
    case GuiState::GuiNoKeys: return "Шаг 1. &Выбрать папку";
    case GuiState::GuiSearching: return "&Прервать поиск ключей";
    case GuiState::GuiReady: return "Шаг 2. &Обработать ключи";
    case GuiState::GuiReading: return "Читаю ключи";
    case GuiState::GuiDuplicates: return "Ищу дубликаты";
    case GuiState::GuiCopying: return "Копирую ключи";
    case GuiState::GuiFinished: return "Обработка завершена";
  }
  return {};
}

std::string StateLabel(GuiState state, std::int32_t keysFound, std::int32_t filesSeen) {
  switch (state) {
    case GuiState::GuiLoading: return "Загружаюсь...";
    case GuiState::GuiNoKeys: return "Ключи не найдены";
    case GuiState::GuiSearching: {
      std::string text = kFoundPrefix + std::to_string(keysFound);
      const std::int64_t keys = keysFound;
      const std::int64_t files = filesSeen;
      // Only a scan that wades through many other files shows how many it saw.
      if (2 * keys < files && keys < files - 100) text += " из " + std::to_string(filesSeen);
      return text;
    }
    case GuiState::GuiReady:
    case GuiState::GuiFinished: return kFoundPrefix + std::to_string(keysFound);
    case GuiState::GuiReading:
    case GuiState::GuiDuplicates:
    case GuiState::GuiCopying: return {};
  }
  return {};
}

bool StateShowsTexts(GuiState state) {
  return state == GuiState::GuiFinished || static_cast<std::int32_t>(state) <= 4;
}

std::string WithoutAccessKey(std::string_view text) {
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        shown += '&';
        ++i;
      }
      continue;
    }
    shown += text[i];
  }
  return shown;
}

std::string PercentDisplay::Format(std::int64_t done, std::int64_t total) {
  if (total <= 0 || done < 0) done = 0;
  if (total <= 0) total = 1;
  if (done > total) done = total;
  return Next(RoundedShare(done, total, 100), RoundedShare(done, total, 1000));
}

std::string PercentDisplay::Format(double fraction) {
  if (!(fraction > 0)) fraction = 0;  // NaN too
  if (fraction > 1) fraction = 1;
  // The nudge lets a binary fraction just below a half (0.145 is stored as
  // 0.14499...) round up as its decimal value does.
  constexpr double kNudge = 1e-9;
  return Next(static_cast<std::int64_t>(std::floor(fraction * 100 + 0.5 + kNudge)),
              static_cast<std::int64_t>(std::floor(fraction * 1000 + 0.5 + kNudge)));
}

std::string PercentDisplay::Next(std::int64_t wholePercent, std::int64_t tenths) {
  if (percentRepeats_ < 3) {
    std::string text = std::to_string(wholePercent) + "%";
    if (text != lastPercentText_) {
      lastPercentText_ = text;
      percentRepeats_ = 0;
    } else {
      ++percentRepeats_;
    }
    return text;
  }
  return std::to_string(tenths / 10) + separator_ + std::to_string(tenths % 10) + "%";
}

std::string PercentDisplay::Caption(GuiState state, std::int64_t done, std::int64_t total) {
  return StateCaption(state) + ": " + Format(done, total);
}

std::string PercentDisplay::Caption(GuiState state, double fraction) {
  return StateCaption(state) + ": " + Format(fraction);
}

}  // namespace vostrel
