// The rules of the dialog "Generate QC Sample Database", without a toolkit: the four edits of the
// range, the start digits and the skip interval, what each of the form's events does, drawing the
// sample (GetBtnClick) and building the sample database (SaveSample). The form (dlgQCSample) holds
// one of these, hands it the edits' texts and shows the answers; messages and busy forms go
// through the user-dialog seam, the name of the sample through the shared new-file-name dialog.
//
// What the rules need of the data-entry program (its open batch, the selection rule, opening and
// closing batches, the header dialog, the action log) comes through IQCSampleHost, which the
// program implements: this library never links the program.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;

inline constexpr const char* kQCSampleCaption = "Generate QC Sample Database";
inline constexpr int kQCSampleHelp = 105;
inline constexpr const char* kQCParametersMissing = "QC sample parameters missing. Please Try again";
inline constexpr const char* kQCBeginAfterEnd = "Beginning certificate number cannot be greater than end.";
inline constexpr const char* kQCGeneratingCaption = "Generating QC Sample Records.";
inline constexpr const char* kQCGeneratingText = "Generating QC Sample Records.\nPlease Wait...";
inline constexpr const char* kQCMatched = " certificates matched criteria.";
inline constexpr const char* kQCNoFileName = "No file name specified. QC sample records will not be saved.";
inline constexpr const char* kQCNameLength = "File Name must be EXACTLY 7 characters.";
inline constexpr const char* kQCAlreadyExists = ".dbf already exists. Please choose another name";
inline constexpr const char* kQCHeaderIncomplete = "Header Information incomplete. Files not created.";
inline constexpr const char* kQCWritingCaption = "Writing QC Sample Records to File.";
inline constexpr const char* kQCWritingText = "Writing QC Sample Records to File.\nPlease Wait...";
inline constexpr const char* kQCLogText = "Created QC Sample -- ";
inline constexpr const char* kQCNotCompleted = "'Create QC Sample w/ QIN file' not completed.";

// What the dialog uses of the data-entry program.
class IQCSampleHost {
 public:
  virtual ~IQCSampleHost() = default;
  // The open batch's main and additional-information record files; null when there is none.
  virtual TVorelFile* MainFile() = 0;
  virtual TVorelFile* AIFile() = 0;
  // The selection rule over the open batch (TOmnVorel::SelectQCSample) into Selection().
  virtual bool SelectQCSample(const std::string& batch, const std::string& begin, const std::string& end,
                              const std::string& startDigits, const std::string& skip) = 0;
  // The selected certificate numbers, sorted.
  virtual std::set<std::string>& Selection() = 0;
  // Opens the batch of this main table path with its tables and header (the current header copy);
  // true when it is open.
  virtual bool OpenBatch(const std::string& path) = 0;
  // Closes the open batch without a question.
  virtual void CloseBatch() = 0;
  // The program's current header copy of the open batch.
  virtual HeaderRecord& CurrentHeader() = 0;
  // The header information dialog over the open batch in edit mode; false when cancelled.
  virtual bool EditHeaderInformation() = 0;
  // A line in the open batch's action log.
  virtual void LogAction(const std::string& text) = 0;
  virtual std::string DataFolder() const = 0;
};

// The dialog's controls in their tab order.
enum class QCControl { None, BegEdit, EndEdit, StartEdit, SkipEdit, AllBtn, GetBtn, CancelBtn };
enum class QCKey { Other, Enter, Down, Tab, Up };
enum class QCKeyMove { None, Next, Previous };

class TQCSampleRules {
 public:
  static constexpr const char* kEditMask = "999999;0; ";
  static constexpr int kMaxLength = 6;

  // `record` is the controller's certificate record, of which the dialog keeps its own copy.
  TQCSampleRules(IQCSampleHost& host, const CertRecord& record);

  // ---- the edits' texts ----
  std::string begText, endText, startText, skipText;
  std::string& TextOf(QCControl edit);

  // Enter, Down and Tab move to the next control, Up to the previous one (the key is consumed).
  static QCKeyMove KeyMove(QCKey key);
  // After an edit's text changed: at six characters the focus moves on (beginning to ending,
  // ending to start digits, start digits to skip interval, skip interval to Get Sample).
  QCControl EditChange(QCControl edit);
  // Leaving the beginning or ending edit: a text that is not empty and not six characters long
  // becomes its number in six digits.
  void EditExit(QCControl edit);
  // All: the range of the batch's main file, from its first row to its last (the first row is
  // read again afterwards); the focus goes to the start digits.
  QCControl AllBtnClick();

  enum class Outcome { Stay, Ok, Cancel };
  // Get Sample. Stay: refused with a message, `focus` names the edit to go to. Ok: the sample
  // database is complete and open. Cancel: no sample; the source batch is open again.
  Outcome GetBtnClick(QCControl& focus);
  // Asks for the sample's name and builds the sample database from copies of the source batch's
  // files, reduced to the selection; true when it is complete and open.
  bool SaveSample();

  // The source batch's main table path (kept when the sample is drawn) and the sample's.
  const std::string& SourcePath() const { return sourcePath_; }
  const std::string& SamplePath() const { return samplePath_; }
  const CertRecord& Record() const { return record_; }

 private:
  // The seven files of a sample database of this name, removed where they exist.
  void RemoveSampleFiles(const std::string& name) const;
  // Copies the source batch's tables and header under the sample's name, each through a
  // temporary file renamed when complete; on a failure shows why and removes what was made.
  bool CopySourceFiles(const std::string& name) const;
  // Deletes every row outside the selection from the sample's two tables and packs them; false
  // when a deletion or a pack could not be written (the sample then holds rows outside it).
  bool ReduceToSelection();

  IQCSampleHost& host_;
  CertRecord record_;
  std::string sourcePath_;
  std::string samplePath_;
};

// How the program shows the dialog over a set of rules: the form's runner answers mrOk or
// mrCancel. Without one (batch mode, tests of the logic) the dialog answers Cancel at once.
using QCSampleDialogRunner = std::function<int(TQCSampleRules&)>;
void SetQCSampleDialogRunner(QCSampleDialogRunner runner);
int RunQCSampleDialog(TQCSampleRules& rules);

}  // namespace plox
