// The filter engine: copies the certificates of a batch that satisfy up to three conditions
// into a new batch of the data folder. One object serves one run: the caller sets
// SourceFileName, calls Filter and frees the object.
//
// The object holds two table sets, each an xBase context of its own with one certificate-table
// object: set 1 the source certificate table, set 2 the source additional-information table.
// A run opens its new tables in the same two contexts. Each context is made afresh when its
// source table is opened and torn down when it is closed, so nothing of one run (open tables,
// named calculations, locks) outlives it. Tables are opened exclusively and buffered in memory
// for the run.
//
// Selection is the engine's alone: each condition row is parsed against the source table and
// registered in its context as "MyExpr1" to "MyExpr3" ("MyAIExpr1" to "MyAIExpr3" against the
// additional-information table), and a relation over the source table with the query that
// calls them visits the matching live certificates in certificate-number order.
//
// The new batch: a seven-letter-or-digit name asked for (the name rule of File > New), a copy of
// the source's header file completed by the operator in the header dialog, and the certificate
// table (with an additional-information table beside it when the source has one and rows go
// into it). Rows are copied field by field by name. The source batch is never changed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

inline constexpr const char* kFilterBusyCaption = "Filtering Records...";
inline constexpr const char* kFilterBusyText = "Filtering Records.\nPlease Wait...";
inline constexpr const char* kUnexpectedErrorMessage =
    "An unexpected error has been encountered.  Please try your operation again.";
inline constexpr const char* kNoRecordsSatisfyMessage =
    "No records satisfy your filter expression(s). No database files will be created.";
inline constexpr const char* kOneRecordQuestion =
    "1 record satisfies your filter expression(s). Do you wish to create database files for this subset?";
inline constexpr const char* kRecordsQuestionSuffix =
    " records satisfy your filter expression(s). Do you wish to create database files for this subset?";
inline constexpr const char* kNoFilterNameMessage = "No file name specified. Filtered records not saved.";
inline constexpr const char* kFilterNameLengthMessage = "File Name must be EXACTLY 7 characters.";
inline constexpr const char* kFilterExistsSuffix = ".dbf already exists. Please choose another name";
inline constexpr const char* kFilterAIExistsSuffix =
    ".dbf (additional information file) already exists. Please choose another name";
inline constexpr const char* kCreateFilterQuestion = "Create new filter database ";
inline constexpr const char* kNoHeaderFileMessage = "No header file exist. Filtered records not saved.";
inline constexpr const char* kFilterHeaderIncompleteMessage = "Header Information incomplete. Files not created.";
inline constexpr const char* kNoRecordsExistMessage = "No records exist. Filtered records not saved.";

inline constexpr const char* kPreparingRejectsCaption = "Preparing to find records...";
inline constexpr const char* kPreparingRejectsText = "Preparing to find records.\nPlease Wait...";
inline constexpr const char* kOpenRejectsQuestion = "Do you wish to open this newly created rejects database?";
inline constexpr const char* kRejectBusyCaption = "Finding Reject Records...";
inline constexpr const char* kRejectBusyText = "Finding Reject Records.\nPlease Wait...";
inline constexpr const char* kRejectWritingCaption = "Writing to new database ...";
inline constexpr const char* kRejectWritingText = "Writing to new database.\nPlease Wait...";
inline constexpr const char* kNoRejectsMessage =
    "No source file records have been rejected (state and year must match). No database files will be created.";
inline constexpr const char* kOneRejectQuestion = "1 reject record found. Generate rejects database?";
inline constexpr const char* kRejectsQuestionSuffix = " reject records found. Generate rejects database?";
inline constexpr const char* kRejectNameCaption = "Rejects Database File Name";
inline constexpr const char* kNoRejectNameMessage = "No file name specified. Rejected records not saved.";
inline constexpr const char* kCreateRejectQuestion = "Create new rejects database ";
inline constexpr const char* kNoRejectHeaderMessage = "No header file exist. Rejected records not saved.";

// The kinds of reject file a reject database is made from: the converter's reject file (.VRJ)
// and its input file for the coding stages (QIN), both with the data year in columns 1-4, the
// state in 5-6 and the certificate number in 7-12; the first coding stage's reject list (.QRJ)
// with the state in 1-2 and the number in 4-9.
enum class RejectFileKind { None, Vrj, Qin, Qrj };
RejectFileKind RejectFileKindOf(const std::string& fileName);

// One line of a reject file: what it names. The data year is empty for a .QRJ line; a column a
// short line does not reach is empty or cut.
struct RejectEntry {
  std::string certNumber;
  std::string state;
  std::string dataYear;
};
// The entries of a reject file's bytes, in line order; lines empty after trimming blanks are
// dropped, and a file of another kind gives none.
std::vector<RejectEntry> ReadRejectEntries(const std::string& bytes, RejectFileKind kind);

// The texts of the name dialog and the header step of a run that writes a new batch.
struct NewBatchTexts {
  const char* caption;         // the name dialog's caption; null keeps the dialog's own
  const char* noName;          // cancelled, or no name
  const char* createQuestion;  // followed by the new batch's path and "?"
  const char* noHeader;        // the source batch has no header file
  bool failedCopyAsNoHeader;   // a header copy that fails ends the run as a missing header does
};

class TUtilsVOREL {
 public:
  // One table set: its context (none between runs) and its certificate-table object.
  struct TableSet {
    std::unique_ptr<xbase::Code4> code;
    OMNVOREL_TBL table;
    std::string lastEngineError;
  };

