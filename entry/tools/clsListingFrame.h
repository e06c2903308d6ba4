// What the batch listings and scans of the data-entry program share: the report file beside the
// batch, the passes over a record file with their progress window and cancel question, and the
// four-line heading of the certificate listings.
//
// The report is written under a temporary name and takes its final name when it is closed: at the
// end of the command, and also after a confirmed cancel, which keeps what was written so far.
// Lines are written with CR LF. A report that cannot be written is reported as
// "The file " + path + " could not be written." and the command ends with nothing shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/LocalClock.h"
#include "common/platform/atomic_file.h"
#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;
class IToolHost;

inline constexpr int kListingWidth = 80;
inline constexpr const char* kScanCancelQuestion = "Are you sure you want to Cancel Processing?";
inline constexpr const char* kReportCancelQuestion = "Are you sure you want to Cancel the Report?";

// printf into a string (no width limit).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The batch's file name (the path of its certificate table) with another kind (".EIL").
std::filesystem::path ReportPath(const std::string& batchFileName, std::string_view kind);

// "The file " + path + " could not be written."
std::string ReportWriteFailure(const std::filesystem::path& path);

class TListingReport {
 public:
  explicit TListingReport(std::filesystem::path path);
  // Creates the report's temporary file; false (the failure shown) when it cannot be.
  bool Open();
  // Each '\n' is written as CR LF.
  void Write(std::string_view text);
  // The report takes its name; false (the failure shown) when it could not be written.
  bool Close();
  // The report is given up: its temporary file goes and a file of its name stays as it was.
  void Discard();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  AtomicFile file_;
  bool open_ = false;
};

// One pass over the live rows of a record file in certificate-number order, with a progress
// window (`caption`) whose line reads "CERT# %.6s    Record # %.5d of %.5d". Before each record
// the cancel flag is looked at: Yes to `cancelQuestion` ends the pass (false); No clears the flag
// and the pass goes on.
class TListingPass {
 public:
  TListingPass(TVorelFile& file, std::string caption, std::string cancelQuestion);
  // `visit` is called with each record read; true when the pass reached the end.
  bool Run(CertRecord& record, const std::function<void(CertRecord&)>& visit);
  // Called while a record is visited: the pass goes on from the first live number above
  // `number` (a visit that let the operator change numbers), not from the file's current row.
  void ResumeAbove(std::string number) { resume_ = std::move(number); }
  long Total() const { return total_; }

 private:
  TVorelFile& file_;
  std::string caption_;
  std::string question_;
  std::optional<std::string> resume_;
  long total_ = 0;
};

// Today as MM/DD/YY.
std::string ShortDate(const LocalClock& clock);
// The date of death as the listings print it: trimmed, with "/" and the data year (trimmed)
// appended when it is not ten characters long.
std::string ListedDeathDate(std::string_view dateOfDeath, std::string_view dataYear);

// The certificate listings' heading lines 2 to 4 (80 columns each): "FILE: " and the batch's file
// name over "RUN DATE: " and today from column 60; "STATE: " over "DATA YEAR: " from column 60;
// "LOT NO: ".
struct ListingHeadingLines {
  std::string file, state, lot;
};
ListingHeadingLines ListingHeading(const std::string& batchFileName, const HeaderRecord& header, const LocalClock& clock);
// The title centred in 80 columns.
std::string CenteredTitle(std::string_view title);

// Hides the progress window of the running pass, if one is shown (while a form takes its place).
void HideProgressWindow();

// The scans' report shown in a report viewer made for it.
void ShowInReportViewer(const std::filesystem::path& path);

// The listings need the state table: false (with its message) when the table folder lacks it.
bool StateTableFound(const IToolHost& host);

}  // namespace plox
