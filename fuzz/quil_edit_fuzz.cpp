// Reader: coding/frontend/clsQuilEdit.cpp
// The editor's record model over an arbitrary file: every record it keeps is 261 characters,
// whatever the lines were; each record shown (code text to cells and back) and its fields set
// through the accessors stays 261 characters and the list keeps its order and count. The first
// half of the input is the record file, the second the batch's .QMS, read for every record.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/frontend/clsQuilEdit.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent(plox::mrYes);
  plox::ScopedUserDialogs scoped(silent);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto folder = plox::fuzzing::FreshFolder("edit");
  plox::fuzzing::WriteBytes(folder / "ABC1234.QIN", bytes.substr(0, size / 2));
  plox::fuzzing::WriteBytes(folder / "ABC1234.QMS", bytes.substr(size / 2));
  for (int mode : {plox::quil::kEditInput, plox::quil::kEditQuilRejects}) {
    plox::quil::TQuilEdit edit((folder / "ABC1234.QIN").string(), mode);
    if (mode == plox::quil::kEditQuilRejects && !edit.LoadRecords()) continue;
    if (!edit.Loaded() && mode == plox::quil::kEditInput) continue;
    const int count = edit.Count();
    for (int i = 0; i < count; ++i) {
      edit.GoTo(i);
      edit.CheckPartII();
      edit.BuildCodes();
      edit.LoadMessages();
      edit.SetUC(edit.GetUC());
      edit.SetCertifier(edit.GetCertifier());
      edit.SetInjuryDate(edit.GetInjuryDate());
      edit.SetInjuryTime(edit.GetInjuryTime());
      edit.SetStateData(edit.GetStateData());
      edit.SetCertificate(edit.GetCertificate());
      FUZZ_REQUIRE(edit.Count() == count);
      for (const std::string& line : edit.Lines()) FUZZ_REQUIRE(line.size() == plox::quil::kEditRecordWidth);
      FUZZ_REQUIRE(std::is_sorted(edit.Lines().begin(), edit.Lines().end()));
    }
  }
  return 0;
}
