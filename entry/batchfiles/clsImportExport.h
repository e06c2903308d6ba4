// The import and export object of the data-entry program: one command creates it, runs one
// operation and frees it. On construction it reads the state table States03.txt, through which
// the import turns the two-letter state code of a state input file into the numeric code of the
// batch header.
//
// The import (ImportE10File) loads a state input file (.E10, E10Layout.h) into a new batch of the
// data folder: each accepted line becomes a certificate record (ConvertImportRecord) appended to
// the batch's main table, or after the separator line to its additional-information table. Every
// problem found is a line of the import error listing VRLLOAD.RPT, never a message box; a bad
// field is replaced by its unknown or blank value and the certificate is still stored.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/CertRecord.h"
#include "common/tables/clsStateList.h"
#include "entry/batchfiles/E10Layout.h"

namespace plox {

class AtomicFile;
class TVorelFile;

// The import error listing while a run writes it: "Certificate %s: " and a message, one line per
// problem, each counted as an error.
class TImportListing {
 public:
  static constexpr std::string_view kTitle = "OmniVOREL Import Error Listing";
  // The title centred in 80 columns and the empty line after it.
  static std::string Heading();

  void Add(std::string_view certificate, std::string_view message);
  int Errors() const { return errors_; }
  // The problem lines added while no sink was set (CR LF after each), without the heading. With a
  // sink the lines go there only: a run's listing is never held in memory.
  const std::string& Lines() const { return lines_; }
  // Called with each finished line (its CR LF included) as it is added.
  std::function<void(const std::string&)> sink;

 private:
  std::string lines_;
  int errors_ = 0;
};

// What the writers of the .10N and QIN files need from the program above this library. The
// command that runs a writer sets it (Generate VOREL200 File, the QC sample command). Unset
// parts: no dictionary is opened, no place text has a category, the header dialog counts as
// cancelled and the external coder does not run.
struct TExportServices {
  // Opens the coding engine's dictionary tables, which the place-of-injury classification reads.
  std::function<void()> openDictionaryTables;
  // The category letter of a place text ('A' HOME to 'Q' UNSPECIFIED), or -1 for none.
  std::function<int(std::string_view)> placeOfInjuryCategory;
  // The header information dialog over the open batch in edit mode; false when cancelled.
  std::function<bool()> editHeaderInformation;
  // The Externals setting is on: the external coder runs over the finished .10N file.
  std::function<bool()> externalsActive;
  // The folder of the external coder (the QDWPath setting).
  std::string qdwFolder;
  // Process Multiple and the command line: the .10N writer asks nothing, shows neither the
  // header message nor its completion message, and ends silently on an incomplete header.
  bool quiet = false;
};

// What the run hands to the conversion of one accepted line.
struct ImportLine {
  std::string line;  // cleaned, upper case, padded with blanks to 1279 characters
  E10LineKind kind = E10LineKind::Layout2003;
  std::string deathDate;    // MMDDYYYY: month and day of death, the data year
  std::string injuryDate;   // positions 846-853 of the line before padding (shorter or empty)
  std::string surgeryDate;  // positions 1222-1229 of the line before padding
};

class TImportExport {
 public:
  // Messages of the import.
  static constexpr std::string_view kNoFileSelected = "No File Selected.";
  static constexpr std::string_view kBatchExists = "%s already exists!";
  static constexpr std::string_view kInputInDataFolder =
      "The .E10 import file - %s - already exists in the data directory!";
  static constexpr std::string_view kBadLength =
      "OmniVOREL import(input) file is not of proper length. Please check specifications.";
  static constexpr std::string_view kOlderInput =
      "OmniVOREL will not import from an older (<2003.01) input file specification. Use the 2003 formats and try "
      "again.";
  static constexpr std::string_view kDemographicOnly = "OmniVOREL will now import just the DEMOGRAPHIC data.";
  static constexpr std::string_view kBadDataYear = "Invalid Data Year. Please check specifications.";
  static constexpr std::string_view kBadStateCode = "Cannot determine State Code. Please check specifications.";
  static constexpr std::string_view kBadCoderStatus = "Warning: Coder Status was invalid. Changed to '0'.";
  static constexpr std::string_view kBadLot = "Warning: Lot Number was invalid. Changed to '0001'.";
  static constexpr std::string_view kBadSection = "Warning: Section Number was invalid. Changed to '0'.";
  static constexpr std::string_view kBadShipment = "Warning: Shipment Number was invalid. Changed to '001'.";
  static constexpr std::string_view kBadBatchName =
      "The batch name %s is not valid. A batch name is exactly 7 letters or digits.";
  static constexpr std::string_view kListingName = "VRLLOAD.RPT";
  static constexpr std::string_view kListingCopyKind = ".IEL";

