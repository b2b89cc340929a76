#include "app/DateCheck.h"

#include "shared/Text.h"

namespace vostrel {

std::string DatesLabelText(bool loading, Date blackListDate, Date today) {
  const std::string listDate = loading ? "???" : FormatRussianDate(blackListDate, "<неизвестно>");
  return "Дата черного списка:" + std::string(11, ' ') + listDate + std::string(CRLF) +
         "Текущая системная дата:" + std::string(4, ' ') + FormatRussianDate(today, "<неизвестно>");
}

void CheckSystemDate(MainWindowModel& window, UserInterface& ui, Platform& os, Date blackListDate,
                     bool loading) {
  if (loading) {
    ui.ShowDates(DatesLabelText(true, blackListDate, os.Today()));
    return;
  }
  // Each round shows the date the user may just have set, and asks again
  // while the clock is still behind and they keep answering Yes.
  for (;;) {
    const LocalDateTime now = os.Now();
    ui.ShowDates(DatesLabelText(false, blackListDate, now.Day));
    // The label paints before a question can cover it.
    ui.Yield();
    // The list's day begins at midnight: any moment of an earlier day is
    // earlier, no moment of the same day is. The marker dates lie long past.
    if (!window.WarnAboutDate || !(now.Day < blackListDate)) return;
    window.WarnAboutDate = ui.Show(MessageIcon::Warning, MessageButtons::YesNo, 1,
                                   {"Текущая системная дата меньше чем дата используемого черного списка.",
                                    "Вероятнее всего системная дата настроена неправильно.", "",
                                    "Хотите настроить системную дату?"}) == MessageAnswer::Yes;
    if (!window.WarnAboutDate) return;
    // Without a settings tool the user is told how to set the clock by
    // other means; the check repeats after OK all the same.
    if (!os.OpenDateSettings()) ui.Show(MessageIcon::Information, MessageButtons::Ok, 1, HowToSetDateLines());
    ui.Show(MessageIcon::Information, MessageButtons::Ok, 1, {"Нажмите 'OK' после установки верной даты."});
  }
}

std::vector<std::string> HowToSetDateLines() {
  return {"Не удалось открыть настройки даты и времени.",
          "Установите верную дату в настройках системы или командой",
          "sudo timedatectl set-time \"ГГГГ-ММ-ДД чч:мм:сс\"."};
}

}  // namespace vostrel
