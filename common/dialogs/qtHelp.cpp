#include "common/dialogs/qtHelp.h"

#include <QDesktopServices>
#include <QUrl>

#include "common/base/clsHelp.h"

namespace plox {

void InstallDesktopHelpOpener() {
  SetHelpOpener([](const std::filesystem::path& file, const std::string& anchor) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    return QDesktopServices::openUrl(url);
  });
}

}  // namespace plox
