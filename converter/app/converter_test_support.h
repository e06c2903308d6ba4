// Fixtures shared by the converter's tests: a program folder with its settings, data folder and
// table folder (the sample dictionary tables and an empty critical table), and stand-in passes
// that record their calls and write the files a run expects of them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "converter/app/ConverterTables.h"
#include "converter/app/clsVrl100200.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass2/SecondPass.h"

namespace plox::vorel200::testing_support {

namespace fs = std::filesystem;

// What a stand-in pass is told to do, and what it saw.
struct StandInScript {
  bool dictionaryLoads = true;
  bool cancelFirstPass = false;
  bool layoutUnknown = false;
  // Records the first pass reads; -1: the input's lines.
  long recordsRead = -1;
  bool secondPassFails = false;
  bool mergeFails = false;  // the .3MS cannot be made
  // Called by the first pass before it reads its input.
  std::function<void()> duringFirstPass;
  std::vector<std::string> calls;
};

// The first pass: the real processing tables of the table folder (TFirstPass), the input's lines
// counted (every line that is not empty), a .2IN line and, with the message files, a .1MS line
// per record; the .1ST and .3MS when asked.
class StandInFirstPass : public TFirstPass {
 public:
  explicit StandInFirstPass(StandInScript& script) : script_(script) {}
  bool PrepareDictionary(const TFirstPassFiles& files) override {
    script_.calls.push_back("PrepareDictionary");
    (void)files;
    return script_.dictionaryLoads;
  }
  long OpenDictionaryTable(xbase::Code4& code, const fs::path& tableFolder) override {
    script_.calls.push_back("OpenDictionaryTable");
    return TFirstPass::OpenDictionaryTable(code, tableFolder);
  }
  void CloseProcessingTables() override {
    script_.calls.push_back("CloseProcessingTables");
    TFirstPass::CloseProcessingTables();
  }
  TFirstPassResult Run(TFirstPassFiles& files) override {
    script_.calls.push_back("Run");
    if (script_.duringFirstPass) script_.duringFirstPass();
    TFirstPassResult result;
    if (files.inputStream != nullptr) {
      while (std::optional<std::string> line = read_line(files.inputStream, 1024)) {
        if (!line->empty()) ++result.recordsRead;
      }
    }
    if (script_.recordsRead >= 0) result.recordsRead = script_.recordsRead;
    for (long i = 0; i < result.recordsRead; ++i) {
      files.pass1OutputFile.Write("2IN record " + std::to_string(i + 1) + "\r\n");
      files.messagesFile.Write("message " + std::to_string(i + 1) + "\r\n");
    }
    result.cancelled = script_.cancelFirstPass;
    result.layoutUnknown = script_.layoutUnknown;
    return result;
  }
  bool WriteStatistics(const TFirstPassFiles& files) override {
    script_.calls.push_back("WriteStatistics");
    return WriteFileAtomically(files.statistics, "first-pass statistics\r\n");
  }
  bool MergeMessageFiles(const TFirstPassFiles& files) override {
    script_.calls.push_back("MergeMessageFiles");
    if (script_.mergeFails) {
      ShowMessage("Error opening files.  No .3MS created.");
      return false;
    }
    return WriteFileAtomically(ReplaceKind(files.messages, ".3MS"), "merged messages\r\n");
  }
  void FreeDictionary() override { script_.calls.push_back("FreeDictionary"); }

 private:
  StandInScript& script_;
};

// The second pass: QIN, the reject file and .2ST (rejects of 120 bytes, so that they stay); a
// failing pass writes part of its outputs first.
class StandInSecondPass : public ISecondPass {
 public:
  explicit StandInSecondPass(StandInScript& script) : script_(script) {}
  bool Run(const TSecondPassNames& names) override {
    script_.calls.push_back("SecondPass " + names.pass1Output.filename().string() + " -> " +
                            names.qinFile.filename().string() + ", " + names.rejectFile.filename().string() + ", " +
                            names.statistics.filename().string() + (names.messageFiles ? " with messages" : ""));
    const bool qin = WriteFileAtomically(names.qinFile, "QIN record\r\n");
    if (script_.secondPassFails) return false;
    return qin && WriteFileAtomically(names.rejectFile, std::string(118, 'R') + "\r\n") &&
           WriteFileAtomically(names.statistics, "second-pass statistics\r\n");
  }

 private:
  StandInScript& script_;
};

inline constexpr LocalDateTime kLogTime{2010, 10, 7, 9, 30, 0};

// A controller of the program folder with the stand-in passes of `script` and the log's clock at
// kLogTime.
inline std::unique_ptr<TVrl100200> StandInController(const fs::path& program, StandInScript& script) {
  auto controller = std::make_unique<TVrl100200>(program);
  controller->SetPasses(std::make_unique<StandInFirstPass>(script), std::make_unique<StandInSecondPass>(script));
  controller->SetClock([] { return kLogTime; });
  return controller;
}

// A program folder with PLOX2003.INI ("VOREL200" section), Data and Tables (the sample tables
// of the converter: BBD, ERN, the word files, the second pass's table files and the state table).
class ConverterFolders {
 public:
  ConverterFolders() {
    for (const fs::path& f : {program(), data(), tables()}) fs::create_directories(f);
    const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
    for (const char* name : {"BBD.DBF", "BBD.CDX", "ERN.DBF", "ERN.CDX", "DELWORD.FIL"}) {
      fs::copy_file(sample / name, tables() / name, fs::copy_options::overwrite_existing);
    }
    for (const TConverterTableFile& file : ConverterTableFiles()) {
      for (const std::string& name : {file.name, file.otherwise})
        if (!name.empty()) fs::copy_file(sample / name, tables() / name, fs::copy_options::overwrite_existing);
    }
    fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables" / "States03.txt", tables() / "States03.txt",
                  fs::copy_options::overwrite_existing);
    WriteSettings({});
  }
  fs::path program() const { return dir_ / "prog"; }
  fs::path data() const { return dir_ / "Data"; }
  fs::path tables() const { return dir_ / "Tables"; }
  // The "VOREL200" section with the two folders, the multiple-cause switch and `more` lines.
  void WriteSettings(const std::string& more, bool multipleCause = true) {
    EXPECT_TRUE(WriteFileAtomically(program() / "PLOX2003.INI",
                        "[VOREL200]\r\nDataPath=" + data().string() + "\r\nTablePath=" + tables().string() +
                            "\r\nMultipleCauseActive=" + (multipleCause ? "true" : "false") + "\r\n" + more));
  }
  // A .10N file of `records` lines in the data folder.
  void Make10N(const std::string& name, int records) {
    std::string text;
    for (int i = 1; i <= records; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%06d", i);
      text += "2009ZA" + std::string(number) + std::string(40, ' ') + "\r\n";
    }
    EXPECT_TRUE(WriteFileAtomically(data() / name, text));
  }
  std::string Log() const { return FileBytes(data() / kBatchLogName); }
  // The first `records` lines of a sample batch with their line ends: ADCONV1.10N (accepted
  // records, rejected ones, terms not in the dictionary) unless another is named.
  static std::string SampleRecords(int records, const char* batch = "ADCONV1.10N") {
    const std::string sample = FileBytes(fs::path(PLOX_SOURCE_DIR) / "sample" / "data" / batch);
    size_t end = 0;
    for (int line = 0; line < records && end != std::string::npos; ++line) {
      end = sample.find('\n', end);
      if (end != std::string::npos) ++end;
    }
    return sample.substr(0, end);
  }

 private:
  TestFolder dir_;
};

// The names of the entries of a folder, sorted.
inline std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace plox::vorel200::testing_support
