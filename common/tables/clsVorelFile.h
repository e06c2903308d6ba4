// The record-file class: one object opens one table, chosen by its file kind, and moves records
// between that table and the fixed record images of the suite (the certificate record, the
// older certificate record, the dictionary entries and the coder-time rows).
//
// File kinds:
//   0  certificate table of a batch or its additional-information table (OMNVOREL_TBL)
//   1  certificate table of the DOS-era program (DKVOREL_TBL)
//   5  certificate table opened without the conversion offer and without messages
//   6  certificate table opened shared and read-only, for a look into another program's batch:
//      an existing table with its index only (never created, indexed or converted), no header
//      file read, no message, and every change refused
//   10 BBD_TBL   11 STATE_TBL   12 EXT_ERN_TBL   13 DICT_TBL   14 ERN_TBL   15 THESAUR_TBL
//   16 RULE_TBL  17 VRLTIME_TBL (opened and closed by the coder-time operations)
// Any other kind builds an object that never opens; every operation on it does nothing.
//
// Results: 0 done or found, -1 not done or not found, 2 a duplicate certificate number on append;
// an operation on an object of a kind it does not serve answers its neutral value.
//
// File names are plain names inside the object's folder ("BATCH01.DBF"); a name that would leave
// the folder is never opened. Existing files are found without regard to letter case.
// Messages and the busy form go through the user-dialog seam (Utilfuns.h, UserDialogs.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/base/FixedText.h"
#include "common/tables/CertRecord.h"
#include "common/tables/DictEntries.h"
#include "common/tables/DosCertRecord.h"
#include "common/tables/clsVorelHeader.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"

namespace plox {

enum VorelFileKind : int {
  kMainFile = 0,
  kDosFile = 1,
  kMainFileQuiet = 5,
  kMainFileReadOnly = 6,
  kBbdFile = 10,
  kStateFile = 11,
  kExtErnFile = 12,
  kDictFile = 13,
  kErnFile = 14,
  kThesaurFile = 15,
  kRuleFile = 16,
  kTimeFile = 17,
};

// Count kinds of TVorelFile::Count.
enum VorelCountKind : unsigned {
  kCountLive = 1,         // rows in CERT_TAG order (not deleted)
  kCountDeleted = 2,      // rows in DEL_TAG order
  kCountAll = 3,          // every row, deleted ones included
  kCountRejects = 4,      // rows in REJ_TAG order
  kCountNotBit11 = 5,     // DOS-era table: live rows whose ATTR_BYTE has bit 11 clear
  kCountNotWritten = 6,   // DOS-era table: live rows whose ATTR_BYTE has bit 8 clear
};

// Moves of TVorelFile::ReadTimeRow.
enum VorelTimeMove : int { kTimeNext = 10, kTimePrior = 11, kTimeFirst = 13, kTimeLast = 14 };

// One coder-time row.
struct TimeRow {
  FixedText<8> coderId;  // CODERID, trimmed of blanks
  FixedText<8> date;     // DATE, its eight characters
  int32_t minutes = 0;   // MINUTES
  int32_t records = 0;   // RECORDS
  char mode = '\0';      // MODE: 'A' added, 'E' edited
  int32_t coderStatus = 0;  // CODERST
};

// "The batch table PATH could not be written to its end: its last changes may be missing." (a
// flush or a close whose writes failed).
std::string TableNotWrittenText(const std::filesystem::path& table);

class TVorelFile {
 public:
  // Messages of the open operations.
  static constexpr std::string_view kSpecialFileMessage =
      "The file you have selected is a special internal-use\nOmniVOREL file. Please re-select.";
  static constexpr std::string_view kNotVorelMessage = "The file you have selected is not a OmniVOREL file.\nPlease re-select.";
  static constexpr std::string_view kCannotOpenMessage =
      "The file you have selected could not be opened.\nIt may be currently in use. Please re-select.";
  static constexpr std::string_view kLockedMessage = "The file you have selected is locked by another user.\nPlease re-select.";
  static constexpr std::string_view kNotDosMessage = "The file you have selected is not a DKVOREL file\nPlease re-select.";
  static constexpr std::string_view kWrongTypeMessage = "File is not of the correct type, please reselect";
  // A certificate table that opens with none of the results above (not a table, damaged, an
  // empty file) is refused with "The file you have selected, NAME, could not be opened (REASON).",
  // REASON being what the engine found, and then "Please re-select." on a line of its own.
  static constexpr std::string_view kNothingToConvertMessage =
      "No additional information file to convert. Data file is ready for use.";
  static constexpr std::string_view kConvertCaption = "Converting DataBase Files...";
  static constexpr std::string_view kConvertBusyText =
      "For files with a large number of records\nthis could take a few minutes.\nPlease Wait...";

