// Reader: common/dialogs/clsSeqCheck.cpp common/tables/clsDataWrapper.cpp
// The text-mode data wrapper and the sequence-check report over arbitrary bytes. The first six
// bytes give the requested range (two numbers below one million), the rest is the checked file.
// Each kind of report is written, then the batch run over the file's own range; every report
// must count the file's records as the line rule counts them (a line too short to hold a
// certificate number is none) and end each line in CR LF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/clsSeqCheck.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsDataWrapper.h"

namespace {

std::filesystem::path Folder() {
  static const plox::TestFolder folder;
  return folder.path();
}

uint32_t Number(const uint8_t* p) { return (uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2]) % 1000000u; }

// The records of the file: lines end at LF (one CR before it is part of the line end), a last
// line without its LF counts too, and a line shorter than the certificate number's end column is
// no record.
size_t LineCount(const std::string& text) {
  size_t lines = 0;
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    const size_t stop = lf == std::string::npos ? text.size() : lf;
    size_t length = stop - start;
    if (lf != std::string::npos && length > 0 && text[stop - 1] == '\r') --length;
    if (length >= plox::TDataWrapper::kShortestRecord) ++lines;
    if (lf == std::string::npos) break;
    start = lf + 1;
  }
  return lines;
}

void CheckReport(const std::filesystem::path& checked, size_t lines) {
  std::string report;
  if (!plox::ReadWholeFile(plox::SequenceReportPath(checked), report)) __builtin_trap();
  if (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0) __builtin_trap();
  for (size_t i = 0; i < report.size(); ++i) {
    if (report[i] == '\n' && (i == 0 || report[i - 1] != '\r')) __builtin_trap();
  }
  char total[64];
  std::snprintf(total, sizeof total, "\r\nTotal Records in File       : %06zu\r\n", lines);
  if (report.find(total) == std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::BatchUserDialogs silent([](const std::string&) {});
  plox::SetUserDialogs(&silent);
  if (size < 6) return 0;
  const uint32_t begin = Number(data);
  const uint32_t end = Number(data + 3);
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);
  const std::filesystem::path file = Folder() / "FUZZ.QIN";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
  }
  const size_t lines = LineCount(text);

  for (int kind : {plox::kSequenceStandard, plox::kSequenceSeries, plox::kSequenceActual}) {
    plox::TDataWrapper wrapper(file, "Quil");
    plox::TSequenceCheck check(wrapper);
    if (!wrapper.Open()) __builtin_trap();
    if (!check.WriteReport(file.string(), begin, end, kind)) __builtin_trap();
    CheckReport(file, lines);
  }
  plox::TDataWrapper wrapper(file, "VOREL200");
  plox::TSequenceCheck check(wrapper);
  if (!check.RunBatch()) __builtin_trap();
  CheckReport(file, lines);
  return 0;
}