  explicit TUtilsVOREL(IToolHost& host);
  // Closes both table sets.
  ~TUtilsVOREL();
  TUtilsVOREL(const TUtilsVOREL&) = delete;
  TUtilsVOREL& operator=(const TUtilsVOREL&) = delete;

  std::string FilterBaseName;    // data folder / new name (no kind); emptied when the header step fails
  std::string FilterAIBaseName;  // data folder / new name + "A"
  std::string FilterDataPath;    // the data folder when the name was accepted
  std::string FilterFileName;    // FilterBaseName + ".dbf"
  std::string FilterAIFileName;  // FilterAIBaseName + ".dbf"
  std::string SourceFileName;    // the source batch's certificate table, with its kind

  // The run: the source's tables opened, the matches selected, a name asked for, the header
  // completed, the new batch written, the tables closed. True when a new batch was written. A
  // source certificate table that cannot be opened ends the run at once without a message; an
  // additional-information table that exists but cannot be opened ends it with the
  // unexpected-error message.
  bool Filter(const std::string& sourceFileName, const std::string& expression, const std::string& row1,
              const std::string& row2, const std::string& row3, const std::string& logic1,
              const std::string& logic2, bool bothFiles);

  std::string RejectBaseName;    // data folder / new name (no kind)
  std::string RejectAIBaseName;  // data folder / new name + "A"; the data folder and a separator when the source has no AI table
  std::string RejectDataPath;
  std::string RejectFileName;    // RejectBaseName + ".dbf"
  std::string RejectAIFileName;  // RejectAIBaseName + ".dbf"

  // A new batch of the certificates a reject file lists (each with its additional-information
  // row), those of the source batch's state and (but for a .QRJ file) data year, each copied
  // once. SourceFileName is set and the source batch is not open in the program. Answers 1 when
  // the new batch was written (it is left closed), else 0.
  int GenerateRejectDatabase(const std::string& rejectFileName);

  // Open a certificate table into table set 1 or 2 (the caller tests IsOpen); close them.
  void OpenMainTable(const std::string& fileName);
  void OpenAITable(const std::string& fileName);
  void CloseMainTable();
  void CloseAITable();
  TableSet& MainSet() { return main_; }
  TableSet& AISet() { return ai_; }

  // The filter of a batch without an additional-information table.
  bool FilterRecords(OMNVOREL_TBL& source, const std::string& expression, const std::string& row1,
                     const std::string& row2, const std::string& row3, const std::string& logic1,
                     const std::string& logic2);
  // The filter of a batch with one: passes A and B, then C (both files) or D.
  bool FilterRecordsWithAI(OMNVOREL_TBL& source, OMNVOREL_TBL& sourceAI, const std::string& expression,
                           const std::string& row1, const std::string& row2, const std::string& row3,
                           const std::string& logic1, const std::string& logic2, bool bothFiles);

  // Fills the row being appended to `target` from the current row of `source`: every field of
  // the source's first `fieldCount` that the target has by name gets the source field's stored
  // text (a memo's text); the fields QUIL, OBX_IN, OBX_OUT, I_P_OUT and PRESENT are never
  // copied. Answers the source row's stored certificate number (CERT_NMB).
  std::string CopyRecordFields(xbase::Data4* source, int fieldCount, xbase::Data4* target);

  // The query of the rows present over calculations named `stem` + 1, 2, 3.
  static std::string QueryText(const std::string& stem, const std::string& row2, const std::string& row3,
                               const std::string& logic1, const std::string& logic2);

 private:
  struct FieldMap {
    xbase::Data4* from = nullptr;
    xbase::Data4* to = nullptr;
    int fieldCount = 0;
    std::vector<std::pair<xbase::Field4*, xbase::Field4*>> fields;
    std::vector<bool> memo;  // the target field is a memo
    xbase::Field4* certNumber = nullptr;
  };
  const FieldMap& MapOf(xbase::Data4* from, int fieldCount, xbase::Data4* to);

  void OpenTableSet(TableSet& set, const std::string& fileName);
  void CloseTableSet(TableSet& set);
  // Registers the rows present as `stem` + n in the set's context; false when a row does not
  // parse or cannot be registered.
  bool RegisterRows(TableSet& set, const std::string& stem, const std::string& row1, const std::string& row2,
                    const std::string& row3);
  // A relation over the set's table with the query of the rows; null when it cannot be set up.
  xbase::Relate4* SetUpRelation(TableSet& set, const std::string& stem, const std::string& row1,
                                const std::string& row2, const std::string& row3, const std::string& logic1,
                                const std::string& logic2);
  // The name dialog; with `withAI` the additional-information name is tested too.
  bool AskNewBatchName(bool withAI, const NewBatchTexts& texts);
  bool HeaderStep(const NewBatchTexts& texts);
  // The rows of the source set whose numbers the matching entries name, each once, appended to
  // `target`; false when an append failed.
  bool CopyListedRows(TableSet& source, OMNVOREL_TBL& target, const std::vector<RejectEntry>& matches);
  // Appends a copy of the source's current row; false when the append failed.
  bool AppendCopy(xbase::Data4* source, xbase::Data4* target, std::string* certNumber = nullptr);
  // The unexpected-error message (the busy window closed first); answers false.
  bool Unexpected();
  // Deletes the new batch's certificate table and header file, and with `withAI` its
  // additional-information table.
  void DeleteNewBatch(bool withAI);
  std::string NewBatchName() const;
  void ShowBusy(const char* caption = kFilterBusyCaption, const char* text = kFilterBusyText);
  void HideBusy();

  IToolHost& host_;
  TableSet main_;
  TableSet ai_;
  std::vector<FieldMap> maps_;
  bool busy_ = false;
};

}  // namespace plox
