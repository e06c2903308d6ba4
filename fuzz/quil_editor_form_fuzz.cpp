// Reader: coding/frontend/clsQuilEditorForm.cpp
// The editor form's rules over an arbitrary record file and .QMS: every record is shown (the
// grid filled from its code text and written back), its controls saved back into it, and the
// form moved on with PgDn to the end; no record is ever other than 261 characters and a record
// whose codes do not fit the grid keeps its code text. The first half of the input is the record
// file, the second the batch's .QMS.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/frontend/clsQuilEditorForm.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No to every question: PgDn on the last record adds none.
  static plox::fuzzing::SilentDialogs silent(plox::mrNo);
  plox::ScopedUserDialogs scoped(silent);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto folder = plox::fuzzing::FreshFolder("editform");
  plox::fuzzing::WriteBytes(folder / "ABC1234.QIN", bytes.substr(0, size / 2));
  plox::fuzzing::WriteBytes(folder / "ABC1234.QMS", bytes.substr(size / 2));
  plox::quil::TQuilEditorForm form(plox::quil::kEditInput, (folder / "ABC1234.QIN").string());
  form.showHelp = [](int) {};
  form.FormCreate();
  if (!form.Opened()) return 0;
  form.FormShow();
  plox::quil::TQuilEdit& edit = *form.Edit();
  const int count = edit.Count();
  for (int i = 0; i < count; ++i) {
    const std::string codes = edit.GetRecord().substr(50, plox::quil::kEditCodesWidth);
    form.ShowRecord();
    if (!edit.CodesFit()) FUZZ_REQUIRE(edit.GetRecord().substr(50, plox::quil::kEditCodesWidth) == codes);
    form.SaveRecord();
    for (const std::string& line : edit.Lines()) FUZZ_REQUIRE(line.size() == plox::quil::kEditRecordWidth);
    FUZZ_REQUIRE(edit.Count() == count);
    form.KeyDown(plox::vk::Next);
  }
  return 0;
}
