/*
 * Supplies the frame that listings and scans run in: printf-style text, a report file, a
 * cancellable walk over a record file and the heading lines. A command opens a TListingReport,
 * hands TListingPass::Run a visitor that writes to it, and closes the report before showing it by
 * path. The visitor and the pass share resume_, through which a visit can choose where the walk
 * continues. Failures to open or save the report are shown here, so callers need only stop on
 * false.
 */
#include "entry/tools/clsListingFrame.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/base/ProgramEnd.h"
#include "common/base/ProgressDialog.h"
#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/tables/clsVorelFile.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

namespace fs = std::filesystem;

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // The first call only measures, and it uses up its va_list, hence the copy. A date such as
  // 03/07/25 gives n = 8 and a buffer of 9 with the terminator; an error or empty result leaves
  // the string empty.
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    std::vector<char> buffer(static_cast<size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

fs::path ReportPath(const std::string& batchFileName, std::string_view kind) {
  fs::path p(batchFileName);
  p.replace_extension(fs::path(std::string(kind)));
  return p;
}

std::string ReportWriteFailure(const fs::path& path) { return "The file " + path.string() + " could not be written."; }

// ---- the report file ----

TListingReport::TListingReport(fs::path path) : path_(std::move(path)), file_(path_) {}

bool TListingReport::Open() {
  open_ = file_.Open();
  if (!open_) ShowMessage(ReportWriteFailure(path_));
  return open_;
}

void TListingReport::Write(std::string_view text) {
  if (!open_) return;
  std::string out;
  out.reserve(text.size() + 16);
  for (char c : text) {
    // Callers must pass a bare '\n': a text that already holds CR LF would come out as CR CR LF.
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  // A refused write is kept by the file: Close then fails and says so.
  static_cast<void>(file_.Write(out));
}

void TListingReport::Discard() {
  open_ = false;
  file_.Discard();
}

bool TListingReport::Close() {
  if (!open_) return false;
  // Cleared before the commit, so later writes are ignored and a second Close returns false
  // without a message.
  open_ = false;
  if (file_.Commit()) return true;
  ShowMessage(ReportWriteFailure(path_));
  return false;
}

// ---- the pass ----

TListingPass::TListingPass(TVorelFile& file, std::string caption, std::string cancelQuestion)
    : file_(file), caption_(std::move(caption)), question_(std::move(cancelQuestion)) {}

namespace {

bool CancelPressed(const TProgressDialog& progress) {
  const IProgressView* form = ProgressDlg();
  return progress.Cancelled() || (form != nullptr && form->Cancelled());
}

}  // namespace

bool TListingPass::Run(CertRecord& record, const std::function<void(CertRecord&)>& visit) {
  TProgressDialog progress;
  progress.SetProgressStyle(ptPercent);
  progress.SetProgressTextVisible(true);
  progress.SetStartPosition(0);
  progress.SetProgressTitle(caption_);
  progress.Execute();
  progress.setPosition(0);

  // Counted once, before the walk, and used as the fixed base of the percentage. A closed or empty
  // file counts as a finished pass, with no visit made.
  total_ = file_.IsOpen() ? file_.Count(kCountLive) : 0;
  if (total_ <= 0) return true;
  file_.SelectTag(1);
  long counter = 0;
  int percent = 0;
  int rc = file_.First(record);
  while (rc == 0) {
    if (CancelPressed(progress)) {
      // The program's end stops the pass as a confirmed cancel: nobody is asked.
      if (ProgramEndRequested() || AskYesNo(question_)) return false;
      // Position 0 clears the flag.
      progress.setPosition(0);
      progress.setPosition(percent);
    }
    ++counter;
    // Floating-point division keeps the fraction for rounding: record 2 of 3 gives 66.67 and shows
    // 67.
    percent = static_cast<int>(std::lround(100.0 * static_cast<double>(counter) / static_cast<double>(total_)));
    progress.setPosition(percent);
    progress.setProgressText(Format("CERT# %.6s    Record # %.5ld of %.5ld", record.certNumber.c_str(), counter, total_));
    // A resume point holds for one step only. If 000120 stayed set after its visit, the visit to
    // 000121 would be followed by another seek above 000120, which finds 000121 again without end.
    resume_.reset();
    visit(record);
    if (resume_) {
      rc = file_.SeekAbove(record, *resume_);
    } else {
      rc = file_.Next(record);
    }
  }
  return true;
}

// ---- heading and small texts ----

std::string ShortDate(const LocalClock& clock) {
  const LocalDateTime now = clock ? clock() : SystemLocalTime();
  return Format("%02d/%02d/%02d", now.month, now.day, now.year % 100);
}

std::string ListedDeathDate(std::string_view dateOfDeath, std::string_view dataYear) {
  std::string date = trim(dateOfDeath);
  // Only the length is tested: "03/07" with data year 2025 becomes "03/07/2025", while a
  // ten-character date is left as it is.
  if (date.size() != 10) date += "/" + trim(dataYear);
  return date;
}

namespace {

// `text` written over `line` from `column`; what would pass the line's end is not written.
void WriteOver(std::string& line, size_t column, std::string_view text) {
  for (size_t i = 0; i < text.size() && column + i < line.size(); ++i) line[column + i] = text[i];
}

}  // namespace

ListingHeadingLines ListingHeading(const std::string& batchFileName, const HeaderRecord& header, const LocalClock& clock) {
  ListingHeadingLines lines;
  lines.file.assign(kListingWidth, ' ');
  WriteOver(lines.file, 60, "RUN DATE: " + ShortDate(clock));
  // Written after the run date, so a long name wins: "FILE: " takes six columns, and a name of
  // more than 54 characters runs over column 60.
  WriteOver(lines.file, 0, "FILE: " + batchFileName);
  lines.state.assign(kListingWidth, ' ');
  WriteOver(lines.state, 60, "DATA YEAR: " + header.dataYear.Str());
  WriteOver(lines.state, 0, "STATE: " + header.alphaState.Str());
  lines.lot.assign(kListingWidth, ' ');
  WriteOver(lines.lot, 0, "LOT NO: " + header.lot.Str());
  return lines;
}

std::string CenteredTitle(std::string_view title) {
  std::string line(kListingWidth, ' ');
  // A title of 20 characters starts at column 30. The cap of 40 keeps the unsigned subtraction
  // from wrapping; a title longer than 80 starts at column 0 and is cut at the line's end.
  const size_t margin = static_cast<size_t>(kListingWidth / 2) - std::min<size_t>(title.size() / 2, kListingWidth / 2);
  WriteOver(line, margin, title);
  return line;
}

void HideProgressWindow() {
  if (IProgressView* progress = ProgressDlg()) progress->Hide();
}

void ShowInReportViewer(const fs::path& path) {
  std::unique_ptr<IReportViewer> viewer = SharedDialogs().CreateReportViewer();
  // Without a viewer nothing is shown, but the saved report stays on disk.
  if (!viewer) return;
  viewer->LoadFromFile(path.string());
  viewer->ShowModal();
}

bool StateTableFound(const IToolHost& host) {
  if (host.StateTablePath()) return true;
  ShowMessage(kStatesMissingMessage);
  return false;
}

}  // namespace plox
