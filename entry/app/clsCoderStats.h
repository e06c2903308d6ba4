// Coder statistics: the coder-time table VRLTIME.DBF of the data folder, one row per work period
// of a coder at the certificate form (coder ID, the day it ended "MM/DD/YY", whole minutes,
// certificates saved, mode 'A' adding or 'E' editing, the batch header's coder status); the
// report VRLTIME.RPT of the current coder over a range of dates; and the export of the rows of a
// range, of every coder, to a new VRLTIME.DBF on a removable drive for the central office.
//
// A TCoderStats has its own xBase context and a record file of kind 17 on the data folder; the
// controller creates one per operation. The range comes from the range dialog (ToolDialogs.h),
// the drive from the backup dialog's drive-choice mode (SharedDialogs.h), the drives' folders
// from the removable-drive list (removable_drives.h); messages go through the user-dialog seam.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/base/LocalClock.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"

namespace plox {

inline constexpr const char* kCoderTimeTableName = "VRLTIME.DBF";
inline constexpr const char* kCoderTimeIndexName = "VRLTIME.CDX";
inline constexpr const char* kCoderReportName = "VRLTIME.RPT";
inline constexpr const char* kCoderStatsWriteError = "Error Writing Coder Statistics";
inline constexpr const char* kViewCoderStatsCancelled = "View Coder Statistics cancelled.";
inline constexpr const char* kExportCancelled = "Export Coder Statistics cancelled.";
inline constexpr const char* kFloppyCaption = "Write to which floppy drive?";
inline constexpr const char* kNoDiskMessage = "Disk not in drive. Please insert and try again.";
inline constexpr const char* kExportingCaption = "Exporting database records...";
inline constexpr const char* kExportingText = "Exporting.\nPlease Wait...";
inline constexpr const char* kExportCreateFailed = "Unable to create new database file. Disk either write-protected or damaged.";
inline constexpr const char* kExportDone = "Exported Coder Statistics successfully.";
// An export refused before it writes anything: an earlier export to the drive is unfinished.
inline constexpr const char* kExportRefusedPrefix = "The coder statistics cannot be exported: ";

// "The DataBase File:" + path + " is missing." and " could not be opened. File possibly damaged."
std::string CoderTableMissingMessage(const std::filesystem::path& table);
std::string CoderTableDamagedMessage(const std::filesystem::path& table);

// Whole minutes of a work period that began at `start` seconds after midnight and ends at `now`:
// across midnight when `now` is the smaller; at least 1.
int32_t WorkPeriodMinutes(int32_t start, int32_t now);

// The report of VRLTIME.RPT from the table's rows in DATE_TAG order (line ends "\n"): a page per
// coder status 0 to 9 that has rows of `userId` whose day lies within the range of the two
// "MM/DD/YYYY" texts (both ends counted). A page has a line for every date of such rows, in
// calendar order, in each of its three sections (entry, editing, combined) where that date has
// minutes, and the section's period line.
std::string CoderStatsReportText(const std::vector<TimeRow>& rows, const std::string& userId,
                                 const std::string& beginDate, const std::string& endDate);

class TCoderStats {
 public:
  // `dataPath` is the data folder, `userId` the current coder, `coderStatus` the open batch's
  // coder status digit (0 without one).
  TCoderStats(std::filesystem::path dataPath, std::string userId, int coderStatus, LocalClock clock);
  ~TCoderStats();
  TCoderStats(const TCoderStats&) = delete;
  TCoderStats& operator=(const TCoderStats&) = delete;

  // One row for a work period that began at `start` seconds after midnight, with `certificates`
  // saved in `mode` ('A' or 'E'); the table is made when it is missing. 1, or -1 when the table
  // could not be opened or made (the message is shown). A row that cannot be appended shows
  // "Error Writing Coder Statistics"; the period is lost.
  int RecordCoderSession(int32_t start, int32_t certificates, char mode);
  // VRLTIME.RPT beside the table for the current coder over a range asked for. 1 written; -1 no
  // table; -2 the table could not be opened; -3 the range was cancelled; -4 the report could not
  // be written (the message is shown).
  int WriteCoderStatsReport();
  // The rows of a range asked for, of every coder, into a new VRLTIME.DBF in the root folder of a
  // chosen removable drive. The new table is made under a temporary name and replaces the
  // drive's table only when complete; the data folder is never the target. 1 exported, 0 not
  // (the message of why is shown).
  int ExportCoderStats();
  // The range dialog, captioned for the export (purpose 1) or the check (any other); on OK keeps
  // both date texts and answers true.
  bool AskDateRange(int purpose);
  // The backup dialog in its drive-choice mode: the character code of the chosen drive's letter,
  // or mrCancel.
  int ChooseFloppyDrive();

  const std::string& BeginDate() const { return beginDate_; }
  const std::string& EndDate() const { return endDate_; }
  std::filesystem::path TablePath() const { return dataPath_ / kCoderTimeTableName; }

 private:
  // Opens the data folder's table; -1 missing, -2 not opened.
  int OpenTable();
  bool ExportRows(const std::filesystem::path& staging);

  xbase::Code4 code_;
  TVorelFile file_;
  std::filesystem::path dataPath_;
  std::string userId_;
  int coderStatus_ = 0;
  LocalClock clock_;
  std::string beginDate_;
  std::string endDate_;
};

}  // namespace plox
