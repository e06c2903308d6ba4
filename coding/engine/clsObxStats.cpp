/*
 * Writes one run's statistics report line by line through a single output file. WriteHeader opens
 * it by way of OpenReport, the counters are raised while records pass, and WriteSummary prints the
 * totals and closes the file. Failures of writing or closing collect in failed_, which stays set
 * until OpenReport clears it, so Written() can still be asked after the end. Opening a report
 * leaves the counters alone; Reset is a separate step.
 */
#include "coding/engine/clsObxStats.h"

#include "coding/engine/quil_state.h"
#include "coding/engine/quil_stats.h"
#include "coding/engine/text_lines.h"
#include "common/base/strfuns.h"

namespace plox::quil {

bool TOBXstats::OpenReport(const std::filesystem::path& inputPath) {
  std::filesystem::path report = inputPath;
  report.replace_extension(".OST");
  // Cleared before the new file is created, so a failure of the previous report does not count
  // against this one.
  failed_ = false;
  return report_.Create(report);
}

bool TOBXstats::WriteHeader(const std::filesystem::path& inputPath) {
  if (!OpenReport(inputPath)) return false;
  LocalDateTime now;
  GetLocalDateTime(now);
  const RunFileSet& f = Engine().files;
  WriteLine(center_text("STATISTICAL SUMMARY FOR OBLONIX CYCLE", 80));
  WriteLine(" ");
  WriteLine("Oblx ran on.....: " + FormatDate(now, 2));
  WriteLine("Input file name.: " + inputPath.string());
  WriteLine("Output file name: " + f.InData(f.obxName).string());
  // WriteLine adds its own line end, so the two inner ones leave an empty line above and below the
  // dashes.
  WriteLine("\n" + repeat_char('-', 75) + "\n");
  return report_.IsOpen();
}

void TOBXstats::Count(char statistics) {
  switch (statistics) {
    case '3':
    case '4': Raise(kWithConversions); break;
    case '5': Raise(kDuplicatesOnly); break;
    case '6': Raise(kCreatedOnly); break;
    default: Raise(kNoAction); break;
  }
}

bool TOBXstats::WriteSummary() {
  if (report_.IsOpen()) {
    WriteLine("        SUMMARY TABLE - AXIS TRANSLATION PROGRAM");
    WriteLine("        ----------------------------------------");
    WriteLine(FormatText("%6li  TOTAL RECORDS READ\n\r", Get(kRecordsRead)));
    WriteLine(FormatText("%6li  TOTAL RECORDS THROUGH AXIS CONVERSION PHASE", Get(kRecordsConverted)));
    WriteLine(FormatText("   %6li  TOTAL RECORDS WITH ONE OR MORE CONVERSIONS", Get(kWithConversions)));
    WriteLine(FormatText("   %6li  TOTAL RECORDS WITH NO LINKAGES, ARTIFICAL CODES CONVERTED", Get(kCreatedOnly)));
    WriteLine(FormatText("      %6li  NUMBER OF ARTIFICAL CODES IN ENTITY-AXIS", Get(kCreatedConverted)));
    WriteLine(FormatText("   %6li  TOTAL RECORDS WITH NO CONVERSIONS, DUPLICATE CODES DELETED", Get(kDuplicatesOnly)));
    WriteLine(FormatText("   %6li  TOTAL RECORDS WITH NO ACTION REQUIRED", Get(kNoAction)));
    // Tables are numbered from 1 and counters from 0: table 3 reads kNonAmbivalentUsed + 2, which
    // is index 9.
    for (int table = 1; table <= 3; ++table)
      WriteLine(FormatText("   %6li  NUMBER NON-AMBIVALENT LINKAGES IN TABLE %d", Get(kNonAmbivalentUsed + table - 1), table));
    for (int table = 1; table <= 3; ++table)
      WriteLine(FormatText("   %6li  NUMBER MAYBE ENCOUNTERED IN TABLE %d", Get(kMaybesMet + table - 1), table));
    for (int table = 1; table <= 3; ++table)
      WriteLine(FormatText("   %6li  NUMBER OF AMBIVALENT LINKAGES USED FROM TABLE %d", Get(kAmbivalentUsed + table - 1), table));
  }
  // A report that could not be completed shows in Written().
  static_cast<void>(CloseReport());
  return true;
}

bool TOBXstats::WriteLine(const std::string& text) {
  if (!report_.IsOpen()) return false;
  std::string line;
  line.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') line += "\r\n";
    else line += c;
  }
  line += "\r\n";
  // The failure is kept: a later write that succeeds still returns false.
  if (!report_.Write(line)) failed_ = true;
  return !failed_;
}

void TOBXstats::DiscardReport() { report_.Delete(); }

bool TOBXstats::CloseReport() {
  // With no open file the answer rests on the failures recorded so far.
  if (!report_.IsOpen()) return !failed_;
  if (!report_.Close()) failed_ = true;
  return !failed_;
}

}  // namespace plox::quil
