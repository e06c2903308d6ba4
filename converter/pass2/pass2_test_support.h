// Fixtures of the second pass's tests: .2IN records built from named fields and terms, and a
// run state over a folder of its own whose output files are read back after closing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200::testing_support {

namespace fs = std::filesystem;

inline constexpr LocalDateTime kRunDay{2010, 10, 7, 9, 30, 0};

// The sample table folder the build fills.
inline fs::path SampleTables() { return fs::path(PLOX_BINARY_DIR) / "sample" / "Tables"; }

// A .2IN record: blanks, the codes and durations areas and the terms per line of '0', then each
// named field at its column. Fields: year state cert coder lot section shipment filler code month
// day sex age review tobacco pregnancy femaleEdit manner injuryDate injuryTime injuryAtWork
// autopsy findings certifier surgeryDate activity place lastPart1 lastLine primaryUnknown noPart2
// status aux stateData; `at:<column>` writes at a column of its own. Terms go into the codes
// area in the order they are added, their durations into the durations area, and the terms per
// line and the last lines are counted from them unless set.
class Pass2In {
 public:
  Pass2In() {
    Set("year", "2003").Set("state", "AD").Set("cert", "000001").Set("coder", "1").Set("lot", "0001");
    Set("section", "1").Set("shipment", "001").Set("code", "1010").Set("month", "01").Set("day", "15");
    Set("sex", "M").Set("age", "1065").Set("manner", "N").Set("status", "0");
  }
  Pass2In& Set(std::string_view field, std::string_view value) {
    fields_[std::string(field)] = std::string(value);
    return *this;
  }
  Pass2In& Term(int line, int term, std::string_view ern, std::string_view duration = {}) {
    terms_.push_back({line, term, std::string(ern), std::string(duration)});
    return *this;
  }
  std::string Line() const {
    static const std::map<std::string, std::pair<size_t, size_t>> kPlaces = {
        {"year", {0, 4}}, {"state", {4, 2}}, {"cert", {6, 6}}, {"coder", {12, 1}}, {"lot", {13, 4}},
        {"section", {17, 1}}, {"shipment", {18, 3}}, {"filler", {21, 8}}, {"code", {29, 4}}, {"month", {33, 2}},
        {"day", {35, 2}}, {"sex", {37, 1}}, {"age", {38, 4}}, {"review", {42, 1}}, {"tobacco", {298, 1}},
        {"pregnancy", {299, 1}}, {"femaleEdit", {300, 1}}, {"manner", {301, 1}}, {"injuryDate", {302, 8}},
        {"injuryTime", {310, 4}}, {"injuryAtWork", {314, 1}}, {"autopsy", {315, 1}}, {"findings", {316, 1}},
        {"certifier", {317, 30}}, {"surgeryDate", {347, 8}}, {"activity", {355, 1}}, {"place", {356, 1}},
        {"lastPart1", {381, 2}}, {"lastLine", {383, 2}}, {"primaryUnknown", {385, 1}}, {"noPart2", {386, 1}},
        {"status", {387, 1}}, {"aux", {388, 12}}, {"stateData", {400, 30}}};
    std::string line(kPass200InputLength, ' ');
    auto put = [&](size_t column, std::string_view value) {
      for (size_t i = 0; i < value.size() && column + i < line.size(); ++i) line[column + i] = value[i];
    };
    put(43, std::string(255, '0'));
    put(357, std::string(24, '0'));
    int counts[13] = {};
    int lastPart1 = 0, last = 0, durations = 0;
    for (size_t n = 0; n < terms_.size() && n < 15; ++n) {
      const TermAt& t = terms_[n];
      char entry[16];
      std::snprintf(entry, sizeof entry, "%02d%02d", t.line, t.term);
      put(43 + 10 * n, std::string(entry) + t.ern);
      if (!t.duration.empty()) {
        put(193 + 7 * static_cast<size_t>(durations), std::string(entry) + t.duration);
        ++durations;
      }
      if (t.line >= 1 && t.line <= 12) ++counts[t.line];
      if (t.line < 10 && t.line > lastPart1) lastPart1 = t.line;
      if (t.line > last) last = t.line;
    }
    char number[16];
    for (int l = 1; l <= 12; ++l) {
      std::snprintf(number, sizeof number, "%02d", counts[l]);
      put(357 + 2 * static_cast<size_t>(l - 1), number);
    }
    std::snprintf(number, sizeof number, "%02d", lastPart1);
    put(381, number);
    std::snprintf(number, sizeof number, "%02d", last);
    put(383, number);
    for (const auto& [name, value] : fields_) {
      if (name.rfind("at:", 0) == 0) {
        put(static_cast<size_t>(std::stoul(name.substr(3))), value);
        continue;
      }
      const auto place = kPlaces.find(name);
      EXPECT_NE(place, kPlaces.end()) << "no field " << name;
      if (place == kPlaces.end()) continue;
      std::string v = value.substr(0, place->second.second);
      v.resize(place->second.second, ' ');
      put(place->second.first, v);
    }
    return line;
  }

