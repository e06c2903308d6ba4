// The record-file class: the coder-time table (VRLTIME.DBF), opened, created, read, appended to
// and closed by the coder statistics.
#include <optional>
#include <string>

#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"
#include "common/tables/FieldText.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace fs = std::filesystem;
using xbase::Data4;

namespace {

// The existing table at `folder`/`name`, or with ".DBF" appended; found without regard to case.
std::optional<fs::path> ExistingTable(const fs::path& folder, const std::string& name) {
  if (std::optional<fs::path> p = FindFileNoCase(folder, name)) return p;
  return FindFileNoCase(folder, name + ".DBF");
}

}  // namespace

int TVorelFile::OpenTimeFile(std::string_view name) {
  const bool plain = IsPlainFileName(name);
  tablePath_ = plain ? JoinPath(folder_, name) : fs::path();
  if (kind_ != kTimeFile) return 0;
  fileName_ = std::string(name);
  plainName_ = plain;
  CloseTimeFile();
  if (!plainName_) return -1;
  const std::optional<fs::path> found = ExistingTable(folder_, fileName_);
  if (!found) return -1;  // nothing is created here
  const int rc = time_->Open(code_, found->string());
  if (rc == kFieldMissing) {
    ShowMessage(std::string(kWrongTypeMessage));
    xbase::code4errorCode(code_, 0);
    return -1;
  }
  if (rc != 0) return -1;  // locked or unreadable: the table is not open
  tablePath_ = *found;
  open_ = true;
  xbase::d4tagSelect(time_->data, time_->DATE_TAG);
  return 0;
}

int TVorelFile::CreateTimeFile(const fs::path& path) {
  tablePath_ = path;
  if (kind_ != kTimeFile) return 0;
  fileName_ = path.filename().string();
  plainName_ = IsPlainFileName(fileName_);
  CloseTimeFile();
  if (!plainName_) return -1;
  // An existing table is never replaced.
  if (FindFileNoCase(path.parent_path(), fileName_)) return -1;
  if (!path.has_extension() && FindFileNoCase(path.parent_path(), fileName_ + ".DBF")) return -1;
  const int rc = time_->Open(code_, path.string());
  if (rc == kFieldMissing) {
    ShowMessage(std::string(kWrongTypeMessage));
    xbase::code4errorCode(code_, 0);
    return -1;
  }
  if (rc != 0) return -1;
  open_ = true;
  xbase::d4tagSelect(time_->data, time_->DATE_TAG);
  return 0;
}

int TVorelFile::ReadTimeRow(int move, TimeRow& row) {
  if (kind_ != kTimeFile || !time_ || !time_->IsOpen()) return -1;
  Data4* d = time_->data;
  const long noted = xbase::d4recNo(d);
  int rc = -1;
  bool forward = true;
  switch (move) {
    case kTimeNext: rc = xbase::d4skip(d, 1); break;
    case kTimePrior:
      rc = xbase::d4skip(d, -1);
      forward = false;
      break;
    case kTimeFirst: rc = xbase::d4top(d); break;
    case kTimeLast:
      rc = xbase::d4bottom(d);
      forward = false;
      break;
    default: break;
  }
  auto moved = [&] { return rc == 0 && !xbase::d4eof(d) && !xbase::d4bof(d); };
  while (moved() && xbase::d4deleted(d)) rc = xbase::d4skip(d, forward ? 1 : -1);
  if (!moved()) {
    if (noted >= 1 && noted <= xbase::d4recCount(d)) xbase::d4go(d, noted);
    return -1;
  }
  row = TimeRow();
  row.coderId = TrimBlanks(xbase::f4view(time_->CODERID));
  row.date = xbase::f4view(time_->DATE);
  row.minutes = xbase::f4int(time_->MINUTES);
  row.records = xbase::f4int(time_->RECORDS);
  const std::string_view mode = xbase::f4view(time_->MODE);
  row.mode = mode.empty() ? '\0' : mode.front();
  row.coderStatus = xbase::f4int(time_->CODERST);
  return 0;
}

int TVorelFile::AppendTimeRow(std::string_view coderId, std::string_view date, int32_t coderStatus, char mode,
                              int32_t records, int32_t minutes) {
  if (kind_ != kTimeFile || !time_ || !time_->IsOpen()) return -1;
  Data4* d = time_->data;
  xbase::d4tagSelect(d, time_->DATE_TAG);
  if (xbase::d4appendStart(d, 0) != 0) return -1;
  int rc = xbase::d4blank(d);
  if (rc == 0) rc = xbase::f4assign(time_->CODERID, coderId);
  if (rc == 0) rc = xbase::f4assign(time_->DATE, date);
  if (rc == 0) rc = xbase::f4assignLong(time_->MINUTES, minutes);
  if (rc == 0) rc = xbase::f4assignLong(time_->RECORDS, records);
  if (rc == 0) rc = xbase::f4assign(time_->MODE, std::string_view(&mode, 1));
  if (rc == 0) rc = xbase::f4assignLong(time_->CODERST, coderStatus);
  if (rc == 0) rc = xbase::d4append(d);
  if (rc != 0) return -1;  // the started row is dropped when the table next moves
  return xbase::d4flush(d) == 0 ? 0 : -1;
}

void TVorelFile::CloseTimeFile() {
  if (kind_ != kTimeFile || !time_ || !time_->IsOpen()) return;
  time_->Close();
  open_ = false;
}

}  // namespace plox
