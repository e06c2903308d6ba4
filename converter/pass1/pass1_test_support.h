// Fixtures of the first pass's tests: VOREL100 records of either layout built from named fields,
// and a run of the pass over a few records in a folder of its own, with every output read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/LocalClock.h"
#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"

namespace plox::vorel200::testing_support {

namespace fs = std::filesystem;

inline constexpr LocalDateTime kRunTime{2010, 10, 7, 9, 30, 0};

// The sample table folder the build fills (dictionary tables, word files, SUBERN.FIL), and the
// sample state table.
inline fs::path SampleTables() { return fs::path(PLOX_BINARY_DIR) / "sample" / "Tables"; }
inline fs::path SampleStateTable() { return fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt"; }

// A VOREL100 record: blanks, then each named field written at its place in the layout. Fields:
// year state cert coder lot section shipment filler code manner place activity sex month day age
// review injuryDate injuryAtWork surgeryDate part1 tobacco pregnancy femaleEdit injuryTime part2
// autopsy findings certifier aux stateData; `at:<position>` writes at a position of its own.
// Unset fields of a sound record have a plausible value; a 2003 record ends in its '.' mark.
class Vorel100 {
 public:
  explicit Vorel100(int layout = 2003) : layout_(layout) {
    Set("year", layout == 2002 ? "2002" : "2003").Set("state", "AD").Set("cert", "000001").Set("coder", "1");
    Set("lot", "0001").Set("section", "1").Set("shipment", "001").Set("filler", layout == 2002 ? "000000" : "00000000");
    Set("code", "1010").Set("month", "01").Set("day", "15").Set("sex", layout == 2002 ? "1" : "M");
    Set("age", layout == 2002 ? "065" : "1065").Set("manner", "N");
  }
  Vorel100& Set(std::string_view field, std::string_view value) {
    fields_[std::string(field)] = std::string(value);
    return *this;
  }
  // The record's line, without its line end.
  std::string Line() const {
    TLayoutOffsets o;
    TPass100 probe;
    probe.SetLayoutOffsets(layout_);
    o = probe.Offsets();
    const std::map<std::string, std::pair<int, int>> places = {
        {"year", {o.year, 4}}, {"state", {o.state, 2}}, {"cert", {o.certificate, 6}}, {"coder", {o.coderStatus, 1}},
        {"lot", {o.lot, 4}}, {"section", {o.section, 1}}, {"shipment", {o.shipment, 3}},
        {"filler", {o.filler, o.fillerLength}}, {"code", {o.recordCode, 4}}, {"manner", {o.manner, 1}},
        {"place", {o.placeCode, 1}}, {"activity", {o.activity, 1}}, {"sex", {o.sex, 1}}, {"month", {o.month, 2}},
        {"day", {o.day, 2}}, {"age", {o.age, o.ageLength}}, {"review", {o.review, 1}},
        {"injuryDate", {o.injuryDate, 8}}, {"injuryAtWork", {o.injuryAtWork, 1}},
        {"surgeryDate", {o.surgeryDate, 8}}, {"part1", {o.part1, 300}}, {"tobacco", {o.tobacco, 1}},
        {"pregnancy", {o.pregnancy, 1}}, {"femaleEdit", {o.femaleEdit, 1}}, {"injuryTime", {o.injuryTime, 4}},
        {"part2", {o.part2, 60}}, {"autopsy", {o.autopsy, 1}}, {"findings", {o.autopsyFindings, 1}},
        {"certifier", {o.certifier, 30}}, {"aux", {o.auxFile, 12}}, {"stateData", {o.stateData, 30}}};
    const size_t length = layout_ == 2002 ? kVorel100Length2002 : kVorel100Length;
    std::string line(length, ' ');
    for (const auto& [name, value] : fields_) {
      int position = 0;
      int width = static_cast<int>(value.size());
      if (name.rfind("at:", 0) == 0) {
        position = std::stoi(name.substr(3));
      } else {
        const auto place = places.find(name);
        EXPECT_NE(place, places.end()) << "no field " << name;
        if (place == places.end()) continue;
        EXPECT_GE(place->second.first, 0) << name << " is not a field of the " << layout_ << " layout";
        if (place->second.first < 0) continue;
        position = place->second.first;
        width = place->second.second;
      }
      for (int i = 0; i < width && i < static_cast<int>(value.size()); ++i) {
        if (static_cast<size_t>(position + i) < line.size()) line[static_cast<size_t>(position + i)] = value[static_cast<size_t>(i)];
      }
    }
    if (layout_ != 2002 && line[503] == ' ') line[503] = '.';
    return line;
  }

 private:
  int layout_;
  std::map<std::string, std::string> fields_;
};

// Lines of a file, its line ends (CR LF or LF) removed.
inline std::vector<std::string> FileLines(const fs::path& path) { return split_lines(FileBytes(path)); }

// What one run of the pass left.
struct PassOutput {
  bool completed = false;
  bool layoutUnknown = false;
  TPass100Counters counters;
  std::vector<std::string> in2;       // .2IN records
  std::vector<std::string> messages;  // .1MS lines
  std::vector<std::string> texts;     // the message texts, also with the message files off
  std::vector<std::string> termErrors;
  std::vector<std::string> rawRejects;
  std::string statistics;             // .1ST
  std::vector<std::string> shown;     // message boxes
  std::vector<std::string> faults;    // lines that are no record: "line: what is wrong"
};

// Runs of the pass in a folder of its own: Data for the batch's files, and the sample tables (or
// a copy of them, to be changed, with CopyTables).
class PassRunner {
 public:
  PassRunner() {
    fs::create_directories(Data());
    tables_ = SampleTables();
    pass_.SetClock([] { return kRunTime; });
  }
  fs::path Data() const { return dir_.path() / "Data"; }
  const fs::path& Tables() const { return tables_; }
  // Uses a copy of the sample table folder, with the sample state table, from now on.
  void CopyTables() {
    const fs::path copy = dir_.path() / "Tables";
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(SampleTables()))
      fs::copy_file(entry.path(), copy / entry.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(SampleStateTable(), copy / "States03.txt", fs::copy_options::overwrite_existing);
    tables_ = copy;
  }
  TFirstPass& Pass() { return pass_; }
  TPass100& Engine() { return pass_.Engine(); }

  // The pass over `lines` (each written with CR LF) as the batch `batch`.
  PassOutput Run(const std::vector<std::string>& lines, bool messageFiles = true, const std::string& batch = "TESTRUN") {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return RunText(text, messageFiles, batch);
  }
  PassOutput RunText(const std::string& text, bool messageFiles = true, const std::string& batch = "TESTRUN") {
    EXPECT_TRUE(WriteFileAtomically(Data() / (batch + ".10N"), text));
    FakeUserDialogs dialogs;
    ScopedUserDialogs scoped(dialogs);
    TFirstPassFiles files;
    files.batchName = batch;
    files.dataFolder = Data();
    files.input = Data() / (batch + ".10N");
    files.pass1Output = Data() / (batch + ".2IN");
    files.termErrors = Data() / (batch + ".1TE");
    files.statistics = Data() / (batch + ".1ST");
    files.messages = Data() / (batch + ".1MS");
    files.rawRejects = Data() / (batch + ".1RJ");
    files.invalidErns = Data() / (batch + ".1EE");
    files.tableFolder1 = tables_;
    files.tableFolder2 = tables_;
    files.messageFiles = messageFiles;
    files.OpenForRun();
    PassOutput out;
    files.formatFault = [&out](long line, const std::string& fault) {
      out.faults.push_back(std::to_string(line) + ": " + fault);
    };
    EXPECT_TRUE(pass_.PrepareDictionary(files));
    xbase::Code4 code;
    EXPECT_GT(pass_.OpenDictionaryTable(code, tables_), 0);
    pass_.OpenErnTable(code, tables_);
    Engine().CollectMessages(&out.texts);
    const TFirstPassResult result = pass_.Run(files);
    Engine().CollectMessages(nullptr);
    out.completed = !result.cancelled;
    out.layoutUnknown = result.layoutUnknown;
    EXPECT_TRUE(files.CloseAll());
    pass_.CloseProcessingTables();
    pass_.FreeDictionary();
    if (result.recordsRead > 0) {
      EXPECT_TRUE(pass_.WriteStatistics(files));
    }
    out.counters = Engine().Counters();
    out.in2 = FileLines(files.pass1Output);
    out.messages = FileLines(files.messages);
    out.termErrors = FileLines(files.termErrors);
    out.rawRejects = FileLines(files.rawRejects);
    if (fs::exists(files.statistics)) out.statistics = FileBytes(files.statistics);
    out.shown = dialogs.Texts();
    return out;
  }

 private:
  TestFolder dir_;
  fs::path tables_;
  TFirstPass pass_;
};

// The codes area of a .2IN record as "LLPPNNNNNN" entries, without the unfilled ones.
inline std::vector<std::string> Entries(const std::string& in2) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < 15; ++i) {
    const std::string entry = in2.substr(43 + 10 * i, 10);
    if (entry != std::string(10, '0')) entries.push_back(entry);
  }
  return entries;
}

// The durations area as "LLPPDDD" entries, without the unfilled ones.
inline std::vector<std::string> Durations(const std::string& in2) {
  std::vector<std::string> entries;
  for (size_t i = 0; i < 15; ++i) {
    const std::string entry = in2.substr(193 + 7 * i, 7);
    if (entry != std::string(7, '0')) entries.push_back(entry);
  }
  return entries;
}

}  // namespace plox::vorel200::testing_support