  // The opening constructor: builds the object and opens `fileName` in `folder` (a missing
  // certificate or dictionary table is created with its index). The outcome is the open flag.
  TVorelFile(xbase::Code4& code, std::string_view fileName, const std::filesystem::path& folder, int fileKind);
  // Builds the object with its table object and opens nothing. The first one made after a batch's
  // main table was converted reports that there is no additional-information table to convert.
  TVorelFile(xbase::Code4& code, const std::filesystem::path& folder, int fileKind);
  ~TVorelFile();
  TVorelFile(const TVorelFile&) = delete;
  TVorelFile& operator=(const TVorelFile&) = delete;

  // Opens `fileName` in the object's folder, closing what the object had open. Answers 0 opened
  // (also when the index had to be rebuilt); -1 refused (special file names, a missing
  // dictionary table, a wrong layout where a message is shown); -210, -211, 50, 70 or another
  // engine code from the table's open routine. Kind 17 and unknown kinds: nothing, 0.
  int Open(std::string_view fileName);
  // Closes the table of the object's kind (not the coder-time table) and clears the open flag.
  // The close writes what the table still holds (the changed row, its buffers, the index): 0
  // when all of it was written, -1 when a write of this table failed then, or failed earlier
  // without being told (a changed row that could not be stored as the table moved on, and that
  // no flush has reported since); the table is closed all the same. A failed write of another
  // table of the context is no concern of this one.
  [[nodiscard]] int Close();
  // The table-object factory (both constructors run it): switches the context to buffered,
  // exclusive opens and makes the table object of the kind. 0.
  int CreateTable();
  // Frees the table object of the kind (closing its table first) and clears the open flag.
  void DeleteTable();

  // The names of the program's own tables that are never opened as certificate tables (the
  // coder-time tables VRLTIME.DBF and MASTTIME.DBF), in any letter case.
  static bool IsSpecialTableName(std::string_view fileName);

  // What the last open of a certificate table (kinds 0 and 5) found that a program stopped while
  // writing it had left, and what it repaired, in the words the open showed (kind 0; kind 5 shows
  // nothing, and only traces it); empty when it found nothing:
  //   "The batch NAME was interrupted: the program that was writing it stopped before it had
  //   finished." (or, for an index that opened damaged without that mark, "The index of the batch
  //   NAME did not match its rows: a program stopped while writing the batch, or another program
  //   changed it.", or "A program stopped while writing the batch NAME."), then on a line of its
  //   own "Repaired: " and what was ("its index was built again", "the memo file of the stopped
  //   pack was put in place", "N files that the stopped program was writing were removed", joined
  //   by "; ") and ".", when anything was; "Its memo file is older than its table (the memo file
  //   of a stopped pack is gone): the texts of its memo fields may be wrong." when so; and
  //   "Every certificate is as it was before or after the change under way; Process > All Records
  //   codes them all again."
  const std::string& RepairReport() const { return repairReport_; }
  // The certificates (kind 0) that the certificate-number order cannot reach because a
  // certificate before them holds their number, as the open found them: (number, row) in number
  // order. The open says so when there are any: "The batch NAME holds N certificates whose
  // numbers other certificates of the batch have too: they cannot be reached by number, and
  // processing passes them by: NUMBER in row R, NUMBER in row R." (a blank number: "no number in
  // row R"; one certificate: "holds 1 certificate whose number another certificate of the batch
  // has too: it cannot be reached by number, and processing passes it by: ..."); past 20 of them,
  // the first 20 and ", and M more".
  const std::vector<std::pair<std::string, long>>& UnreachableRows() const { return unreachable_; }

  // ---- state ----
  bool IsOpen() const { return open_; }
  int FileKind() const { return kind_; }
  xbase::Code4& Code() { return code_; }
  const std::filesystem::path& Folder() const { return folder_; }
  // The table opened: folder joined with the file name.
  const std::filesystem::path& TablePath() const { return tablePath_; }
  const std::string& FileName() const { return fileName_; }
  // The batch header (kinds 0, 1 and 5): its file name without folder, its record, whether the
  // last open read a complete header, and the header object (null until a certificate table
  // opened).
  const std::string& HeaderFileName() const { return headerFileName_; }
  std::filesystem::path HeaderPath() const;
  HeaderRecord& Header() { return header_; }
  const HeaderRecord& Header() const { return header_; }
  bool HeaderComplete() const { return headerComplete_; }
  TVorelHeader* HeaderFile() { return headerFile_.get(); }

