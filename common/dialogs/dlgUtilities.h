// The utilities module of the shared dialogs: the open-file dialog that a TFileCmDlgInfo
// describes, and the folder choice through the directory chooser.
#pragma once

#include <QPointer>
#include <QWidget>

#include <string>

#include "common/base/SharedDialogs.h"

namespace plox {

class TdmUtil : public IUtilities {
 public:
  // `owner` is the window the dialogs belong to; null: the shared dialogs' main window.
  explicit TdmUtil(QWidget* owner = nullptr);
  ~TdmUtil() override;

  // Shows an open-file dialog with the description's title, folder, file name, default kind and
  // filter ("OmniVOREL (*.dbf)|???????.dbf": every letter matches either case). Only an existing
  // file can be chosen. On OK the chosen full file name goes into FileName and the answer is
  // true; on Cancel the description stays as it was.
  bool ExecuteOpenDialog(TFileCmDlgInfo& info) override;

  // Runs the directory chooser at `startFolder`: the chosen folder, empty on Cancel.
  static std::string SelectFolder(QWidget* owner, const std::string& startFolder);

 private:
  QPointer<QWidget> owner_;
};

}  // namespace plox
