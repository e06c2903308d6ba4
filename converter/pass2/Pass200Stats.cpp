// The counters of a second-pass run and its statistical summary, the .2ST file.
#include <array>
#include <cstdarg>
#include <cstdio>

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {

constexpr const char* kVersion = "2010.10";

// The reject counts, by their line (1 to 16); lines 10 to 16 are set one place to the left.
constexpr std::array<const char*, kRejectLineCount> kRejectLabels = {
    "1. REJECTED RECORDS FROM VOREL100",    "2. RECORDS WITH MORE THAN 15 ERNS",   "3. MATERNAL DEATH CODE ON RECORD",
    "4. NO SPACE TO INSERT E-CODE",         "5. CONVERSION CONDITION RAISED",      "6. ECCVTIN LOOKUP FAILURE - ERROR",
    "7. OTHER VOREL200 PROGRAM ERROR",      "8. ERN# NOT IN CVTERN DICTIONARY",    "9. NO MATCH FOR ERN# IN CANTIN",
    "10. PRMRY UNKNOWN FLAG-PRMRY REPORTED", "11. ERROR IN PROCESSING SURGERY",    "12. DRUG OR THERAPY TABLE REQUIRED",
    "13. TOO MANY SURGERIES ON RECORD",     "14. POST-OPERATIVE CODES IN PART II", "15. POST-OPERATIVE CODES WITH LIST3",
    "16. AIR CRASH",
};

// The record counts in the order of RecordCount; the lettered lines are set further in.
struct TRecordCountLine {
  const char* label;
  // Sets the label five places further in. Stats200Text narrows the label column by the same five,
  // 15 + 39 against 10 + 44, so the counts stay in one column.
  bool lettered = false;
};
// Stats200Text uses the row's place as the index into the counters, so a new count needs its row
// at the same place. A row missing at the end would still compile, but with a null label, which %s
// must not be given.
constexpr std::array<TRecordCountLine, kRecordCountCount> kRecordCountLines = {{
    {"1. VOREL CODING CHANGE TO ERN"},
    {"2. CODE CHANGE PRIOR TO QUIL INPUT"},
    {"3. ILL-DEFINED CODES DELETED"},
    {"4. EXTERNAL CAUSE(S) REQUIRE REFORMATTING"},
    {"A. AT LEAST ONE SUICIDE CODE", true},
    {"B. AT LEAST ONE HOMICIDE CODE", true},
    {"C. UNDETERMINED CAUSE OF DEATH", true},
    {"5. REJECT CODE FOR DURATIONS"},
    {"6. PLACE OF INJURY CODE REQUIRED"},
    {"7. INPUT PLACE OF INJURY CODES"},
    {"8. CANCER--PRIMARY SITE UNKNOWN"},
    {"9. PART I CONTAINS MORE THAN 5 LINES"},
}};

// The attribute lets the compiler check the values against the format, which is argument 2, with
// the values starting at argument 3.
void Add(std::string& s, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::string& s, const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, so a longer item is cut to 511
  // characters. A negative result, an encoding error, adds nothing.
  if (n > 0) s.append(buffer, static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n) : sizeof buffer - 1);
}

// The count divided by the records read, times 100, in single precision.
double Percent(long count, long read) {
  // A run that read no records prints 0.00 instead of dividing by zero.
  if (read == 0) return 0.0;
  // 190 of 200 gives 95. Working in double could round a printed hundredth differently.
  return static_cast<double>(static_cast<float>(count) / static_cast<float>(read) * 100.0f);
}

// n must not be negative, as the cast would turn it into a huge length and the string would throw.
std::string Blanks(int n) { return std::string(static_cast<size_t>(n), ' '); }

}  // namespace

// Whole structures are replaced, so a counter added later is cleared too, and the year, lot and
// coder of an earlier run do not reach the next summary.
int ResetPass200Counts(TPass200& p) {
  p.counts = TPass200Counts{};
  p.heading = TRunHeading{};
  return 1;
}

