#pragma once
// How the engine talks to the person in front of it. The desktop program
// draws these; the command-line tool prints them; tests script them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vostrel {

enum class GuiState : std::int32_t {
  GuiLoading = 1,
  GuiNoKeys = 2,
  GuiSearching = 3,
  GuiReady = 4,
  GuiReading = 5,
  GuiDuplicates = 6,
  GuiCopying = 7,
  GuiFinished = 8,
};

// The help pages the engine opens by name; the window carries them all.
namespace helppage {
inline constexpr std::string_view Description = "01.Description.html";
inline constexpr std::string_view ShortNames = "05.ShortNames.html";
inline constexpr std::string_view Filters = "06.Filters.html";
inline constexpr std::string_view Tips = "07.Tips.html";
inline constexpr std::string_view UnSigner = "09.UnSigner.html";
}  // namespace helppage

enum class MessageIcon { None, Information, Question, Warning, Error };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, AbortRetryIgnore, RetryCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No, Abort, Retry, Ignore };

// The buttons of a box, in the order they are named (and shown).
std::vector<MessageAnswer> ButtonAnswers(MessageButtons buttons);

struct Message {
  MessageIcon Icon = MessageIcon::None;
  MessageButtons Buttons = MessageButtons::Ok;
  int DefaultButton = 1;  // 1-based, in the order the buttons are named
  std::string Title = "Vostrel";
  std::vector<std::string> Lines;
  // A further question about a failure the user has just been asked about
  // (the copy of a key into a folder that could not be made): a log that
  // answers for the user names each failure once and leaves it out.
  bool FollowUp = false;

  // The lines joined by CR LF, as the message box shows them.
  std::string Text() const;
  // The answer a box gives when its default button is pressed.
  MessageAnswer DefaultAnswer() const;
};

class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // A modal message box; answers the button pressed.
  virtual MessageAnswer ShowMessage(const Message& message) = 0;
  // Enters a window state; keysFound is the count the keys label shows in
  // the states that show one.
  virtual void SetGuiState(GuiState state, std::int32_t keysFound) = 0;
  // Shows the progress of the current pass: count done out of total (while
  // searching: the keys found out of the files seen).
  virtual void RefreshProgress(std::int32_t count, std::int32_t total) = 0;
  // Lets the window handle what waits: repaints, the close box, the stop
  // button. Long operations call it after every state and progress step.
  virtual void Yield() = 0;
  // Closes the window without the busy question.
  virtual void ForceUnload() = 0;
  // Shows the settings again after the engine changed them.
  virtual void SettingsToGUI() = 0;
  // Opens the help at the named page (a file name among the carried help
  // pages). A user interface without a help window ignores it.
  virtual void ShowHelp(std::string_view page) { (void)page; }
  // Writes the dates label: the black list's date and today's, two lines
  // joined by CR LF. A user interface without the label ignores it.
  virtual void ShowDates(const std::string& text) { (void)text; }

  // A message box from its parts; the lines are joined by CR LF.
  MessageAnswer Show(MessageIcon icon, MessageButtons buttons, int defaultButton,
                     std::vector<std::string> lines, std::string title = "Vostrel");
};

}  // namespace vostrel
