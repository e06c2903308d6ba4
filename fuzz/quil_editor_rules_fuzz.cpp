// Reader: coding/frontend/clsQuilEditorRules.cpp coding/frontend/clsQuilFieldChecks.cpp coding/frontend/clsCodeGrid.cpp
// The editor form with its rules (field checks, the code grid's keys and operations, the swap
// copy after every record save, the saves of the close) over an arbitrary record file, driven by
// arbitrary keys: every record the model holds stays 261 characters, the grid's cells stay in
// the grid, and the file a saved close writes holds whole records of 261 characters and CR LF.
// The first byte says how much of the rest is the record file; the bytes after it are the keys.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "coding/frontend/clsQuilEditorRules.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

using plox::ShiftState;
namespace vk = plox::vk;

// One byte as one keystroke: the low bytes name the form's special keys, the others are typed.
void Press(plox::quil::TQuilEditorForm& form, unsigned char byte) {
  const ShiftState none{}, ctrl{false, false, true}, alt{false, true, false};
  switch (byte) {
    case 1: form.KeyDown(vk::Next); return;
    case 2: form.KeyDown(vk::Prior); return;
    case 3: form.KeyDown(vk::Return, ctrl); return;       // insert a grid row
    case 4: form.KeyDown('D', ctrl); return;               // delete a grid cell
    case 5: form.KeyDown(vk::Back, ctrl); return;         // delete a grid row
    case 6: form.KeyDown('W', ctrl); return;               // empty a grid cell
    case 7: form.KeyDown(vk::Insert); return;              // the typing mode
    case 8: form.KeyDown(vk::Back, none, '\b'); return;
    case 9: form.KeyDown(vk::Tab); return;
    case 10: form.KeyDown('G', alt); return;               // the grid
    case 11: form.KeyDown(vk::F(7)); return;               // the UC field
    case 12: form.KeyDown(vk::Up); return;
    case 13: form.KeyDown(vk::Return, none, '\r'); return;
    case 14: form.KeyDown(vk::Down); return;
    case 15: form.KeyDown('B', alt); return;               // swap-writing off and on
    case 16: form.KeyDown(vk::F(9), alt); return;          // save and close
    case 17: form.KeyDown(vk::Delete); return;
    default: form.Type(std::string(1, static_cast<char>(byte))); return;
  }
}

void RequireWholeRecords(const std::filesystem::path& path) {
  std::string bytes;
  if (!plox::ReadWholeFile(path, bytes)) return;
  for (size_t start = 0; start < bytes.size();) {
    const size_t end = bytes.find('\n', start);
    FUZZ_REQUIRE(end != std::string::npos && end - start == plox::quil::kEditRecordWidth + 1);
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No to every question: no record is added, deleted or left without saving.
  static plox::fuzzing::SilentDialogs silent(plox::mrNo);
  plox::ScopedUserDialogs scoped(silent);
  if (size < 1) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t fileSize = std::min<size_t>(bytes.size(), static_cast<size_t>(data[0]) * 16);
  const auto folder = plox::fuzzing::FreshFolder("editrules");
  const auto qin = folder / "ABC1234.QIN";
  plox::fuzzing::WriteBytes(qin, bytes.substr(0, fileSize));
  {
    plox::quil::TQuilEditorForm form(plox::quil::kEditInput, qin.string());
    form.showHelp = [](int) {};
    plox::quil::InstallEditorRules(form);
    form.FormCreate();
    if (!form.Opened()) return 0;
    form.FormShow();
    for (unsigned char key : bytes.substr(fileSize)) {
      if (form.Closed()) break;
      Press(form, key);
      if (form.Closed()) break;
      for (const std::string& line : form.Edit()->Lines()) FUZZ_REQUIRE(line.size() == plox::quil::kEditRecordWidth);
      FUZZ_REQUIRE(form.GridColumn() >= 0 && form.GridColumn() < plox::quil::kCodeColumns);
      FUZZ_REQUIRE(form.GridRow() >= 0 && form.GridRow() < plox::quil::kCodeRows);
    }
    if (!form.Closed()) {
      form.SetSaved(true);
      form.Close();
    }
  }
  RequireWholeRecords(qin);
  RequireWholeRecords(folder / "ABC1234.SQI");
  return 0;
}