 private:
  struct TermAt {
    int line;
    int term;
    std::string ern;
    std::string duration;
  };
  std::map<std::string, std::string> fields_;
  std::vector<TermAt> terms_;
};

// A run state whose files are in a folder of its own; every box goes to `dialogs`.
class Pass2Run {
 public:
  Pass2Run() : p(std::make_unique<TPass200>()), scoped_(dialogs) { p->clock = [] { return kRunDay; }; }
  ~Pass2Run() { Close(); }

  // Opens QIN, the reject file (.VRJ or .2RJ), .2ST and with the message files .2MS and .2ER.
  void Open(bool messageFiles = true, bool multipleCauseActive = true) {
    p->messageFiles = messageFiles;
    p->multipleCauseActive = multipleCauseActive;
    std::string reason;
    ASSERT_TRUE(p->files.qin.Open(dir / "B1.QIN", reason)) << reason;
    ASSERT_TRUE(p->files.reject.Open(dir / (multipleCauseActive ? "B1.VRJ" : "B1.2RJ"), reason)) << reason;
    ASSERT_TRUE(p->files.statistics.Open(dir / "B1.2ST", reason)) << reason;
    if (messageFiles) {
      ASSERT_TRUE(p->files.messages.Open(dir / "B1.2MS", reason)) << reason;
      ASSERT_TRUE(p->files.attention.Open(dir / "B1.2ER", reason)) << reason;
    }
  }
  // Puts every open file in place.
  void Close() {
    std::string reason;
    for (TPass200Output* f : {&p->files.qin, &p->files.reject, &p->files.statistics, &p->files.messages,
                              &p->files.attention, &p->files.echo})
      EXPECT_TRUE(f->Close(reason)) << reason;
  }
  // Loads a record as the record conversion does: message number 0, load, reset.
  void Load(const std::string& line) {
    SetPass200Input(p->rec, line);
    p->rec.messageNumber = 0;
    ++p->counts.recordsRead;
    LoadPass200Record(*p);
    ResetWorkRecord(*p);
  }
  std::string File(const std::string& name) const { return FileBytes(dir / name); }
  // The lines of a file without their CR LF.
  std::vector<std::string> Lines(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string bytes = File(name);
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\n', start);
      if (end == std::string::npos) end = bytes.size();
      std::string line = bytes.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  // The texts (from column 17) of the .2MS lines.
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const std::string& line : Lines("B1.2MS")) texts.push_back(line.size() > 17 ? line.substr(17) : std::string());
    return texts;
  }

  TestFolder dir;
  FakeUserDialogs dialogs;
  std::unique_ptr<TPass200> p;

 private:
  ScopedUserDialogs scoped_;
};

}  // namespace plox::vorel200::testing_support
