/*
 * Asks for one of three fixed kinds of file and keeps the answer in the dialog record, where
 * RunRejectsSource reads it once the view has run.
 */
#include "entry/certificate/clsRejectsSource.h"

#include "common/base/Utilfuns.h"

namespace plox {

const std::array<RejectsSourceRow, 3>& RejectsSourceRows() {
  // Nothing reads the modal results; the two coding front end rows share theirs.
  static const std::array<RejectsSourceRow, 3> rows{{
      {"VOREL200 Rejects File", ".&VRJ", "VOREL200 rejects file (*.vrj)|*.vrj", 20},
      {"QUIL Rejects File", ".&QRJ", "QUIL rejects file (*.qrj)|*.qrj", 21},
      {"QUIL Input File", ".QI&N", "QUIL input file (*.qin)|*.qin", 21},
  }};
  return rows;
}

int TRejectsSource::ButtonClick(size_t row) {
  // A row past the last one throws std::out_of_range.
  const RejectsSourceRow& r = RejectsSourceRows().at(row);
  dialog_.Title = kSelectRejectsFileTitle;
  dialog_.Filter = r.filter;
  dialog_.InitialDir = dataPath_;
  // Cleared before the dialog and again when it is refused, so a cancelled second press also drops
  // the file chosen by the first.
  dialog_.FileName.clear();
  if (!utilities_.ExecuteOpenDialog(dialog_)) dialog_.FileName.clear();
  if (dialog_.FileName.empty()) ShowMessage(kNoRejectsFileMessage);
  return r.modalResult;
}

std::string RunRejectsSource(IRejectsSourceView& view, IUtilities& utilities, const std::string& dataPath,
                             bool forDatabase) {
  TRejectsSource source(utilities, dataPath);
  if (forDatabase) source.Caption = kRejectsSourceDatabaseCaption;
  view.Run(source);
  return source.FileName();
}

}  // namespace plox
