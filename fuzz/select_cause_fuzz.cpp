// Reader: coding/engine/select_cause.cpp coding/engine/selection_state.cpp coding/engine/rules_*.cpp
// libFuzzer target for the QUIL stage's cause selection over arbitrary QIN records: the bytes
// after the first become the record (cut or blank-padded to 261 characters; its code string is
// what the selection parses), and the first byte chooses reject mode, the batch redirect and
// whether FOREIGN.2K8 counts as present. The selection runs with the sample code tables
// (sample/coding) and no output file open, so that it writes nothing and runs fast; a record
// that reaches its hundredth message line ends as in the record loop.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/quil_state.h"
#include "coding/engine/select_cause.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using namespace plox::quil;

namespace {

// The sample code tables, built once.
const plox::TestFolder& Tables() {
  static const plox::TestFolder folder;
  static const bool built = [] {
    plox::fuzzing::BuildSampleTables(folder.path(), {"coding"});
    return true;
  }();
  (void)built;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static plox::BatchUserDialogs quiet([](const std::string&) {});
  plox::SetUserDialogs(&quiet);
  static const bool named = [] {
    SetRunFileNames((Tables().path() / "FUZZ001.QIN").string(), Tables().path().string() + "/");
    return true;
  }();
  (void)named;
  QuilEngine& e = Engine();
  ClearWorkRecords();
  e.rejectMode = (data[0] & 1) != 0;
  e.batchFlag = (data[0] & 2) != 0;
  e.foreignTableMissing = (data[0] & 4) != 0;
  std::string qin(reinterpret_cast<const char*>(data) + 1, size - 1);
  qin.resize(kQinLength, ' ');
  e.record.qin = qin;
  BuildWorkRecord(qin, e.record.work);
  e.record.qrjLine = MakeQrjLine(qin);
  MakeQmsHeadLine(qin, e.messages.qmsLine);
  RestartMessageNumbering();
  try {
    SelectUnderlyingCause();
  } catch (const RecordRunaway&) {
  }
  return 0;
}
