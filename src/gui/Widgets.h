#pragma once
// Small window helpers both windows share.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>
#include <initializer_list>

class QWidget;

namespace vostrel::gui {

// Every child of root whose object name begins, letter case ignored, with
// one of the prefixes gets the pointing-hand cursor, so that whatever acts
// on a click looks clickable.
void SetHandCursors(QWidget* root, std::initializer_list<const char*> prefixes);

// Where a popup menu of a control opens: at the mouse pointer when the
// pointer is over the control (it was clicked), else just below the
// control's left edge (it was worked from the keyboard). Screen
// coordinates.
QPoint PopupPosition(const QWidget* control);

// Places a dialog not yet shown with its frame centred on its owner's
// window, kept on the owner's screen. Qt's own placement guesses the frame
// from the other windows' and lands some pixels off where a frame has no
// visible left edge (Windows 10).
void CentreOver(QWidget* dialog, const QWidget* owner);

// Places a window not yet shown beside its owner's window, so that it hides
// none of it, or centred over it where the screen has no room beside it
// (BesideOrOver).
void PlaceBeside(QWidget* window, const QWidget* owner);

// Where a window whose frame has that size goes: to the right of the
// owner's frame, else to its left, top edges level; centred over the owner
// when neither side has room for it. Kept on the screen either way.
QRect BesideOrOver(const QRect& ownerFrame, const QSize& frame, const QRect& screen);

// The rectangle moved as little as it takes to lie on the screen; one
// larger than the screen keeps its top left corner on it, where the title
// bar is.
QRect KeptOnScreen(QRect frame, const QRect& screen);

// A rectangle of the original layout, given in twips (15 to a pixel at 96
// dots per inch), in logical pixels for this screen. Qt scales logical
// pixels by the screen's pixel ratio itself; a screen set to more dots per
// inch without one scales the layout here.
QRect TwipsRect(int left, int top, int width, int height);
int Twips(int value);

// A further factor on every twip measure, set before a window is built:
// the desktop's font may be wider than the one the layout was drawn for,
// and a window that grows a little is better than clipped captions.
void SetLayoutScale(double scale);

// The factor by which a layout must grow so that each text, in the font,
// fits its width in twips (plus extra pixels for a check box's box or a
// list's arrow); never below 1.
struct TextFit {
  QString Text;
  int WidthTwips = 0;
  int ExtraPixels = 0;
};
double FitScale(const QFont& font, std::initializer_list<TextFit> texts);

}  // namespace vostrel::gui
