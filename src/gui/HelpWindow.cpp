#include "gui/HelpWindow.h"

#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/Help.h"
#include "gui/QtPaths.h"
#include "shared/Version.h"

namespace vostrel::gui {

namespace {

QString PageOf(const QUrl& url) { return url.fileName(); }

}  // namespace

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
  // Links to the carried pages stay inside; any other opens in the
  // desktop's browser.
  setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  if (type == QTextDocument::HtmlResource) {
    std::span<const unsigned char> bytes = HelpPageBytes(U8(PageOf(name)));
    if (!bytes.empty())
      return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
  }
  return QTextBrowser::loadResource(type, name);
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmHelp"));
  setWindowTitle(QStringLiteral("Справка ") + Q(std::string(ProgramTitle)));

  auto* contents = new QListWidget(this);
  contents->setObjectName(QStringLiteral("lstHelpPages"));
  contents->setAccessibleName(QStringLiteral("Разделы справки"));
  for (const HelpPageEntry& entry : HelpPages()) {
    auto* item = new QListWidgetItem(Q(std::string(entry.Title)), contents);
    item->setData(Qt::UserRole, Q(std::string(entry.FileName)));
  }
  txtHelp = new HelpBrowser(this);
  txtHelp->setObjectName(QStringLiteral("txtHelp"));
  txtHelp->setAccessibleName(QStringLiteral("Текст справки"));

  auto* splitter = new QSplitter(this);
  splitter->addWidget(contents);
  splitter->addWidget(txtHelp);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({180, 520});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(splitter);
  resize(760, 520);

  connect(contents, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
    if (item && PageOf(txtHelp->source()) != item->data(Qt::UserRole).toString())
      txtHelp->setSource(QUrl(item->data(Qt::UserRole).toString()));
  });
  connect(txtHelp, &QTextBrowser::sourceChanged, this, [contents](const QUrl& url) {
    for (int i = 0; i < contents->count(); ++i) {
      if (contents->item(i)->data(Qt::UserRole).toString() == PageOf(url)) {
        QSignalBlocker block(contents);
        contents->setCurrentRow(i);
      }
    }
  });
}

void HelpWindow::ShowPage(std::string_view page) {
  txtHelp->setSource(QUrl(Q(std::string(page))));
  show();
  raise();
  activateWindow();
}

QString HelpWindow::CurrentPage() const { return PageOf(txtHelp->source()); }

}  // namespace vostrel::gui
