// The controller's coder-statistics operations: each makes a TCoderStats over the data folder,
// the current coder and the open batch's coder status, runs one operation and frees it.
#include "common/base/TraceLog.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/app/clsCoderStats.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/literal/engine_state.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

namespace {

int CoderStatusDigit(const HeaderRecord& header) { return to_long(header.coderStatus.View()); }

}  // namespace

std::string TOmnVorel::CurrentUserId() const { return window_ != nullptr ? window_->State().UserId() : std::string(); }

int TOmnVorel::ViewCoderStatistics() {
  TCoderStats stats(fs::path(dataPath_), CurrentUserId(), CoderStatusDigit(current_header_copy), clock_);
  const int result = stats.WriteCoderStatsReport();
  switch (result) {
    case 1: ViewReportFile((fs::path(dataPath_) / kCoderReportName).string()); break;
    case -1: ShowMessage(CoderTableMissingMessage(stats.TablePath())); break;
    case -2: ShowMessage(CoderTableDamagedMessage(stats.TablePath())); break;
    case -3: ShowMessage(kViewCoderStatsCancelled); break;
    default: break;
  }
  return result;
}

int TOmnVorel::ExportCoderStatistics() {
  TCoderStats stats(fs::path(dataPath_), CurrentUserId(), CoderStatusDigit(current_header_copy), clock_);
  return stats.ExportCoderStats();
}

void TOmnVorel::RecordCoderStatistics(int32_t start, int32_t count) {
  // The period was one of adding exactly when the form's caption names the batch being added to.
  const char mode = EntryForm != nullptr && EntryForm->Caption == kAddCaption + currentFileName_ ? 'A' : 'E';
  TCoderStats stats(fs::path(dataPath_), CurrentUserId(), CoderStatusDigit(current_header_copy), clock_);
  stats.RecordCoderSession(start, count, mode);
  if (LoggingOn()) PLOX_TRACE("CoderPeriod", std::to_string(start) + " " + std::to_string(count) + " " + mode);
}

}  // namespace plox
