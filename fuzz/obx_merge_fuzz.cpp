// Reader: coding/frontend/clsObxMerge.cpp coding/frontend/QuilRecordLines.cpp
// The merge of .OBX records over arbitrary files: the input is split into files at each byte 0
// and into lines at LF. Whatever the records hold, no year, state and certificate (a record's
// first 12 characters, in any letter case) of an input is lost, the result is in the merge's order,
// and every record of the result is a record of an input. Then File > Merge Multiple OBLONIX
// Files over the same files in the data folder (the first eight, chosen in their order, every
// question answered Yes): the file it writes holds exactly the merge of the records as it reads
// them from the files; a merge that writes nothing leaves no file; no file is current afterwards.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsObxMerge.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// The picker choosing the files named OBX0001.OBX, OBX0002.OBX, ... in that order.
class InOrder : public plox::TVorelMergeFilesDlg {
 public:
  int ShowModal() override {
    const std::vector<std::string> items = SourceItems();
    for (const std::string& item : items) {
      const auto& now = SourceItems();
      for (size_t i = 0; i < now.size(); ++i) {
        if (now[i] != item) continue;
        Select(List::Source, static_cast<int>(i));
        IncludeBtnClick();
        break;
      }
    }
    return plox::mrOk;
  }
};

using plox::fuzzing::QuilRecords;

void FileLayer(const std::vector<std::string>& parts) {
  plox::fuzzing::QuietDialogs dialogs(plox::mrYes);
  const fs::path root = plox::fuzzing::FreshFolder("obx-merge");
  const fs::path program = root / "prog", batches = root / "data";
  fs::create_directories(program);
  fs::create_directories(batches);
  plox::fuzzing::WriteQuilSettings(program, batches, program);
  std::vector<std::vector<std::string>> files;
  for (size_t i = 0; i < parts.size() && i < 8; ++i) {
    const fs::path path = batches / ("OBX000" + std::to_string(i + 1) + ".OBX");
    plox::fuzzing::WriteBytes(path, parts[i]);
    files.push_back(QuilRecords(path));
  }
  plox::SetMergeFilesDlgFactory([] { return std::make_unique<InOrder>(); });
  plox::quil::TQuil quil(program);
  dialogs.Shared().newFileAnswers.push_back({plox::mrOk, "MRG0001"});
  plox::quil::TObxMerge merge(quil);
  merge.Run();
  plox::SetMergeFilesDlgFactory({});
  FUZZ_REQUIRE(quil.CurrentFileName().empty());
  const fs::path target = batches / "MRG0001.OBX";
  FUZZ_REQUIRE(merge.Done().written == fs::exists(target));
  if (!merge.Done().written) return;
  // A record read back loses CRs at its end: they go with the line end it was written with.
  const auto strip = [](std::string r) {
    while (!r.empty() && r.back() == '\r') r.pop_back();
    return r;
  };
  const plox::quil::TMergedList expected = plox::quil::MergeRecords(files);
  std::vector<std::string> written = QuilRecords(target), wanted;
  for (const std::string& r : expected) {
    if (!strip(r).empty()) wanted.push_back(strip(r));
  }
  for (std::string& r : written) r = strip(r);
  FUZZ_REQUIRE(written == wanted);
}

std::string Key(const std::string& line) {
  std::string key = line.substr(0, 12);
  for (char& c : key) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return key;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::vector<std::string>> files(1);
  std::string line;
  for (size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (c == '\0') {
      if (!line.empty()) files.back().push_back(line);
      line.clear();
      files.emplace_back();
    } else if (c == '\n') {
      if (!line.empty()) files.back().push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) files.back().push_back(line);

  // The file layer over the same bytes, each file as it stands.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) parts.emplace_back();
    else parts.back() += static_cast<char>(data[i]);
  }
  FileLayer(parts);

  const plox::quil::TMergedList merged = plox::quil::MergeRecords(files);
  std::set<std::string> keys, inputs;
  for (const std::string& r : merged) keys.insert(Key(r));
  for (const auto& file : files) {
    for (const std::string& r : file) {
      FUZZ_REQUIRE(keys.count(Key(r)) == 1);
      inputs.insert(r);
    }
  }
  const plox::quil::TCaseInsensitiveLess less;
  const std::string* previous = nullptr;
  for (const std::string& r : merged) {
    FUZZ_REQUIRE(inputs.count(r) == 1);
    if (previous != nullptr) FUZZ_REQUIRE(!less(r, *previous));
    previous = &r;
  }
  return 0;
}
