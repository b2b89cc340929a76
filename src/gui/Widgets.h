#pragma once
// Small window helpers both windows share.
#include <QPoint>
#include <QRect>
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

// A rectangle of the original layout, given in twips (15 to a pixel at 96
// dots per inch), in logical pixels for this screen. Qt scales logical
// pixels by the screen's pixel ratio itself; a screen set to more dots per
// inch without one scales the layout here.
QRect TwipsRect(int left, int top, int width, int height);
int Twips(int value);

}  // namespace vostrel::gui