  // The table objects; null unless the kind selected them.
  OMNVOREL_TBL* MainTable() { return main_.get(); }
  DKVOREL_TBL* DosTable() { return dos_.get(); }
  BBD_TBL* BbdTable() { return bbd_.get(); }
  STATE_TBL* StateTable() { return state_.get(); }
  EXT_ERN_TBL* ExtErnTable() { return extErn_.get(); }
  DICT_TBL* DictionaryTable() { return dict_.get(); }
  ERN_TBL* ErnTable() { return ern_.get(); }
  THESAUR_TBL* ThesaurTable() { return thesaur_.get(); }
  RULE_TBL* RuleTable() { return rule_.get(); }
  VRLTIME_TBL* TimeTable() { return time_.get(); }
  // The engine's handle of the kind's table; null when none is open.
  xbase::Data4* Data() const;

  // ---- record transfers of the certificate table (kinds 0 and 5) ----
  void ReadRecord(CertRecord& record, CertColumns columns = CertColumns::kAll);
  // 0, or -1 when the row could not be filled.
  int WriteRecord(const CertRecord& record);
  // DOS-era table (kind 1).
  void ReadDosRecord(DosCertRecord& record);

  // ---- navigation and editing ----
  int Seek(CertRecord& record, std::string_view certNumber);   // 0 found and read; -1
  int SeekNext(CertRecord& record, std::string_view key);      // the engine's seek result; -1
  // Seek's test alone: whether a row of `certNumber` is there, read into no record. The table
  // stands on that row, or where it stood before when there is none.
  bool Holds(std::string_view certNumber);
  // The first live row whose number lies above `certNumber` in CERT_TAG order, read into the
  // record: 0, or -1 when there is none (a walk that changed the numbers of the rows behind it
  // goes on from there).
  int SeekAbove(CertRecord& record, std::string_view certNumber);
  int First(CertRecord& record, CertColumns columns = CertColumns::kAll);  // 0
  int Last(CertRecord& record);                                // 0
  int Next(CertRecord& record, CertColumns columns = CertColumns::kAll);   // 0 moved; -1
  // Next's move and answer, with only the certificate number read into the record (the other
  // fields keep what they held): for walks that look at the numbers alone.
  int NextNumber(CertRecord& record);
  int Prior(CertRecord& record);                               // 0 moved; -1
  int Append(const CertRecord& record);                        // 0; 2 duplicate; -1
  [[nodiscard]] int Update(const CertRecord& record, std::string_view certNumber);  // 0 rewritten; -1
  // Update of a row read into `before` and changed into `after`: only the columns whose fields
  // changed are written (WriteChangedColumns), so that a walk that changes a few fields of each
  // row neither converts nor compares the others again. 0 rewritten; -1 no such row or not
  // written.
  [[nodiscard]] int UpdateChanged(const CertRecord& before, const CertRecord& after, std::string_view certNumber);
  // Gives the row of `certNumber` the flags `flags` (ATTR_BYTE) and changes nothing else of it:
  // the marks of a walk that reads a row and changes none of its texts. Seeks as Update does.
  // 0 changed; -1 no such row or not written.
  [[nodiscard]] int UpdateFlags(std::string_view certNumber, int32_t flags);
  int Delete(std::string_view certNumber);                     // 0 marked deleted; -1
  // Gives the row of `certNumber` the number `newNumber` and changes no other field (memo texts
  // longer than a record's buffers stay whole). 0 changed; -1 no such row or not written.
  int Renumber(std::string_view certNumber, std::string_view newNumber);
  long Count(unsigned countKind);
  long Position();
  bool SelectTag(int tagNumber);  // 1 CERT_TAG, 2 DEL_TAG, 3 REJ_TAG, other: physical order
  int Pack();
  // Writes the changed row and the buffers to the files: 0, or -1 when a write failed now, or a
  // changed row of this table could not be stored as it moved on since the last flush (told
  // once: the next flush that writes everything answers 0).
  [[nodiscard]] int Flush();
  // Closes the certificate table and deletes its own files: the .DBF that was opened and, beside
  // it under the same name, the .CDX and the .FPT (found in any letter case), each when it
  // exists. Nothing else in the folder is touched. False when no table was open or a file could
  // not be deleted.
  bool CloseAndDeleteFiles();
  // Whether the certificate table (kinds 0, 1 and 5) stands on a row of its selected order: false
  // on a table without rows, and after a move into an order that holds none.
  bool IsOnRow() const;
  int FirstDosRecord(DosCertRecord& record);
  int LastDosRecord(DosCertRecord& record);
  int NextDosRecord(DosCertRecord& record);

  // ---- dictionary look-ups: 0 found (entry filled), -1 not found (entry untouched) ----
  int LookupKeyText(BbdEntry& entry, std::string_view keyText);       // kind 10
  int LookupDictionary(DictEntry& entry, std::string_view keyText);   // kinds 13, 15
  int LookupRule(RuleEntry& entry, std::string_view keyText);         // kind 16
  int LookupErn(ErnEntry& entry, uint32_t number);                    // kind 14
  int LookupExtErn(ExtErnEntry& entry, uint32_t number);              // kind 12
  // The key with blanks appended up to `width`; a key as long or longer is returned unchanged.
  static std::string PadKey(std::string_view key, size_t width);

