#include "gui/Widgets.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vostrel::gui {

void SetHandCursors(QWidget* root, std::initializer_list<const char*> prefixes) {
  for (QWidget* child : root->findChildren<QWidget*>()) {
    const QString name = child->objectName();
    for (const char* prefix : prefixes) {
      if (name.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
        child->setCursor(Qt::PointingHandCursor);
        break;
      }
    }
  }
}

QPoint PopupPosition(const QWidget* control) {
  const QPoint cursor = QCursor::pos();
  const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
  // Edges included, as a click on the last pixel row still hits the control.
  if (cursor.x() >= onScreen.left() && cursor.x() <= onScreen.right() + 1 && cursor.y() >= onScreen.top() &&
      cursor.y() <= onScreen.bottom() + 1)
    return cursor;
  return control->mapToGlobal(QPoint(0, control->height()));
}

namespace {

// The frame the window manager put around a shown window. One not yet
// shown has none, so it borrows its owner's.
QMargins FrameOf(const QWidget* top) {
  const QRect frame = top->frameGeometry();
  const QRect inside = top->geometry();
  return QMargins(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                  frame.bottom() - inside.bottom());
}

// The room on the screen the window is on, without the task bar.
QRect RoomAround(const QWidget* top) {
  const QScreen* screen = top->screen() ? top->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : top->frameGeometry();
}

}  // namespace

QRect KeptOnScreen(QRect frame, const QRect& screen) {
  frame.moveLeft(std::max(screen.left(), std::min(frame.left(), screen.right() - frame.width() + 1)));
  frame.moveTop(std::max(screen.top(), std::min(frame.top(), screen.bottom() - frame.height() + 1)));
  return frame;
}

void CentreOver(QWidget* dialog, const QWidget* owner) {
  const QWidget* top = owner->window();
  QRect outer(QPoint(0, 0), dialog->size().grownBy(FrameOf(top)));
  outer.moveCenter(top->frameGeometry().center());
  // A window's position is its frame's.
  dialog->move(KeptOnScreen(outer, RoomAround(top)).topLeft());
}

QRect BesideOrOver(const QRect& ownerFrame, const QSize& frame, const QRect& screen) {
  // A few pixels apart, so that the two edges are not taken for one.
  const int gap = 8;
  const QRect right(QPoint(ownerFrame.right() + 1 + gap, ownerFrame.top()), frame);
  const QRect left(QPoint(ownerFrame.left() - gap - frame.width(), ownerFrame.top()), frame);
  for (const QRect& side : {right, left}) {
    if (side.left() >= screen.left() && side.right() <= screen.right()) return KeptOnScreen(side, screen);
  }
  QRect over(QPoint(0, 0), frame);
  over.moveCenter(ownerFrame.center());
  return KeptOnScreen(over, screen);
}

void PlaceBeside(QWidget* window, const QWidget* owner) {
  const QWidget* top = owner->window();
  const QSize frame = window->size().grownBy(FrameOf(top));
  window->move(BesideOrOver(top->frameGeometry(), frame, RoomAround(top)).topLeft());
}

namespace {
double layoutScale = 1.0;
}  // namespace

void SetLayoutScale(double scale) { layoutScale = std::max(1.0, scale); }

double FitScale(const QFont& font, std::initializer_list<TextFit> texts) {
  const QFontMetrics metrics(font);
  double scale = 1.0;
  for (const TextFit& fit : texts) {
    const double available = fit.WidthTwips / 15.0;
    const double needed = metrics.horizontalAdvance(fit.Text) + fit.ExtraPixels;
    scale = std::max(scale, needed / available);
  }
  return scale;
}

int Twips(int value) {
  // Where the desktop asks for larger text by its dots per inch rather than
  // by a pixel ratio, the layout grows with the fonts.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double scale = screen ? std::max(1.0, screen->logicalDotsPerInch() / 96.0) : 1.0;
  return static_cast<int>(value * scale * layoutScale / 15.0 + 0.5);
}

QRect TwipsRect(int left, int top, int width, int height) {
  return QRect(Twips(left), Twips(top), Twips(width), Twips(height));
}

}  // namespace vostrel::gui
