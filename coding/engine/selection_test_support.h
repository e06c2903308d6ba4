// What the selection's tests share: the sample code tables (sample/coding, built with the table
// layer's fixed-record builder into each test's table folder) and a table of selection cases, each
// one QIN record run through the QUIL stage with its expected decision state, selected cause and
// complete .QMS trace.
//
// With PLOX_PRINT_TRACE set in the environment every case prints what it produced, in the form of
// its row, to be reviewed before it is kept.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "coding/engine/quil_test_support.h"
#include "common/tables/FixedTable.h"

namespace plox::quil::testing {

// Builds every table of sample/coding into the folder.
inline void WriteSampleTables(const fs::path& folder) {
  const fs::path sources = fs::path(PLOX_SOURCE_DIR) / "sample" / "coding";
  for (const auto& entry : fs::directory_iterator(sources)) {
    const std::string name = FixedTableNameOfSource(entry.path().filename().string());
    if (name.empty()) continue;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(entry.path(), text)) << entry.path();
    WriteTable(folder, name, text);
  }
}

// One record of a selection table and what its selection must give.
struct SelectionCase {
  std::string name;
  std::string codes;
  std::string intentionalReject = " ";
  std::string rejectMark = "0";
  std::string manualCause;
  std::string place = " ";
  std::string manner = "N";
  std::string activity = " ";
  int state = 0;                   // the record's decision state at its end (19: agreed)
  std::string cause;               // the selected cause, without trailing blanks
  std::vector<std::string> trace;  // the .QMS lines after the head line: number, 2 blanks, text
};

inline QinFields FieldsOf(const SelectionCase& c, const std::string& certificate = "000001") {
  QinFields f;
  f.certificate = certificate;
  f.codes = c.codes;
  f.intentionalReject = c.intentionalReject;
  f.rejectMark = c.rejectMark;
  f.manualCause = c.manualCause;
  f.placeOfInjury = c.place;
  f.manner = c.manner;
  f.activity = c.activity;
  return f;
}

inline std::string TrimRight(const std::string& text) {
  const size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

inline std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

class SelectionTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    WriteSampleTables(tables());
  }

  struct Outcome {
    int state = 0;
    std::string cause;
    std::vector<std::string> trace;
    bool inOin = false;
  };

  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    LineReader in(file(name));
    std::string line;
    while (in.Next(line)) lines.push_back(line);
    return lines;
  }

  // The record alone through the stage.
  Outcome Run(const SelectionCase& c) {
    WriteInput({QinRecord(FieldsOf(c))});
    RunQuilInput();
    Outcome o;
    o.state = Engine().record.decisionState;
    o.cause = TrimRight(Engine().record.work.substr(50, 5));
    const std::vector<std::string> qms = Lines(RunFiles().messageName);
    for (size_t i = 1; i < qms.size(); ++i) o.trace.push_back(TrimRight(qms[i].substr(12)));
    o.inOin = exists(RunFiles().oinName) && !Lines(RunFiles().oinName).empty();
    return o;
  }

  void Check(const std::vector<SelectionCase>& cases) {
    const bool print = std::getenv("PLOX_PRINT_TRACE") != nullptr;
    for (const SelectionCase& c : cases) {
      SCOPED_TRACE(c.name);
      const Outcome o = Run(c);
      if (print) {
        std::printf("    // %s\n    .state = %d,\n    .cause = %s,\n    .trace = {\n", c.name.c_str(), o.state,
                    Quoted(o.cause).c_str());
        for (const std::string& line : o.trace) std::printf("        %s,\n", Quoted(line).c_str());
        std::printf("    }},\n");
      }
      EXPECT_EQ(o.state, c.state);
      EXPECT_EQ(o.cause, c.cause);
      EXPECT_EQ(o.trace, c.trace);
      EXPECT_EQ(o.inOin, c.state == 0 || c.state == 19);
    }
  }
};

}  // namespace plox::quil::testing
