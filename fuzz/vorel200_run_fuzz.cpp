// Reader: converter/app/clsVrl100200.cpp converter/pass1/FirstPass.cpp converter/pass1/Pass100Run.cpp converter/pass1/Pass100Stats.cpp converter/pass1/Pass100Output.cpp converter/pass1/RejectReport.cpp converter/pass2/SecondPass.cpp converter/pass2/Pass200Files.cpp converter/pass2/Pass200Run.cpp converter/pass2/Pass200Stats.cpp
// The converter as File > Open, Process > All Records, View/Reports and Tools > Sequence Check
// run it over an arbitrary .10N file of the data folder, with the sample tables: the open, both
// passes with their statistics, the end-of-run clean-up, the statistics and the rejects shown
// (the .VRJ formatted into its .RPT) and the sequence check of the file. The input is the .10N
// file, then, after the mark "\0PLOX-VRJ\0", a reject file that takes the place of the run's
// .VRJ before the rejects are shown. Whatever the bytes: every step ends; the .10N keeps its
// bytes; no file is left under a temporary name; the run leaves no empty by-product but its QIN
// file; the formatted rejects end each line with CR LF.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/base/FakeSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "converter/app/clsVrl100200.h"
#include "fuzz/converter_tables.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

constexpr std::string_view kVrjMark{"\0PLOX-VRJ\0", 10};

const fs::path& Tables() {
  static const fs::path folder = [] {
    const fs::path tables = fuzzing::FreshFolder("converter-tables");
    fuzzing::BuildConverterTables(tables);
    return tables;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  fuzzing::QuietDialogs dialogs;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<std::string_view> rejects;
  if (const size_t mark = bytes.find(kVrjMark); mark != std::string_view::npos) {
    rejects = bytes.substr(mark + kVrjMark.size());
    bytes = bytes.substr(0, mark);
  }

  const fs::path root = fuzzing::FreshFolder("vorel200");
  const fs::path program = root / "prog", batches = root / "data";
  fs::create_directories(program);
  fs::create_directories(batches);
  fuzzing::WriteBytes(program / "PLOX2003.INI", "[VOREL200]\r\nDataPath=" + batches.string() + "\r\nTablePath=" +
                                                    Tables().string() + "\r\nMultipleCauseActive=true\r\n");
  const fs::path input = batches / "FUZZ001.10N";
  fuzzing::WriteBytes(input, bytes);
  {
    vorel200::TVrl100200 converter(program);
    converter.SetClock([] { return LocalDateTime{2010, 10, 7, 9, 30, 0}; });
    dialogs.Shared().openAnswers.push_back(input.string());
    FUZZ_REQUIRE(converter.FileOpen());
    converter.ProcessAll();
    for (const auto& entry : fs::directory_iterator(batches)) {
      const std::string name = entry.path().filename().string();
      FUZZ_REQUIRE(name.find(".tmp$") == std::string::npos);
      if (name.find(".QIN") == std::string::npos && name != "FUZZ001.10N") FUZZ_REQUIRE(fs::file_size(entry.path()) > 0);
    }
    converter.ViewReportOfKind(".1ST");
    converter.ViewReportOfKind(".2ST");
    if (rejects) fuzzing::WriteBytes(batches / "FUZZ001.VRJ", *rejects);
    if (converter.ViewRejectReport()) {
      const std::string report = FileBytes(batches / "FUZZ001.RPT");
      for (size_t i = 0; i < report.size(); ++i) {
        if (report[i] == '\n') FUZZ_REQUIRE(i > 0 && report[i - 1] == '\r');
      }
    }
    dialogs.Shared().sequenceCheckAnswers.push_back({});
    converter.SequenceCheck();
    converter.FileClose();
  }
  FUZZ_REQUIRE(FileBytes(input) == bytes);
  return 0;
}
