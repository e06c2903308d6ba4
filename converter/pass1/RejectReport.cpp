#include "converter/pass1/RejectReport.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox::vorel200 {

namespace {

namespace fs = std::filesystem;

// A record line is read up to this many characters.
constexpr size_t kRecordReadLimit = 290;
// The report line is built over this many blanks.
constexpr size_t kReportLineWidth = 299;
// The line counter of a page: a heading takes it to 9, each record adds 2, and at 1 (modulo 58)
// the page ends: 25 records a page.
constexpr int kHeadingLines = 9;
constexpr int kPageModulo = 58;

// `width` characters of `record` from `from` into `line` at `to`; never past the end of the
// record, so that what the record lacks stays blank.
void CopyField(std::string& line, size_t to, const std::string& record, size_t from, size_t width) {
  if (from >= record.size()) return;
  const std::string field = record.substr(from, width);
  line.replace(to, field.size(), field);
}

std::string ReportLine(const std::string& record) {
  std::string line(kReportLineWidth, ' ');
  CopyField(line, 0, record, 4, 2);     // state code
  CopyField(line, 3, record, 6, 6);     // certificate number
  CopyField(line, 11, record, 43, 1);   // reject code
  CopyField(line, 16, record, 45, 5);   // under "UC"
  CopyField(line, 22, record, 42, 1);   // intentional reject code
  CopyField(line, 26, record, 44, 1);   // place of injury
  CopyField(line, 30, record, 50, 120); // the codes
  return line;
}

std::string StateCodeOf(const std::string& record) {
  std::string code(2, ' ');
  CopyField(code, 0, record, 4, 2);
  return code;
}

bool IsRejectKind(const fs::path& path) {
  const std::string kind = UpperAscii(path.extension().string());
  return kind == ".2RJ" || kind == ".VRJ";
}

}  // namespace

bool FormatRejectFile(std::string& name) {
  const fs::path rejectPath(name);
  const std::string rejectName = name;
  name = ReplaceKind(rejectPath, ".RPT").string();

  const std::optional<fs::path> found = FindFileNoCase(rejectPath.parent_path(), rejectPath.filename().string());
  if (!found) return false;
  if (!IsRejectKind(rejectPath)) {
    ShowMessage(kRejectKindMessage);
    return false;
  }

  std::FILE* in = std::fopen(found->c_str(), "rb");
  if (in == nullptr) return false;
  AtomicFile report(name);
  if (!report.Open()) {
    std::fclose(in);
    return false;
  }

  // Lines end in CR LF, as the report was written in text mode.
  int counter = 1;
  int page = 0;
  bool ok = true;
  while (std::optional<std::string> record = read_line(in, kRecordReadLimit)) {
    if (counter == 1) {
      ++page;
      ok = ok && report.Write("VOREL:  RESULTING QUIL INPUT                    PAGE: " + std::to_string(page) + "\r\n\r\n");
      ok = ok && report.Write("FILE NAME:  " + rejectName + "\r\n");
      ok = ok && report.Write("STATE CODE:  " + StateCodeOf(*record) + "\r\n\r\n");
      ok = ok && report.Write("          QUIL QUIL  INT\r\n");
      ok = ok && report.Write("ST CERT_#  REJ  UC   REJ PI   MULT CAUSE\r\n");
      counter = kHeadingLines;
    }
    ok = ok && report.Write(ReportLine(*record) + "\r\n\r\n");
    counter = (counter + 2) % kPageModulo;
    if (counter == 1) ok = ok && report.Write("\f\r\n");
  }
  const bool readFailed = std::ferror(in) != 0;
  std::fclose(in);
  ok = ok && !readFailed && report.Write("\f") && report.Commit();
  if (!ok) ShowMessage("The report " + name + " could not be written.");
  return ok;
}

bool ShowRejectReport(std::string& name) {
  FormatRejectFile(name);
  const fs::path report(name);
  return FindFileNoCase(report.parent_path(), report.filename().string()).has_value();
}

}  // namespace plox::vorel200
