// Reader: coding/engine/quil_stage.cpp coding/engine/quil_files.cpp coding/engine/quil_messages.cpp
// libFuzzer target for the QUIL stage's readers over arbitrary bytes: the QIN reader with the
// work record, the QRJ and QMS lines of each record, and, chosen by the first byte, a whole run of
// the stage over the bytes (a selection that writes messages, decision states and .OIN records
// from the record's own characters), a rerun of rejects with the bytes as the old reject list, or
// the listings, the sort in place and the rebuild of the .OIN file over the bytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "coding/engine/code_tables.h"
#include "coding/engine/quil_files.h"
#include "coding/engine/quil_messages.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/quil_state.h"
#include "common/base/UserDialogs.h"
#include "common/platform/test_folder.h"
#include "common/tables/FixedTable.h"

namespace fs = std::filesystem;
using namespace plox::quil;

namespace {

void Write(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteTable(const fs::path& folder, const char* name, const char* text) {
  std::string bytes;
  plox::BuildFixedTableFromText(*plox::FindFixedTableLayout(name), text, name, bytes);
  Write(folder / name, bytes);
}

const plox::TestFolder& Folder() {
  static const plox::TestFolder folder;
  static const bool tables = [] {
    fs::create_directories(folder.path() / "Tables");
    fs::create_directories(folder.path() / "Data");
    const fs::path t = folder.path() / "Tables";
    WriteTable(t, "VCODES.2KX", "CODE|CLASS\nI10|0\nI219|0\nD01|5\nC01|3\n");
    WriteTable(t, "TRIV.2KX", "CODE\nJ00\n");
    WriteTable(t, "CONV.2KX", "CODE|REPLACEMENT\nX599|X59\n");
    WriteTable(t, "TABA.2KX", "CODE|LOW|HIGH|MAYBE\nI219|I10|I159|\n");
    WriteTable(t, "TABB.2KX", "CODE|RULE|LOW|HIGH|RESULT|MAYBE|RESULTCLASS\nI10|DS|I219|I259|I219||1\n");
    return true;
  }();
  (void)tables;
  return folder;
}

// A selection driven by the record's own characters.
int Select() {
  QuilRecordState& r = Engine().record;
  const std::string code = r.work.substr(55, 5);
  LoadValidCode(code);
  IsDueTo(code, r.work.substr(61, 5));
  IsTrivialCode(code);
  const int messages = static_cast<unsigned char>(r.work[60]) % 120;  // sometimes past the hundredth line
  for (int i = 0; i < messages; ++i) WriteQuilMessage(r.work.substr(55, 160));
  const int state = static_cast<unsigned char>(r.work[66]) % 30 - 3;  // also states outside 0 to 23
  bool written = false;
  if (state != 0) WriteRejectMessage(state, written, r.work.substr(55, 5));
  else WriteOinWorkRecord();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static plox::BatchUserDialogs quiet([](const std::string&) {});
  plox::SetUserDialogs(&quiet);
  const fs::path dataFolder = Folder().path() / "Data";
  const uint8_t mode = data[0] % 4;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  ResetQuilEngine();
  SetSelectionStep(Select);
  SetFreeSpaceProbe([](const fs::path&) { return 1000000LL; });
  SetRunFileNames((dataFolder / "FUZZ001.QIN").string(), (Folder().path() / "Tables").string() + "/");
  Write(dataFolder / "FUZZ001.QIN", bytes);

  // The reader, the work record and the record's lines.
  OpenQuilInput(dataFolder / "FUZZ001.QIN");
  std::string record, work, line;
  for (int n = 0; ReadQuilInputRecord(record) != 0 && n < 10000; ++n) {
    BuildWorkRecord(record, work);
    MakeQrjLine(record);
    MakeQmsHeadLine(record, line);
  }
  CloseQuilInput();

  if (mode == 1) {
    RunQuilInput();
  } else if (mode == 2) {
    Write(dataFolder / "FUZZ001.QRJ", bytes);
    Write(dataFolder / "FUZZ001.OIN", bytes);
    Write(dataFolder / "FUZZ001.QMS", bytes);
    RunQuilRejects();
  } else if (mode == 3) {
    fs::path report = dataFolder / "FUZZ001.QIN";
    FormatRejectReport(report);
    Write(dataFolder / "FUZZ001.QRJ", bytes);
    Write(dataFolder / "FUZZ001.QMS", bytes);
    ViewQuilRejectMessages();
    Write(dataFolder / "FUZZ001.OBX", bytes);
    static_cast<void>(RebuildOinFromObx(dataFolder / "FUZZ001.OBX"));
    static_cast<void>(SortFileInPlace(dataFolder / "FUZZ001.QIN"));
    if (std::FILE* f = std::fopen((dataFolder / "FUZZ001.QIN").c_str(), "rb")) {
      std::string first, last;
      ReadLastCertificates(f, first, last, static_cast<long>(bytes.size()));
      std::fclose(f);
    }
  }
  ResetQuilEngine();
  for (const auto& entry : fs::directory_iterator(dataFolder)) fs::remove_all(entry.path());
  plox::SetUserDialogs(nullptr);
  return 0;
}
