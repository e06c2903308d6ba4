// Reader: converter/pass2/ConvertRecord.cpp converter/pass2/WorkRecord.cpp converter/pass2/WorkRecordText.cpp converter/pass2/ConvertErn.cpp
// Any text as a .2IN file through VOREL200's second pass with the instruction steps installed
// (the run of the converter, message files on), against the sample tables of the second pass.
// The pass must end without an exception; it writes only whole QIN records of 261 characters
// and CR LF, and leaves no file under a temporary name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/platform/atomic_file.h"
#include "converter/instructions/InstallSteps.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/SecondPass.h"
#include "converter/pass2/WorkRecord.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox::vorel200;

struct Setup {
  plox::fuzzing::SilentDialogs dialogs;
  plox::ScopedUserDialogs scoped{dialogs};
  fs::path tables = plox::fuzzing::FreshFolder("pass200-record-tables");
  fs::path data = plox::fuzzing::FreshFolder("pass200-record-data");
  TSecondPassNames names;

  Setup() {
    InstallInstructionSteps();
    plox::fuzzing::BuildSampleTables(tables, {"converter", "coding"});
    names.batchName = "FUZZ200";
    names.pass1Output = data / "FUZZ200.2IN";
    names.dataFolder = data;
    names.tableFolder = tables;
    names.qinFile = data / "FUZZ200.QIN";
    names.rejectFile = data / "FUZZ200.VRJ";
    names.statistics = data / "FUZZ200.2ST";
    names.messageFiles = true;
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  Setup& s = TheSetup();
  if (size > 16384) return 0;
  plox::fuzzing::WriteBytes(s.names.pass1Output, std::string_view(reinterpret_cast<const char*>(bytes), size));
  TSecondPass pass(&ConvertRecord);
  pass.Run(s.names);

  std::string qin;
  if (plox::ReadWholeFile(s.names.qinFile, qin)) {
    FUZZ_REQUIRE(qin.size() % (kQinLength + 2) == 0);
    for (size_t at = 0; at < qin.size(); at += kQinLength + 2) FUZZ_REQUIRE(qin.compare(at + kQinLength, 2, "\r\n") == 0);
  }
  for (const auto& entry : fs::directory_iterator(s.data))
    FUZZ_REQUIRE(entry.path().filename().string().find(".tmp$") == std::string::npos);
  return 0;
}