// Builds the summary in memory from the counters, the heading and the clock, and changes nothing
// in the pass. Items begin with their line end, so the text opens with an empty line. p.clock must
// be set before the call.
std::string Stats200Text(const TPass200& p) {
  const TPass200Counts& c = p.counts;
  const long read = c.recordsRead;
  const LocalDateTime today = p.clock();
  std::string s;
  Add(s, "\n%sZORN RECORDS BUREAU", Blanks(23).c_str());
  Add(s, "\n%sSTATISTICAL SUMMARY FOR VOREL-200", Blanks(25).c_str());
  Add(s, "\n%sVERSION: %s", Blanks(33).c_str(), kVersion);
  // The remainders hold the date to its columns, two digits for month and day and four for the
  // year, as in 10/07/2010.
  Add(s, "\n%sRUNDATE %02d/%02d/%04d", Blanks(55).c_str(), today.month % 100, today.day % 100, today.year % 10000);
  Add(s, "\n\n%sII.  ICD-10 CONVERSION", Blanks(20).c_str());
  Add(s, "\n\nYEAR:   %.4s", p.heading.year.c_str());
  Add(s, "\nLOT NO: %.4s", p.heading.lot.c_str());
  Add(s, "\nCODER:  %c", p.heading.coderStatus);

  Add(s, "\n\n%4s%-49s%8s%10s", " ", "A. RECORD COUNT", "TOTAL", "PERCENT");
  Add(s, "\n\n%7s%-47s%6ld", " ", "TOTAL RECORDS READ", read);
  // This line carries no percent sign after its share; the test expects it to end in 95.00.
  Add(s, "\n\n%7s%-47s%6ld%10.2f", " ", "RECORDS COMPLETELY PROCESSED", c.recordsWritten, Percent(c.recordsWritten, read));
  Add(s, "\n\n%7s%-47s%6ld%10.2f%%", " ", "TOTAL RECORDS REJECTED", c.recordsRejected, Percent(c.recordsRejected, read));

  for (int line = 1; line <= kRejectLineCount; ++line) {
    // rejectLines is counted from 1 and the labels from 0, hence the two different indexes.
    const long n = c.rejectLines[static_cast<size_t>(line)];
    const char* label = kRejectLabels[static_cast<size_t>(line - 1)];
    const char* start = line == 1 ? "\n\n" : "\n";
    // A two-digit line number starts one blank earlier and gets a label column one wider. 9 + 45
    // and 10 + 44 both put the count after column 54.
    if (line >= 10) Add(s, "%s%9s%-45s%6ld%10.2f%%", start, " ", label, n, Percent(n, read));
    else Add(s, "%s%10s%-44s%6ld%10.2f%%", start, " ", label, n, Percent(n, read));
  }

  Add(s, "\n\n%4s%s", " ", "B. RECORD COUNTS");
  Add(s, "\n%4s%s", " ", "   APPLICATION AT LEAST ONE RULE");
  for (size_t i = 0; i < kRecordCountLines.size(); ++i) {
    const long n = c.records[i];
    const char* start = i == 0 ? "\n\n" : "\n";
    if (kRecordCountLines[i].lettered) Add(s, "%s%15s%-39s%6ld%10.2f%%", start, " ", kRecordCountLines[i].label, n, Percent(n, read));
    else Add(s, "%s%10s%-44s%6ld%10.2f%%", start, " ", kRecordCountLines[i].label, n, Percent(n, read));
  }

  Add(s, "\n\n%4s%s", " ", "C. ENTITY REFERENCE NUMBER COUNTS:");
  Add(s, "\n%4s%s", " ", "   RULE APPLICATIONS");
  for (int rule = 1; rule <= kRuleCount; ++rule) {
    const long n = c.rules[static_cast<size_t>(rule)];
    // The copy into a std::string gives %s the terminated text it needs. 9 + 2 + 2 + 41 is again
    // 54 columns before the count.
    Add(s, "\n%9s%2d. %-41s%6ld%10.2f%%", " ", rule, std::string(RuleLabel(rule)).c_str(), n, Percent(n, read));
  }
  Add(s, "\n\n%6ld  %s\n", c.messageLines, "NUMBER MESSAGE RECORDS CREATED");
  return s;
}

int WriteStats200(TPass200& p) {
  TPass200Output& file = p.files.statistics;
  if (!file.IsOpen()) {
    ShowErrorMessage("Error writing to stat file.\nFile not open");
    return 0;
  }
  // "\n" as text mode writes it: CR LF.
  const std::string text = Stats200Text(p);
  std::string bytes;
  // Room for the text and one carriage return per 16 characters. This is an estimate, and the
  // string grows by itself if there are more lines.
  bytes.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  std::string reason;
  const bool written = file.Write(bytes, reason);
  std::string closeReason;
  // The file is closed even after a failed write, so it is not left open, and a failed close fails
  // the summary as well.
  const bool closed = file.Close(closeReason);
  if (written && closed) return 1;
  // If both steps failed, the reason of the write is shown, as it came first.
  ShowErrorMessage("Error writing to stat file " + (written ? closeReason : reason));
  return 0;
}

}  // namespace plox::vorel200