  // Loads the state table from `tableFolder` (the TablePath setting as handed to the main window;
  // empty or blanks: the program's own folder). A missing table shows its message and leaves the
  // lists empty; the object is still usable.
  explicit TImportExport(const std::string& tableFolder);
  ~TImportExport();
  TImportExport(const TImportExport&) = delete;
  TImportExport& operator=(const TImportExport&) = delete;

  // ---- the state table ----
  const TStateList& States() const { return states_; }
  const std::vector<std::string>& StateLines() const { return states_.Lines(); }
  const std::vector<std::string>& StateNames() const { return states_.StateNames(); }
  const std::vector<std::string>& AlphaCodes() const { return states_.AlphaCodes(); }
  const std::vector<std::string>& OldCodes() const { return states_.OldCodes(); }
  const std::vector<std::string>& FipsCodes() const { return states_.FipsCodes(); }

  // ---- tests of one line ----
  // 1 when positions 33-41 hold "0000 9999" and the rest of the line from 42, without blanks at
  // both ends, is "1"; else 0.
  static int IsBlankRecord(std::string_view line);
  // The date check of MMDDYYYY texts: 0 valid (unknown parts accepted), 1 day not valid for the
  // month, 2 month not 1-12 or 99, 3 year before 1900, 4 later than today, 5 later than the
  // comparison date.
  int CheckImportDate(std::string_view date, std::string_view comparison) const;
  static int CheckImportDate(std::string_view date, std::string_view comparison, std::string_view todayMMDDYYYY);
  // Cuts the path at the first '.' after its last '\', ':' or '/'; unchanged without a '.'.
  static void StripExtension(std::string& path);

  // ---- the import ----
  // Fills `record` (cleared, CERT_NMB already set) from one accepted line, writing a listing line
  // for every check that fails.
  void ConvertImportRecord(const ImportLine& in, CertRecord& record, TImportListing& listing) const;
  // The date-of-death text MMDDYYYY of a padded line: month and day of death and the data year.
  // An older-layout line takes its own month (35-36) and day (37-38), each 99 when it is not a
  // number in its range.
  static std::string DeathDateText(std::string_view paddedLine, E10LineKind kind);
  // The conversion's input from a cleaned line (not yet upper case or padded).
  static ImportLine PrepareImportLine(std::string_view cleaned);

  // Loads the state input file `inputPath` into the batch `batchTablePath` (data folder, NAME,
  // ".DBF"). The two record files are the batch's, both of the data folder. Answers 0 nothing
  // imported, 1 imported without listing lines, 2 imported with listing lines.
  //
  // A load stopped before the input's end keeps what it loaded and gets one listing line that
  // says after which line it stopped and how many certificates it kept: after Esc the run ends
  // as the Part's Cancel does ("Import Complete, ..."); stopped by the program's end it ends the
  // same way but says "The import was stopped by the end of the session after N certificates;
  // ..." and logs "File|Import -- stopped by the end of the session after N certificates". A
  // table that could not be written to its end is listed and makes the run say that the import
  // did not complete, never "Import Complete".
  //
  // A main table that cannot be made stops the run before the load: it says that the import
  // failed, naming the table and the cause, removes what it made of the batch and answers 0. The
  // additional-information table is made with the main table, once: one that cannot be made
  // keeps the certificates after the separator out of the batch, and the run says that the
  // import did not complete.
  int ImportE10File(TVorelFile& mainFile, const std::string& batchTablePath, TVorelFile& aiFile,
                    const std::string& inputPath);
  // Whether the last import wrote its error listing VRLLOAD.RPT: only then is it announced and
  // shown.
  bool ListingWritten() const { return listingWritten_; }

  // ---- the export file (.EEX) ----
  static constexpr std::string_view kExportTitle = "Exporting file %s (ESC to Exit)";
  static constexpr std::string_view kExportComplete = "Export Complete";
  static constexpr std::string_view kExportLogText = "File|Export ";
  // One line of the export file: the 1279 characters of the 2003 layout and a terminating NUL.
  using ExportLine = std::array<char, e10::kLineLength + 1>;

