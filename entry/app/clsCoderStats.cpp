/*
 * Records the time coders spend on certificates in a table in the data folder, and makes a report
 * and an export from it. A finished session appends one row; the report gathers one user's rows by
 * status and day; the export copies the rows of all users in the period to a removable drive. The
 * operations share one record file, opened by OpenTable and closed by a guard on every way out.
 * AskDateRange must have succeeded before rows are filtered, since it sets the period both readers
 * use.
 */
#include "entry/app/clsCoderStats.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/file_renames.h"
#include "common/platform/paths.h"
#include "common/platform/removable_drives.h"
#include "entry/app/BatchNames.h"
#include "entry/app/ToolDialogs.h"
#include "entry/app/clsCoderStatsDlgRules.h"
#include "entry/literal/place_interval.h"

namespace plox {

namespace fs = std::filesystem;

namespace {

// The first snprintf only measures; the second fills the string, the extra byte being for the
// terminating null. Arguments go through C varargs, so strings must be passed as c_str().
template <typename... Args>
std::string Format(const char* format, Args... args) {
  const int n = std::snprintf(nullptr, 0, format, args...);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::snprintf(text.data(), text.size() + 1, format, args...);
  return text;
}

// One date of a page: the minutes and certificates of its adding and of its editing.
struct DateLine {
  std::string date;
  long addMinutes = 0;
  long addCertificates = 0;
  long editMinutes = 0;
  long editCertificates = 0;
};

// The member pointers choose which pair of sums a section prints, so one routine serves adding and
// editing. With `combined` set both pairs are added up and the pointers are never used, so they
// may be null.
void WriteSection(std::string& out, const char* title, const std::map<int32_t, DateLine>& lines,
                  long DateLine::*minutes, long DateLine::*certificates, bool combined) {
  out += title;
  out += "   DATE          TIME      # CERTS       CERTS/HR\n\n";
  long totalMinutes = 0;
  long totalCertificates = 0;
  for (const auto& [day, line] : lines) {
    const long m = combined ? line.addMinutes + line.editMinutes : line.*minutes;
    const long c = combined ? line.addCertificates + line.editCertificates : line.*certificates;
    totalMinutes += m;
    totalCertificates += c;
    // A day without minutes has no rate and would divide by zero, so it gets no line, though its
    // certificates are already in the period total.
    if (m <= 0) continue;
    // 45 certificates in 90 minutes print as 1:30, 45 and 45 * 60 / 90 = 30.00 an hour.
    out += Format("   %s    %2d:%02d        %3ld        %6.2f\n", line.date.c_str(), static_cast<int>(m / 60),
                  static_cast<int>(m % 60), c, static_cast<double>(c) * 60.0 / static_cast<double>(m));
  }
  if (totalMinutes > 0) {
    out += Format("\n    PERIOD       %2d:%02d        %3ld        %6.2f\n\n\n", static_cast<int>(totalMinutes / 60),
                  static_cast<int>(totalMinutes % 60), totalCertificates,
                  static_cast<double>(totalCertificates) * 60.0 / static_cast<double>(totalMinutes));
  }
}

// Expects bare line feeds: text that already held CR LF would come out with two carriage returns.
std::string CrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The year keeps two digits: 18 March 2010 gives "03/18/10".
std::string TodayText(const LocalDateTime& now) { return Format("%02d/%02d/%02d", now.month, now.day, now.year % 100); }

// Closes the coder-time table of a record file whatever way the operation ends.
struct TimeFileCloser {
  TVorelFile& file;
  ~TimeFileCloser() { file.CloseTimeFile(); }
};

}  // namespace

std::string CoderTableMissingMessage(const fs::path& table) {
  return "The DataBase File:" + table.string() + " is missing.";
}

std::string CoderTableDamagedMessage(const fs::path& table) {
  return "The DataBase File:" + table.string() + " could not be opened. File possibly damaged.";
}

// Both times are seconds since midnight. A negative difference means the session passed midnight:
// start 86100 (23:55) and now 300 (00:05) give -85800 + 86400 = 600 seconds, 10 minutes. Part
// minutes are dropped, but a session under a minute counts as 1.
int32_t WorkPeriodMinutes(int32_t start, int32_t now) {
  int32_t seconds = now - start;
  if (seconds < 0) seconds += 86400;
  const int32_t minutes = seconds / 60;
  return minutes == 0 ? 1 : minutes;
}

// Builds the report as one text with bare line feeds, one page for each status from 0 to 9 that
// has matching rows. It goes through all rows once per status, so their order in the table does
// not matter.
std::string CoderStatsReportText(const std::vector<TimeRow>& rows, const std::string& userId,
                                 const std::string& beginDate, const std::string& endDate) {
  const int32_t first = date_to_day_number(beginDate);
  const int32_t last = date_to_day_number(endDate);
  std::string out;
  bool anyPage = false;
  for (int status = 0; status <= 9; ++status) {
    // Dates in calendar order, each with every row of that day.
    std::map<int32_t, DateLine> lines;
    // The map's key is the day number, not the date text, because text in month-first order would
    // not sort by calendar across years. Both ends of the period are included.
    for (const TimeRow& row : rows) {
      const int32_t day = date_to_day_number(row.date.View());
      if (day < first || day > last || row.coderStatus != status || row.coderId.View() != userId) continue;
      DateLine& line = lines[day];
      if (line.date.empty()) line.date = row.date.Str();
      // Mode 'A' counts as adding, any other mode as editing.
      if (row.mode == 'A') {
        line.addMinutes += row.minutes;
        line.addCertificates += row.records;
      } else {
        line.editMinutes += row.minutes;
        line.editCertificates += row.records;
      }
    }
    if (lines.empty()) continue;
    // The form feed goes between pages only, so the report neither starts nor ends with an empty
    // page.
    if (anyPage) out += "\f\n";
    anyPage = true;
    out += Format("PLOX Coder Statistics Report - Coder Status %d\n\n", status);
    out += Format("User ID: %-8s  Period: %s - %s\n\n", userId.c_str(), beginDate.c_str(), endDate.c_str());
    WriteSection(out, "Data Entry Statistics:\n\n", lines, &DateLine::addMinutes, &DateLine::addCertificates, false);
    WriteSection(out, "Data Editing Statistics:\n\n", lines, &DateLine::editMinutes, &DateLine::editCertificates,
                 false);
    WriteSection(out, "Combined Statistics:\n\n", lines, nullptr, nullptr, true);
  }
  return out;
}

TCoderStats::TCoderStats(fs::path dataPath, std::string userId, int coderStatus, LocalClock clock)
    : file_(code_, dataPath, kTimeFile),
      dataPath_(std::move(dataPath)),
      userId_(std::move(userId)),
      coderStatus_(coderStatus),
      clock_(std::move(clock)) {}

TCoderStats::~TCoderStats() { file_.CloseTimeFile(); }

// Gives 0 when open, -1 when the table does not exist and -2 when it exists but does not open.
// Callers rely on the difference: only a missing table may be created anew.
int TCoderStats::OpenTable() {
  if (!FindFileNoCase(dataPath_, kCoderTimeTableName)) return -1;
  return file_.OpenTimeFile(kCoderTimeTableName) == 0 ? 0 : -2;
}

int TCoderStats::RecordCoderSession(int32_t start, int32_t certificates, char mode) {
  int rc = OpenTable();
  // Only a missing table is created; one that fails to open is left untouched and reported.
  if (rc == -1) rc = file_.CreateTimeFile(TablePath()) == 0 ? 0 : -2;
  if (rc != 0) {
    ShowMessage(CoderTableDamagedMessage(TablePath()));
    return -1;
  }
  // Declared once the table is open, so that each return below closes it.
  TimeFileCloser closer{file_};
  const LocalDateTime now = clock_();
  const int32_t minutes = WorkPeriodMinutes(start, now.hour * 3600 + now.minute * 60 + now.second);
  // A failed append is told to the user but still returns 1; -1 is kept for a table that could not
  // be opened or created.
  if (file_.AppendTimeRow(userId_, TodayText(now), coderStatus_, mode, certificates, minutes) != 0) {
    ShowMessage(kCoderStatsWriteError);
  }
  return 1;
}

// Purpose 1 takes the export caption, any other the checking one. On a cancelled dialog the
// earlier dates stay as they were.
bool TCoderStats::AskDateRange(int purpose) {
  TCoderStatsDlgRules rules;
  rules.caption = purpose == 1 ? kExportRangeCaption : kCheckRangeCaption;
  rules.clock = clock_;
  if (RunCoderStatsDialog(rules) != mrOk) return false;
  beginDate_ = rules.beginText;
  endDate_ = rules.endText;
  return true;
}

// Returns 1 when the report is written, -1 or -2 from OpenTable, -3 when the date dialog is
// cancelled and -4 when writing fails. Only the last shows a message here; the others are left to
// the caller.
int TCoderStats::WriteCoderStatsReport() {
  const int opened = OpenTable();
  if (opened != 0) return opened;
  TimeFileCloser closer{file_};
  if (!AskDateRange(0)) return -3;
  std::vector<TimeRow> rows;
  TimeRow row;
  // Any result other than 0 ends the reading, the end of the table included.
  for (int rc = file_.ReadTimeRow(kTimeFirst, row); rc == 0; rc = file_.ReadTimeRow(kTimeNext, row)) rows.push_back(row);
  const fs::path report = dataPath_ / kCoderReportName;
  std::string why;
  if (!WriteFileAtomically(report, CrLf(CoderStatsReportText(rows, userId_, beginDate_, endDate_)), &why)) {
    ShowMessage("The report " + report.string() + " could not be written: " + why);
    return -4;
  }
  return 1;
}

int TCoderStats::ChooseFloppyDrive() {
  std::unique_ptr<IBackupDlg> dialog = SharedDialogs().CreateBackupDlg();
  dialog->SetCaption(kFloppyCaption);
  dialog->SetRemoveFilesVisible(false);
  dialog->SetFloppyChoiceMode();
  const int result = dialog->ShowModal();
  // A drive comes back as its letter's character code, 'A' to 'Y'; any other dialog result is
  // turned into mrCancel, so callers have one value to test.
  return result >= 'A' && result <= 'Y' ? result : int(mrCancel);
}

// Copies the rows of the period, of all users and statuses, into a new table in the staging
// folder. The guard closes that table on return, before the caller moves its files into place.
bool TCoderStats::ExportRows(const fs::path& staging) {
  const int32_t first = date_to_day_number(beginDate_);
  const int32_t last = date_to_day_number(endDate_);
  TVorelFile target(code_, staging, kTimeFile);
  if (target.CreateTimeFile(staging / kCoderTimeTableName) != 0) return false;
  TimeFileCloser closer{target};
  TimeRow row;
  for (int rc = file_.ReadTimeRow(kTimeFirst, row); rc == 0; rc = file_.ReadTimeRow(kTimeNext, row)) {
    const int32_t day = date_to_day_number(row.date.View());
    if (day < first || day > last) continue;
    if (target.AppendTimeRow(row.coderId.View(), row.date.View(), row.coderStatus, row.mode, row.records,
                             row.minutes) != 0) {
      return false;
    }
  }
  // Flushed and checked here because the guard's close reports nothing back.
  return target.Flush() == 0;
}

// Returns 1 only when the new table is in place on the drive; every other end, a cancelled choice
// included, returns 0.
int TCoderStats::ExportCoderStats() {
  const int opened = OpenTable();
  if (opened == -1) {
    ShowMessage(CoderTableMissingMessage(TablePath()));
    return 0;
  }
  if (opened != 0) {
    ShowMessage(CoderTableDamagedMessage(TablePath()));
    return 0;
  }
  TimeFileCloser closer{file_};
  const int letter = ChooseFloppyDrive();
  if (letter == mrCancel) return 0;
  const std::optional<fs::path> root = RemovableDriveFolder(static_cast<char>(letter));
  std::error_code ec;
  // The error-code form of is_directory answers false instead of throwing when the drive cannot be
  // read.
  if (!root || !fs::is_directory(*root, ec)) {
    ShowMessage(kNoDiskMessage);
    return 0;
  }
  // The drive's table is replaced: never the data folder's own, the only copy.
  if (fs::equivalent(*root, dataPath_, ec)) {
    ShowMessage("The coder statistics cannot be exported into the data folder " + dataPath_.string() + ".");
    return 0;
  }
  if (!AskDateRange(1)) {
    ShowMessage(kExportCancelled);
    return 0;
  }
  // The drive's table is judged as it stood before an export to it that a program stopped while
  // its files took their places: that export is undone first. One still running elsewhere, or one
  // that cannot be undone, refuses the export with its cause.
  const fs::path backup = *root / "~vrltime.bak$";
  std::string why;
  if (!RecoverInterruptedSwaps(*root, StemOf(kCoderTimeTableName), &why) || !RemoveEmptyBackupFolder(backup, &why)) {
    ShowMessage(kExportRefusedPrefix + why);
    return 0;
  }
  UserDialogs().ShowBusy(kExportingCaption, kExportingText);
  // Staging on the target drive itself lets the finished files take their places there, and the
  // old table stays until the new one is complete.
  const fs::path staging = *root / "~vrltime.tmp$";
  bool done = MakeStagingFolder(staging, &why) && ExportRows(staging);
  // The swap runs only after a complete export, so a failed copy never touches the drive's present
  // table.
  done = done && SwapIntoFolder(staging, *root, backup, StagedFileNames(staging), &why);
  // Runs after success and failure alike, so no half-made table stays behind.
  RemoveStagingFolder(staging);
  UserDialogs().HideBusy();
  if (!done) {
    // The cause goes to the trace only; it is empty when ExportRows failed, since that gives no
    // text.
    if (!why.empty()) DebugTrace("Export Coder Statistics: " + why);
    ShowMessage(kExportCreateFailed);
    return 0;
  }
  ShowMessage(kExportDone);
  return 1;
}

}  // namespace plox
