#pragma once
// The texts that show the main window's state and progress. The desktop
// program and the command-line tool draw the same words from here.
#include <cstdint>
#include <string>
#include <string_view>

#include "shared/UserInterface.h"

namespace vostrel {

// Caption of the start button; "&" marks the access key.
std::string StateCaption(GuiState state);

// Text of the keys label. While searching it adds " из " and the number of
// files seen when most of them were no keys. The run's passes (reading,
// duplicates, copying) keep the label as it was: empty text for them.
std::string StateLabel(GuiState state, std::int32_t keysFound, std::int32_t filesSeen);

// Whether entering the state writes StateCaption and StateLabel; in the
// run's passes the progress writes the caption instead.
bool StateShowsTexts(GuiState state);

// The text as shown: access-key marks removed, "&&" kept as one "&".
std::string WithoutAccessKey(std::string_view text);

// The progress caption of the run's passes. Whole percents, rounded half
// up, until the same whole percent came out four times in a row; from then
// on one decimal for the rest of the object's life, so slow progress is
// still seen to move. One object per window.
class PercentDisplay {
 public:
  explicit PercentDisplay(std::string decimalSeparator = ",") : separator_(std::move(decimalSeparator)) {}

  // The percentage text of done out of total, as "45%" or "45,6%"; a
  // share outside 0 to 1 (or no total) is shown as the nearest end.
  std::string Format(std::int64_t done, std::int64_t total);
  std::string Format(double fraction);

  // StateCaption, ": " and the percentage, as "Читаю ключи: 45%".
  std::string Caption(GuiState state, std::int64_t done, std::int64_t total);
  std::string Caption(GuiState state, double fraction);

  const std::string& LastPercentText() const { return lastPercentText_; }
  std::int16_t PercentRepeats() const { return percentRepeats_; }

 private:
  std::string Next(std::int64_t wholePercent, std::int64_t tenths);

  std::string separator_;
  std::string lastPercentText_;
  std::int16_t percentRepeats_ = 0;
};

}  // namespace vostrel
