// The sequence check: which certificate numbers of a file are missing, duplicated, or lie outside
// an expected range. It asks for the range and the report kind in the sequence-check dialog
// (ISequenceCheckDlg, made by the shared-dialog factory), or skips the dialog in batch runs, and
// writes the report beside the checked file under the kind .ESQ. The data-entry program checks
// its open batch through a table-mode wrapper; the converter and the coding front end check
// their text files through the text-mode wrapper.
//
// The report walks the certificate numbers once, in the wrapper's order:
//   STANDARD  against the range: the run of numbers before it, the gaps and duplicates inside it
//             and the run beyond it, with totals;
//   SERIES    the same per series (records whose six-digit numbers share their first digit), with
//             a heading and a footer per series;
//   ACTUAL    the runs of numbers that are present.
// Numbers are written with six digits and leading zeros. A count of missing records is the
// numbers expected less the records received (duplicates count as received) and never comes out
// below 0: more duplicates than gaps leave nothing missing. The records expected of a range whose
// end lies before its beginning come out negative and are written as "-" and the magnitude in
// six digits. A text file's empty and short lines are no records (TDataWrapper passes them
// over). A file without any record gives the heading and the totals, every count 0.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "common/base/SharedDialogs.h"
#include "common/tables/clsDataWrapper.h"

namespace plox {

enum SequenceReportKind : int {
  kSequenceStandard = 0,
  kSequenceSeries = 1,  // the dialog's first choice and the kind of batch runs
  kSequenceActual = 2,
};

inline constexpr const char* kSequenceBusyCaption = "Performing Sequence Check...";
inline constexpr const char* kSequenceBusyText = "Performing Sequence Check.\nPlease Wait...";

// The report of a checked file: its path with the kind replaced by ".ESQ".
std::filesystem::path SequenceReportPath(const std::filesystem::path& checkedFile);

class TSequenceCheck {
 public:
  // The wrapper is not owned; the caller frees it after the check.
  explicit TSequenceCheck(TDataWrapper& wrapper);

  // The range offered in the dialog; 0 (not set): the number of the file's first record, and of
  // its last record.
  void SetBeginNumber(uint32_t n) { begin_ = n; }
  void SetEndNumber(uint32_t n) { end_ = n; }
  uint32_t BeginNumber() const { return begin_; }
  uint32_t EndNumber() const { return end_; }
  const std::string& FileName() const { return fileName_; }

  // Shows the dialog with the range; on OK writes the report of the chosen range and kind under
  // the busy message. False on Cancel (nothing is written) or when the report could not be
  // written.
  bool Run();
  // The same without showing the dialog: a SERIES report over the range.
  bool RunBatch();

  // Writes the report of `fileName` (the file the wrapper walks) for the range and kind, anew
  // under SequenceReportPath(fileName). False, with a message, when it could not be written.
  bool WriteReport(const std::string& fileName, uint32_t begin, uint32_t end, int kind);

 private:
  // Opens the wrapper and settles the range that the dialog is preset with.
  void Prepare(ISequenceCheckDlg& dialog);
  // The report of the dialog's range and kind under the busy message.
  bool WriteFromDialog(const ISequenceCheckDlg& dialog);

  TDataWrapper& wrapper_;
  std::string fileName_;
  uint32_t begin_ = 0;
  uint32_t end_ = 0;
};

}  // namespace plox
