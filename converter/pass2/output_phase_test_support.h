// Fixtures of the output phase's tests: a run whose table folder holds a small ECCVTIN.W99, and
// work records prepared term by term (each term with an entry of its own codes and flags).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/OutputPhase.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200::testing_support {

// The E-code rules of the tests: an E-code with every variant, one with '0' fields, V899, W30
// with its on-road alternative (W31 and W24 too), an X72, a blank N-code (W00) and "?????".
inline constexpr std::string_view kEcCvtinSource =
    "ECODE | SUICIDE | HOMICIDE | UNDETERMINED | LATEEFFECT | NCODE | ALTERNATIVE\n"
    "W19   | X80     | Y30      | Y34          | Y86        | T149  | 0\n"
    "W00   | X80     | Y01      | Y30          | Y86        |       | 0\n"
    "W24   | X81     | Y31      | Y32          | Y86        | T141  | V091\n"
    "W30   | X81     | Y31      | Y32          | Y86        | T142  | V094\n"
    "W31   | X81     | Y31      | Y32          | Y86        | T143  | V095\n"
    "X72   | X72     | X93      | Y22          | Y87        | T141  | Y22\n"
    "X99   | 0       | 0        | 0            | 0          | 0     | 0\n"
    "V899  | X82     | Y03      | Y32          | Y85        | T149  | 0\n"
    "X42   | X62     | X85      | Y12          | Y86        | T405  | 0\n"
    "Y86   | 0       | 0        | 0            | 0          | T909  | 0\n"
    "X84   | 0       | 0        | 0            | Y870       | T149  | 0\n"
    "Y09   | 0       | 0        | 0            | Y871       | T149  | 0\n"
    "?????  | X8381   | Y0991    | Y3491        | Y86        | T149  | V9581\n";

inline void WriteFixedTable(const fs::path& folder, std::string_view name, std::string_view source) {
  std::string bytes;
  const RowReadResult result = BuildFixedTableFromText(*FindFixedTableLayout(name), source, name, bytes);
  ASSERT_EQ(result.status, RowReadResult::kRead) << result.message;
  ASSERT_TRUE(WriteFileAtomically(folder / std::string(name), bytes));
}

// A run over the test ECCVTIN with a record loaded; terms are added to its work record directly.
class OutputPhaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    run.Open();
    WriteFixedTable(run.dir.path(), "ECCVTIN.W99", kEcCvtinSource);
    SetTableFolder(*run.p, run.dir.path());
    Load(Pass2In());
  }
  void Load(const Pass2In& in) { run.Load(in.Line()); }

  TWorkRecord& Rec() { return run.p->rec; }

  // A term at (line, term) with an entry of its own: the number, codes 1 to 3 and term status.
  // The terms per line, the last lines, the entity entry 1 and the term total follow the terms.
  TConversionEntry& Term(int line, int term, std::string_view ern, std::string_view code1, std::string_view code2 = {},
                         std::string_view code3 = {}, char status = '0') {
    TWorkRecord& rec = Rec();
    TEntityCell cell;
    cell.Set(ern, status);
    rec.entities.Set(line, term, cell);
    TConversionEntry* e = rec.entries.Append();
    EXPECT_NE(e, nullptr);
    std::string columns(kEntryLength, '0');
    columns.replace(0, 6, std::string(ern).substr(0, 6));
    e->columns = columns;
    const std::string_view codes[] = {code1, code2, code3};
    for (size_t k = 1; k <= 3; ++k) {
      std::string code(codes[k - 1]);
      code.resize(5, ' ');
      e->codeSlots[k] = code;
    }
    rec.entryIndex.Set(line, term, rec.entries.Count());
    if (rec.TermsOn(line) < term) rec.SetTermsOn(line, term);
    if (line < kFirstPart2Line && line > rec.lastPart1Line) rec.lastPart1Line = line;
    if (line > rec.lastLine) rec.lastLine = line;
    if (rec.termEntries[1].line == 0) rec.termEntries[1] = {line, term, FixedText<6>(ern)};
    ++rec.termTotal;
    return *e;
  }
  static void Flag(TConversionEntry& e, size_t column) { e.columns.SetAt(column, '1'); }

  // The .2MS texts, once the files are closed.
  std::vector<std::string> Messages() {
    run.Close();
    return run.MessageTexts();
  }
  // The texts other than the first message of each record.
  std::vector<std::string> StepMessages() {
    std::vector<std::string> texts;
    for (std::string& t : Messages())
      if (t != "*** START PROCESSING WITH VOREL200") texts.push_back(std::move(t));
    return texts;
  }
  static bool Holds(const std::vector<std::string>& texts, std::string_view text) {
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }

  Pass2Run run;
};

}  // namespace plox::vorel200::testing_support