  // Writes the open batch as its export file beside `mainTablePath` (the kind replaced by .EEX):
  // one line per live certificate of `mainFile` in certificate-number order, then, when `aiFile`
  // is open and holds live rows, the separator line and a line per additional-information row.
  // Each row written gets flag bit 7 and is rewritten from the working record. The file is
  // written under a temporary name and replaces an earlier one (of any letter case) only when it
  // is complete; a run cancelled by Esc puts the lines written so far in place. "Export
  // Complete" and the log line "File|Export " + path follow a file that stands. A run stopped by
  // the program's end, or failed (a write, a rename, a row that cannot be marked), keeps the
  // earlier file and gives back every exported mark it set; it says so, with how far it got or
  // the file and the reason, and logs "File|Export -- stopped by the end of the session after N
  // certificates" or "File|Export -- failed: ...". A file that cannot be created ends the run
  // silently. True when the export file stands.
  bool ExportFile(TVorelFile& mainFile, const std::string& mainTablePath, TVorelFile& aiFile);
  // Fills `line` with the export line of `record`, the identification from the header copy.
  void FormatExportRecord(ExportLine& line, const CertRecord& record) const;
  // The same as a text of 1279 characters.
  std::string ExportRecord(const CertRecord& record) const;

  // ---- the VOREL200 input file (.10N) ----
  static constexpr size_t kVorel100Length = 504;
  static constexpr size_t kIdentificationLength = 29;
  static constexpr size_t kQinLength = 261;
  static constexpr std::string_view kHeaderIncomplete = "Header information incomplete.\nPlease specify header information.";
  static constexpr std::string_view kHeaderNotSpecified = "Header information not specified. Report cannot be generated.";
  static constexpr std::string_view kVorel200Exists = "VOREL 200 File Exists! Overwrite it?";
  static constexpr std::string_view kVorel200NotCreated = "Error opening output file. .10N file not produced.";
  static constexpr std::string_view kVorel200NotWritten = "Error writing output file. .10N file not produced.";
  static constexpr std::string_view kVorel200Complete = ".10N File Complete";
  static constexpr std::string_view kVorel200Title = "Creating VOREL200 Input File. (ESC to Exit)";
  static constexpr std::string_view kQdwProgram = "QDWWIN.EXE";
  static constexpr std::string_view kQdwNotFound = "QDW Program not found!";
  static constexpr std::string_view kQdwNotRun = "Error while running QDW.";
  static constexpr std::string_view kQdwRenameFailed = "Renaming of QDW output failed.";
  static constexpr std::string_view kQdwNoOutput = "No QDW .10N_ file created.";
  static constexpr std::string_view kQuilExists = "QUIL input file already exists! Overwrite it?";
  static constexpr std::string_view kQuilNotCreated = "Error opening output file. .QIN file not produced.";
  static constexpr std::string_view kQuilNotWritten = "Error writing output file. .QIN file not produced.";
  static constexpr std::string_view kQuilComplete = ".QIN file generation complete.";
  static constexpr std::string_view kQuilTitle = "Creating QUIL Input File. (ESC to Exit)";

  // Writes the batch's .10N file beside `mainTablePath`: one VOREL100 record per live
  // certificate of `mainFile` in certificate-number order, from its additional-information row
  // when `aiFile` holds one; sets flag bit 8 in each row written, rewrites the batch's .HDR and,
  // with Externals on, runs the external coder over the file (RunQdwExport). The file is written
  // under a temporary name and takes its name when complete. A run the operator stops (Esc, the
  // gauge's Cancel) puts the records written so far in place, with flag bit 8 on their rows, and
  // says ".10N File Complete" as after a whole run. A run stopped by the program's end
  // (ProgramEnd.h) keeps the earlier file (or leaves none) and says how far it got
  // (Vorel200StoppedByEndText), with the log line of Generate VOREL200 File
  // (kVorel200Action) in the batch's action log; a program that is ending when the run
  // would begin starts no file and says so alike. A write or a row update that fails ends the run
  // with the reason and keeps the earlier file. True when the .10N file stands complete (and,
  // with Externals on, the coder's output took its place); false when the run ended without one
  // or with a stopped one.
  [[nodiscard]] bool CreateVorel200InputFile(TVorelFile& mainFile, TVorelFile& aiFile, const std::string& mainTablePath);
  // The menu path of Generate VOREL200 File, the head of its line in the action log.
  static constexpr std::string_view kVorel200Action = "Process|Generate_VOREL200_File";
  // "The VOREL200 input file was stopped by the end of the session after " + `howFar` ("W of T
  // certificates") + "; " followed by "the earlier NAME.10N stays as it was." when `earlier`
  // names the file that stays, else "NAME.10N was not written." (NAME.10N the name of
  // `vorel200Path`).
  static std::string Vorel200StoppedByEndText(std::string_view howFar, const std::filesystem::path& vorel200Path,
                                              const std::optional<std::filesystem::path>& earlier);
  // The injury time as four characters of the 24-hour clock: unit "A" and hour "12" give "00"
  // and the minutes; unit "P" and an hour other than "12" the hour plus 12 and the minutes; every
  // other case the hour and minutes as they stand. Never more than four characters.
  static std::string ToMilitaryTime(std::string_view time, std::string_view unit);
  // The 504 characters of one certificate's VOREL100 record (no line end); `placeCode` goes to
  // position 461.
  static std::string Vorel100Record(const CertRecord& record, const HeaderRecord& header, char placeCode);
  // The same into `out`, 504 characters (the writer builds every record in one buffer).
  static void BuildVorel100Record(const CertRecord& record, const HeaderRecord& header, char placeCode, char* out);
  // Positions 0-28 of the .10N and QIN records: data year, alpha state code, certificate number,
  // coder status, lot, section, shipment, "00000000".
  static std::string IdentificationPart(const CertRecord& record, const HeaderRecord& header);
  // The place-of-injury code of position 461: blank for a place text that is empty (without its
  // control characters) or starts with a blank or control character, else I_PLAC_CD when it is
  // above the blank, else the category letter of the text (blank for none).
  static char PlaceOfInjuryCode(const CertRecord& record, const std::function<int(std::string_view)>& category);
  // The header is complete when shipment, lot, data year and numeric state code each begin with
  // a character above the blank.
  static bool HeaderComplete(const HeaderRecord& header);

