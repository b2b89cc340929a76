#pragma once
// The help: the pages the program carries, shown in a window of its own at
// the named page. Links between the pages work; nothing is written to disk
// and no outside viewer is needed.
#include <QTextBrowser>
#include <QWidget>
#include <string_view>

namespace vostrel::gui {

class HelpBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  explicit HelpBrowser(QWidget* parent = nullptr);
  QVariant loadResource(int type, const QUrl& name) override;
};

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent = nullptr);
  // Shows the window, raised, at the page (a carried page's file name).
  void ShowPage(std::string_view page);
  // The file name of the page shown.
  QString CurrentPage() const;

  HelpBrowser* txtHelp = nullptr;
};

}  // namespace vostrel::gui
