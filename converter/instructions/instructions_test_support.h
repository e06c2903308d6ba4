// Fixtures of the instruction steps' tests: a work record prepared term by term (each term with a
// conversion entry whose flag columns are named, and a cancer entry for the cancer lists), the
// family tables copied from the sample table folder, a small conversion table of the results,
// and the grid and the message lines read back.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "converter/pass2/ConversionEntry.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200::testing_support {

// A term of a prepared record: where it stands, its number, code 1 of its entry and the entry
// columns that hold '1'.
struct StepTerm {
  int line = 0;
  int term = 0;
  std::string ern;
  std::vector<size_t> flags;
  std::string code1 = "R99";
};

// A conversion table row of a result: the number, code 1 and its late-effect number.
struct ResultRow {
  std::string ern;
  std::string code1;
  std::string lateEffect = {};
};

class StepFixture {
 public:
  StepFixture() { run.Open(); }

  // Copies the named tables of the sample table folder into the run's table folder.
  void SampleTables(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      const std::string bytes = FileBytes(testing_support::SampleTables() / name);
      ASSERT_FALSE(bytes.empty()) << name;
      ASSERT_TRUE(WriteFileAtomically(run.dir / name, bytes));
    }
  }
  // Builds a table of the run's folder from its text source.
  void Table(const std::string& name, const std::string& source) {
    const FixedTableLayout* layout = FindFixedTableLayout(name);
    ASSERT_NE(layout, nullptr) << name;
    std::string bytes;
    const RowReadResult result = BuildFixedTableFromText(*layout, source, name, bytes);
    ASSERT_EQ(result.status, RowReadResult::kRead) << result.message;
    ASSERT_TRUE(WriteFileAtomically(run.dir / name, bytes));
  }
  // CVTERN.W99 with "999999" and the given rows, every flag '0' and no recodes but the late effect.
  void Results(const std::vector<ResultRow>& rows) {
    std::string text =
        "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|FLAGS6|LATECLASS|TRAUMACLASS|DRUGCLASS|COLUMN174|"
        "MALE|NEWBORN|INFANT|CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE|TOXIC|"
        "THERAPYPOISON|CARRIED1|CARRIED2|CARRIED3|CARRIED4\n";
    std::vector<ResultRow> all = rows;
    all.push_back({"999999", "R99"});
    for (const ResultRow& r : all) {
      text += r.ern + "|" + r.code1 + "|||";
      for (int i = 0; i < 6; ++i) text += "00000000|";
      text += "0|0|0|0";
      for (int i = 0; i < 17; ++i) text += i == 8 ? "|" + r.lateEffect : "|";
      text += "\n";
    }
    Table("CVTERN.W99", text);
  }

  // Puts a term into the record with an entry of its own.
  void Term(const StepTerm& t) {
    TWorkRecord& rec = run.p->rec;
    TConversionEntry* e = rec.entries.Append();
    ASSERT_NE(e, nullptr);
    std::string columns(kEntryLength, '0');
    columns.replace(0, 6, t.ern);
    std::string code = t.code1;
    code.resize(5, ' ');
    columns.replace(entry::kCode1, 5, code);
    for (size_t f : t.flags) columns[f] = '1';
    e->columns = columns;
    e->codeSlots[1] = code;
    TEntityCell cell;
    cell.Set(t.ern, '0');
    rec.entities.Set(t.line, t.term, cell);
    rec.initialEntities.Set(t.line, t.term, cell);
    rec.entryIndex.Set(t.line, t.term, rec.entries.Count());
    if (t.term > rec.TermsOn(t.line)) rec.SetTermsOn(t.line, t.term);
    if (t.line > rec.lastLine) rec.lastLine = t.line;
    if (t.line < kFirstPart2Line && t.line > rec.lastPart1Line) rec.lastPart1Line = t.line;
  }
  void Terms(const std::vector<StepTerm>& terms) {
    for (const StepTerm& t : terms) Term(t);
  }
  TWorkRecord& Rec() { return run.p->rec; }
  // Gives the term its duration.
  void Duration(int line, int term, std::string_view code) {
    TDurationCell cell;
    cell.code = code;
    Rec().durations.Set(line, term, cell);
  }
  // Names the run's folder as its table folder.
  void Ready() {
    SetTableFolder(*run.p, run.dir.path());
    run.p->messageFiles = true;
  }

  // The cells of a line as "number.status@entry", separated by blanks.
  std::string Line(int line) const {
    const TWorkRecord& rec = run.p->rec;
    std::string out;
    for (int t = 1; t <= rec.TermsOn(line); ++t) {
      if (!out.empty()) out += ' ';
      const TEntityCell& cell = rec.entities.At(line, t);
      out += std::string(cell.Number()) + "." + cell.Status() + "@" + std::to_string(rec.entryIndex.At(line, t));
    }
    return out;
  }
  // The message texts written so far (the message file is closed for it).
  std::vector<std::string> Messages() {
    run.Close();
    return run.MessageTexts();
  }
  long Rule(std::string_view name) const { return run.p->counts.rules[static_cast<size_t>(SBSCRPT(name))]; }

  Pass2Run run;
};

}  // namespace plox::vorel200::testing_support
