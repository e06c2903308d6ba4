// The harness of the record conversion's tests: runs .2IN records through ConvertRecord over a
// table folder (the built sample tables unless told) and shows what the conversion left, the
// grid with its statuses and entry indexes, the entries, the flags, the default steps that ran
// and the .2MS lines of the latest record.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/WorkRecordText.h"
#include "converter/pass2/pass2_test_support.h"

namespace plox::vorel200::testing_support {

class ConvertRecordHarness : public Pass2Run {
 public:
  explicit ConvertRecordHarness(const fs::path& tables = SampleTables()) {
    Open(/*messageFiles=*/true);
    messages_ = std::tmpfile();
    if (messages_ != nullptr) p->files.messages.UseStream(messages_);
    SetTableFolder(*p, tables);
    p->noteStep = [this](std::string_view name) { steps.emplace_back(name); };
  }
  ~ConvertRecordHarness() {
    Close();
    if (messages_ != nullptr) std::fclose(messages_);
  }

  // Converts one record; the steps and message lines of the record before it are forgotten.
  int Convert(const Pass2In& record) { return Convert(record.Line()); }
  int Convert(const std::string& line) {
    steps.clear();
    if (messages_ != nullptr) messagesFrom_ = std::ftell(messages_);
    SetPass200Input(p->rec, line);
    ++p->counts.recordsRead;
    return ConvertRecord(*p);
  }
  // Loads a record as the record conversion does, for a test that runs single steps on it.
  void Prepare(const Pass2In& record) {
    steps.clear();
    if (messages_ != nullptr) messagesFrom_ = std::ftell(messages_);
    Load(record.Line());
  }

  // The texts (from column 17) of the .2MS lines of the latest record.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    if (messages_ == nullptr) return texts;
    std::fflush(messages_);
    const long end = std::ftell(messages_);
    std::string bytes(static_cast<size_t>(end - messagesFrom_), '\0');
    std::fseek(messages_, messagesFrom_, SEEK_SET);
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), messages_);
    bytes.resize(read);
    std::fseek(messages_, end, SEEK_SET);
    size_t start = 0;
    while (start < bytes.size()) {
      size_t stop = bytes.find('\n', start);
      if (stop == std::string::npos) stop = bytes.size();
      std::string text = bytes.substr(start, stop - start);
      if (!text.empty() && text.back() == '\r') text.pop_back();
      texts.push_back(text.size() > 17 ? text.substr(17) : std::string());
      start = stop + 1;
    }
    return texts;
  }
  bool HasMessage(std::string_view text) const {
    for (const std::string& m : Messages())
      if (m == text) return true;
    return false;
  }

  const TWorkRecord& Rec() const { return p->rec; }
  std::string Cell(int line, int term) const { return p->rec.entities.At(line, term).text.Str(); }
  int Index(int line, int term) const { return p->rec.entryIndex.At(line, term); }
  long Rule(std::string_view name) const { return p->counts.rules[static_cast<size_t>(SBSCRPT(name))]; }

  // Everything above as text, for a test's failure message or a look at one record.
  std::string Describe() const {
    std::string out = DescribeWorkRecord(p->rec);
    for (const std::string& s : steps) out += "step " + s + "\n";
    for (const std::string& m : Messages()) out += "ms " + m + "\n";
    return out;
  }

  std::vector<std::string> steps;

 private:
  std::FILE* messages_ = nullptr;
  long messagesFrom_ = 0;
};

}  // namespace plox::vorel200::testing_support
