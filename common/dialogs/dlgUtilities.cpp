#include "common/dialogs/dlgUtilities.h"

#include <QDir>
#include <QFileDialog>

#include "common/base/Utilfuns.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/dlgSelectDir.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TdmUtil::TdmUtil(QWidget* owner) : owner_(owner) {}

TdmUtil::~TdmUtil() { DebugTrace("dtoring TdmUtil()"); }

bool TdmUtil::ExecuteOpenDialog(TFileCmDlgInfo& info) {
  QFileDialog dialog(owner_ ? owner_.data() : DialogMainWindow(), FromLatin(info.Title), FromLatin(info.InitialDir));
  dialog.setObjectName(QStringLiteral("FileOpenCmDlg"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  std::string suffix = info.DefaultExt;
  if (const size_t dot = suffix.rfind('.'); dot != std::string::npos) suffix.erase(0, dot + 1);
  if (suffix.find_first_of("*?") == std::string::npos) dialog.setDefaultSuffix(FromLatin(suffix));
  SetDialogNameFilters(&dialog, info.Filter);
  if (!info.FileName.empty()) dialog.selectFile(FromLatin(info.FileName));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  info.FileName = ToLatin(QDir::toNativeSeparators(chosen.first()));
  return true;
}

std::string TdmUtil::SelectFolder(QWidget* owner, const std::string& startFolder) {
  TSelectDirDlg chooser(owner);
  chooser.SetStartFolder(startFolder);
  if (chooser.exec() != QDialog::Accepted) return {};
  return chooser.ChosenFolder();
}

}  // namespace plox
