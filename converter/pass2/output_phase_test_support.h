// Fixtures of the output phase's tests: a run over the sample tables, and
// work records prepared term by term (each term with an entry of its own codes and flags).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/OutputPhase.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200::testing_support {

// A run over the sample tables (ECCVTIN.W99 holds an E-code with every variant, one with '0'
// fields, V899, W30 with its on-road alternative, an X72 and a blank N-code) with a record
// loaded; terms are added to its work record directly.
class OutputPhaseTest : public ::testing::Test {
 public:
  void SetUp() override {
    run.Open();
    SetTableFolder(*run.p, SampleTables());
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
