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

void CentreOver(QWidget* dialog, const QWidget* owner) {
  const QWidget* top = owner->window();
  const QRect ownerFrame = top->frameGeometry();
  const QRect ownerInside = top->geometry();
  // The dialog has no frame before it is shown: it will have its owner's.
  const QMargins frame(ownerInside.left() - ownerFrame.left(), ownerInside.top() - ownerFrame.top(),
                       ownerFrame.right() - ownerInside.right(), ownerFrame.bottom() - ownerInside.bottom());
  QRect outer(QPoint(0, 0), dialog->size().grownBy(frame));
  outer.moveCenter(ownerFrame.center());
  if (const QScreen* screen = top->screen()) {
    const QRect room = screen->availableGeometry();
    outer.moveLeft(std::max(room.left(), std::min(outer.left(), room.right() - outer.width() + 1)));
    outer.moveTop(std::max(room.top(), std::min(outer.top(), room.bottom() - outer.height() + 1)));
  }
  // A window's position is its frame's.
  dialog->move(outer.topLeft());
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