  // ---- coder-time table (kind 17) ----
  int OpenTimeFile(std::string_view name);                    // 0; -1 missing or wrong layout
  int CreateTimeFile(const std::filesystem::path& path);      // 0; -1 exists or wrong layout
  int ReadTimeRow(int move, TimeRow& row);                    // 0 row read; -1 no row
  int AppendTimeRow(std::string_view coderId, std::string_view date, int32_t coderStatus, char mode,
                    int32_t records, int32_t minutes);        // 0 appended and flushed; -1
  void CloseTimeFile();

  // ---- process-wide ----
  // Where the header of a certificate table finds its state table (the program's table folder;
  // look-ups off in the coding front end).
  static void SetHeaderStateLookup(HeaderStateLookup lookup);
  static const HeaderStateLookup& GetHeaderStateLookup();
  // Set after a batch's main table was converted from the older layout; the next non-opening
  // constructor reads and clears it.
  static bool AdditionalInfoCheckPending();

 private:
  // The certificate table of the kind (main table for kinds 0 and 5, DOS-era table for kind 1).
  struct CertTable {
    xbase::Data4* d = nullptr;
    xbase::Tag4* cert = nullptr;
    xbase::Tag4* del = nullptr;
    xbase::Tag4* rej = nullptr;
  };
  CertTable Cert() const;

  void StartCommon();
  void MakeNames(std::string_view fileName, bool withHeader);
  void OpenInConstructor();
  int OpenCertificate(bool fromConstructor);
  int OpenReadOnly();
  int OpenDos(bool fromConstructor);
  int OpenOther(bool fromConstructor);
  int OpenKindTable(const std::string& path);
  int OfferConversion();
  void FinishCertificateOpen(xbase::Tag4* certTag);
  int CloseKindTable();
  // A changed row of this table could not be stored as the table moved on since the last flush
  // or close asked (the move only answered that it could not move); asking clears it.
  bool RowLost();
  // Update's seek and place-keeping around `write`, which writes the row found.
  template <class Write>
  int Rewrite(std::string_view newNumber, std::string_view certNumber, Write write);
  void ClearErrorCode();
  bool IsSpecialFileName() const;

  // The ordinal of one row in one order, as this object last found it. It stays true while the
  // table does not change, and every change of a certificate table goes through this object
  // (the table is opened exclusively): a change forgets it, except a rewrite that keeps the row's
  // certificate number and so its place in the number order. Position() walks from it to a row
  // nearby instead of from the top of the table.
  struct KnownPosition {
    bool valid = false;
    xbase::Tag4* tag = nullptr;
    long row = 0;
    long ordinal = 0;
  };
  void ForgetPosition() { known_.valid = false; }
  void KnowPosition(xbase::Data4* d, long ordinal);
  KnownPosition known_;

  xbase::Code4& code_;
  std::unique_ptr<OMNVOREL_TBL> main_;
  std::unique_ptr<DKVOREL_TBL> dos_;
  std::unique_ptr<BBD_TBL> bbd_;
  std::unique_ptr<STATE_TBL> state_;
  std::unique_ptr<EXT_ERN_TBL> extErn_;
  std::unique_ptr<DICT_TBL> dict_;
  std::unique_ptr<ERN_TBL> ern_;
  std::unique_ptr<THESAUR_TBL> thesaur_;
  std::unique_ptr<RULE_TBL> rule_;
  std::unique_ptr<VRLTIME_TBL> time_;
  std::string headerFileName_;
  HeaderRecord header_;
  std::unique_ptr<TVorelHeader> headerFile_;
  bool headerComplete_ = false;
  bool open_ = false;
  std::filesystem::path tablePath_;
  std::string fileName_;
  std::string repairReport_;
  std::vector<std::pair<std::string, long>> unreachable_;
  bool plainName_ = false;
  int kind_ = 0;
  std::filesystem::path folder_;
};

// Converts the closed certificate table `fileName` of the older layout in `folder` into the
// current 39-field layout: the rows (deleted marks included) are copied by column name into a new
// table under a temporary name in the same folder, which gets its index and then takes the
// original's place; the original's files are kept under a backup name until the new ones stand.
// After that, the batch's other files named in the conversion question (the table's own name with
// any kind but .DBF, .CDX, .FPT and .HDR) are deleted. False, with the original as it was, when
// anything fails; `why` (when given) then says what.
bool ConvertOlderCertificateTable(xbase::Code4& code, const std::filesystem::path& folder, std::string_view fileName,
                                  std::string* why = nullptr);

}  // namespace plox
