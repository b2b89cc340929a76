#include <QLibraryInfo>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "gui/Application.h"

namespace vostrel::gui {

std::string ProcessArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return JoinArguments(arguments);
}

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

// Qt takes the desktop's style (or its own Fusion) by itself.
void UseSystemStyle() {}

}  // namespace vostrel::gui
