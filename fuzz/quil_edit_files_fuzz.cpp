// Reader: coding/frontend/clsQuilEditFiles.cpp
// The editor's files over arbitrary bytes: a .QIN, a .QRJ reject list, a .VRJ and a TEMPREJ.SWC
// (each a quarter of the input). The reject editor recognises the swap copy or not, builds its
// working file and merges it back; the .VRJ editor saves and merges its file. After each merge
// the new .QIN holds every certificate of the old one (as often as the old one did), and every
// record it holds is 261 characters and CR LF.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "coding/engine/quil_stage.h"
#include "coding/frontend/clsQuilEdit.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using Certificates = std::map<std::string, int>;

// The certificates of the records the input reader gives.
Certificates InputCertificates(const std::filesystem::path& path) {
  Certificates certificates;
  plox::quil::CloseQuilInput();
  if (!plox::quil::OpenQuilInput(path)) return certificates;
  std::string record;
  while (plox::quil::ReadQuilInputRecord(record) != 0) ++certificates[record.substr(6, 6)];
  plox::quil::CloseQuilInput();
  return certificates;
}

void RequireWholeRecords(const std::filesystem::path& path) {
  std::string bytes;
  if (!plox::ReadWholeFile(path, bytes)) return;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find('\n', start);
    FUZZ_REQUIRE(end != std::string::npos);
    FUZZ_REQUIRE(end - start == plox::quil::kEditRecordWidth + 1 && bytes[end - 1] == '\r');
    start = end + 1;
  }
}

void RequireKept(const Certificates& before, const std::filesystem::path& qin) {
  const Certificates after = InputCertificates(qin);
  for (const auto& [certificate, count] : before) {
    const auto found = after.find(certificate);
    FUZZ_REQUIRE(found != after.end() && found->second >= count);
  }
  RequireWholeRecords(qin);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent(plox::mrYes);
  plox::ScopedUserDialogs scoped(silent);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t quarter = size / 4;
  const auto folder = plox::fuzzing::FreshFolder("editfiles");
  const auto qin = folder / "ABC1234.QIN";
  plox::fuzzing::WriteBytes(qin, bytes.substr(0, quarter));
  plox::fuzzing::WriteBytes(folder / "ABC1234.QRJ", bytes.substr(quarter, quarter));
  plox::fuzzing::WriteBytes(folder / "ABC1234.VRJ", bytes.substr(2 * quarter, quarter));
  plox::fuzzing::WriteBytes(folder / "TEMPREJ.SWC", bytes.substr(3 * quarter));

  {
    const Certificates before = InputCertificates(qin);
    plox::quil::TQuilEdit edit((folder / "ABC1234.QRJ").string(), plox::quil::kEditQuilRejects);
    for (const std::string& line : edit.Lines()) FUZZ_REQUIRE(line.size() == plox::quil::kEditRecordWidth);
    if (edit.Loaded()) {
      edit.SetUC("I219");
      edit.SaveRejectFile();
      RequireKept(before, qin);
    }
    edit.RetireSwapFiles();
  }
  {
    const Certificates before = InputCertificates(qin);
    plox::quil::TQuilEdit edit((folder / "ABC1234.VRJ").string(), plox::quil::kEditVorelRejects);
    if (edit.Loaded() && edit.SaveVrjFile()) {
      RequireWholeRecords(folder / "ABC1234.VRJ");
      edit.MergeVrjIntoQin();
      RequireKept(before, qin);
    }
    edit.RetireSwapFiles();
  }
  return 0;
}