  // The external coder QDWWIN.EXE of the QDWPath folder over the .10N file `vorel200Path`: started
  // with the batch's path without its kind as its one argument and waited for; an old .10S is
  // deleted, and the coder's .10N_ takes the .10N's place, which becomes the .10S. True when the
  // swap was made.
  bool RunQdwExport(const std::string& vorel200Path);

  // The identification-only QIN file of a QC sample beside `mainTablePath`: one 261-character
  // record per live certificate of `mainFile`, the identification part followed by blanks.
  // `quiet` ends the run silently on an incomplete header. True when the file stands complete.
  bool CreateQuilInputFile(TVorelFile& mainFile, const std::string& mainTablePath, bool quiet);

  void SetExportServices(TExportServices services) { services_ = std::move(services); }
  const TExportServices& ExportServices() const { return services_; }

  // ---- what the program hands in ----
  // The program-wide working certificate record and header copy (the object's own when not set).
  void SetWorkingRecords(CertRecord* record, HeaderRecord* header);
  CertRecord& WorkingRecord() { return *record_; }
  HeaderRecord& HeaderCopy() { return *header_; }
  // The batch's action log ("File|Import ..." lines).
  void SetActionLog(std::function<void(const std::string&)> log) { actionLog_ = std::move(log); }
  // Today as MMDDYYYY (tests fix it); the system clock's local date when not set.
  void SetToday(std::function<std::string()> today) { today_ = std::move(today); }
  std::string Today() const;

 private:
  // The steps of one import run, in their order; each of the first two ends the run when it
  // answers false.
  struct ImportRun;
  int RunImport(ImportRun& run);
  // The batch name, an existing batch of that name, another file of the input's name.
  bool CheckNames(ImportRun& run) const;
  // The first line's length and the batch header built from it.
  bool ReadHeaderLine(ImportRun& run);
  // The expected count, the leftovers of the batch name removed, the tables made, the progress
  // form shown and the listing begun. False when the main table could not be made.
  bool PrepareBatch(ImportRun& run);
  // The end of a run whose main table could not be made: what it made goes, and it says so.
  int FailRun(ImportRun& run);
  // Every line from the first, until the end of the input or Cancel.
  void LoadLines(ImportRun& run);
  void LoadCertificate(ImportRun& run, const std::string& cleaned, const std::string& readingNote,
                       TVorelFile& target);
  // The header file, the copy of the input, the listing and its copy, the message and the log.
  int FinishRun(ImportRun& run);

  // The header check of the two writers, with the dialog loop unless quiet. True when the
  // header is complete and, copied into the main file, its .HDR was rewritten; a .HDR that could
  // not be written is reported and ends the run.
  bool SettleHeader(TVorelFile& mainFile, const std::filesystem::path& mainTablePath, bool quiet);
  // The overwrite question of an existing file (in any letter case); false: the run ends with
  // nothing written.
  static bool MayReplace(const std::filesystem::path& path, std::string_view question, bool ask);
  // Completes the file under its name; the old file of that name is replaced only then.
  static bool CommitReplacing(AtomicFile& out);

  TStateList states_;
  CertRecord ownRecord_;
  HeaderRecord ownHeader_;
  CertRecord* record_ = &ownRecord_;
  HeaderRecord* header_ = &ownHeader_;
  std::function<void(const std::string&)> actionLog_;
  bool listingWritten_ = false;
  std::function<std::string()> today_;
  mutable std::time_t todayAt_ = -1;  // the second todayText_ is the date of
  mutable std::string todayText_;
  TExportServices services_;
};

}  // namespace plox
