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

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/CertRecord.h"
#include "common/tables/clsStateList.h"
#include "entry/batchfiles/E10Layout.h"

namespace plox {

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
  int ImportE10File(TVorelFile& mainFile, const std::string& batchTablePath, TVorelFile& aiFile,
                    const std::string& inputPath);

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
  // The expected count, the leftovers of the batch name removed, the tables opened, the progress
  // form shown and the listing begun.
  void PrepareBatch(ImportRun& run);
  // Every line from the first, until the end of the input or Cancel.
  void LoadLines(ImportRun& run);
  void LoadCertificate(ImportRun& run, const std::string& cleaned, TVorelFile& target);
  // The header file, the copy of the input, the listing and its copy, the message and the log.
  int FinishRun(ImportRun& run);

  TStateList states_;
  CertRecord ownRecord_;
  HeaderRecord ownHeader_;
  CertRecord* record_ = &ownRecord_;
  HeaderRecord* header_ = &ownHeader_;
  std::function<void(const std::string&)> actionLog_;
  std::function<std::string()> today_;
};

}  // namespace plox
