// Reader: coding/frontend/clsQuil.cpp coding/frontend/clsQuilCommands.cpp coding/frontend/clsQuilMenuState.cpp
// The coding front end's File > Open over an arbitrary file of the data folder, then Process >
// QUIL Input. Byte 0 picks the kind of the file opened (0 .QIN, 1 the answer file .ANS beside a
// .QIN of the batch, 2 .OBX); the rest is the file, and after the mark "\0PLOX-VRJ\0" its .VRJ
// namesake. The open checks the layout (a layout before 2003 is refused) and the data year (the
// question answered Yes); the run stands in for the stage and records what it saw. Whatever the
// bytes: a refused file leaves no file open; while an answer file runs, its records are the
// .QIN's and the batch's own .QIN waits as its .QI2; after the run the answer file holds what
// the stage saw and the .QIN its own bytes again; no file of the folder is lost.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "coding/engine/quil_files.h"
#include "coding/frontend/QuilStages.h"
#include "coding/frontend/QuilWindow.h"
#include "coding/frontend/clsQuil.h"
#include "coding/frontend/clsQuilCommands.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using namespace plox::quil;

constexpr std::string_view kVrjMark{"\0PLOX-VRJ\0", 10};

// What the stand-in saw at its run.
struct Seen {
  int runs = 0;
  std::string input;            // the run's input file
  std::string inputBytes;       // its bytes
  std::optional<std::string> waiting;  // the .QI2 of the batch, when there was one
};

class StandIn : public IQuilStages {
 public:
  explicit StandIn(Seen& seen, fs::path qi2) : seen_(seen), qi2_(std::move(qi2)) {}
  void RunQuilInput() override {
    ++seen_.runs;
    seen_.input = RunFiles().inputPath;
    seen_.inputBytes = FileBytes(RunFiles().inputPath);
    if (fs::exists(qi2_)) seen_.waiting = FileBytes(qi2_);
  }
  bool RunQuilRejects() override { return true; }
  int RunOblonix(bool) override { return 1; }
  StageOutcome LastStageOutcome() override { return {StageEnd::kFinished, StopCause::kNone}; }
  void SetStartedWithArguments(bool) override {}
  void SetReprocessSwitch(const std::string&) override {}

 private:
  Seen& seen_;
  fs::path qi2_;
};

// The batch's own .QIN beside an answer file: one record of 2010.
std::string OwnInput() {
  std::string record = "2010ZA000001" + std::string(249, ' ');
  record[43] = '0';
  return record + "\r\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzing::QuietDialogs dialogs(mrYes);
  const char* const kinds[] = {".QIN", ".ANS", ".OBX"};
  const std::string kind = kinds[data[0] % 3];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::optional<std::string_view> vrj;
  if (const size_t mark = bytes.find(kVrjMark); mark != std::string_view::npos) {
    vrj = bytes.substr(mark + kVrjMark.size());
    bytes = bytes.substr(0, mark);
  }

  const fs::path root = fuzzing::FreshFolder("quil-open");
  const fs::path program = root / "prog", batches = root / "data", tables = root / "tables";
  for (const fs::path& f : {program, batches, tables}) fs::create_directories(f);
  fuzzing::WriteQuilSettings(program, batches, tables);
  fuzzing::WriteBytes(tables / "TABA.2KX", "");
  const fs::path file = batches / ("ABC1234" + kind);
  fuzzing::WriteBytes(file, bytes);
  const fs::path qin = batches / "ABC1234.QIN", qi2 = batches / "ABC1234.QI2";
  if (kind == ".ANS") fuzzing::WriteBytes(qin, OwnInput());
  if (vrj) fuzzing::WriteBytes(batches / "ABC1234.VRJ", *vrj);

  Seen seen;
  TQuil quil(program);
  quil.SetStages(std::make_unique<StandIn>(seen, qi2));
  TStateQuilWindow window("Quil");
  TQuilCommands commands(quil, window);
  commands.FormCreate();
  dialogs.Shared().openAnswers.push_back(file.string());
  commands.FileOpenMnuClick();
  if (!quil.FileIsOpen()) {
    FUZZ_REQUIRE(FileBytes(file) == bytes);
    return 0;
  }
  FUZZ_REQUIRE(fs::path(quil.CurrentFileName()).filename() == file.filename());
  commands.ProcessQUILInputMnuClick();
  if (kind == ".ANS" && seen.runs > 0) {
    // The answer file ran in the place of the input, the input waiting beside it.
    FUZZ_REQUIRE(fs::path(seen.input).filename() == "ABC1234.QIN");
    FUZZ_REQUIRE(seen.waiting && *seen.waiting == OwnInput());
    FUZZ_REQUIRE(FileBytes(file) == seen.inputBytes);
    FUZZ_REQUIRE(FileBytes(qin) == OwnInput());
    FUZZ_REQUIRE(!fs::exists(qi2));
  }
  if (kind != ".ANS") FUZZ_REQUIRE(fs::exists(file));
  FUZZ_REQUIRE(!vrj || fs::exists(batches / "ABC1234.VRJ"));
  return 0;
}
