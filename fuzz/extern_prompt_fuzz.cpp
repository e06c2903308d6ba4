// Reader: entry/literal/EXTPROMPT.cpp
// The external-cause prompt file as it may come in a table folder: any bytes are opened,
// indexed and walked with answers taken from the bytes themselves; the module keeps to its
// limits of sections, lines and links.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/base/UserDialogs.h"
#include "entry/literal/EXTPROMPT.h"
#include "fuzz/fuzz_support.h"

namespace {

// Answers every box with its default and keeps nothing.
class QuietDialogs : public plox::IUserDialogs {
 public:
  int Ask(const plox::DialogRequest& request) override { return request.defaultResult; }
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}
};

// In the process's own folder, which goes with the process.
const std::filesystem::path& FilePath() {
  static const std::filesystem::path path = plox::fuzzing::FreshFolder("prompt") / "EXTERN10.DAT";
  return path;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckState() {
  Check(plox::prompt_line_count() >= 0 && plox::prompt_line_count() <= plox::kPromptLineCount);
  for (int i = 0; i < plox::prompt_line_count(); ++i) Check(plox::prompt_line(i).size() <= plox::kPromptLineWidth);
  Check(plox::prompt_picker().display.size() <= static_cast<size_t>(plox::kPromptLineCount));
  for (int i = 0; i < plox::kPromptSectionCount; ++i) Check(plox::prompt_section_at(i).name.Length() <= plox::kPromptNameWidth);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QuietDialogs dialogs;
  plox::SetUserDialogs(&dialogs);
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(FilePath(), std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  plox::PromptPicker picker;
  plox::set_prompt_picker(&picker);
  plox::close_prompt_file();
  if (plox::open_prompt_file(FilePath()) == 1) {
    CheckState();
    // Answers: the letters of the last bytes, then a few fixed ones.
    const size_t tail = size < 8 ? size : 8;
    std::string answers = bytes.substr(size - tail) + "AABBb";
    for (char c : answers) {
      if (picker.modal_result == plox::mrOk) break;
      const int i = plox::prompt_answer(std::string(1, c));
      Check(i >= -1 && i < plox::kPromptLinkCount);
      CheckState();
    }
    Check(picker.answer.size() <= (answers.size() + 1) * plox::kPromptCodeWidth);
  }
  plox::free_prompt_lines();
  plox::close_prompt_file();
  plox::set_prompt_picker(nullptr);
  plox::SetUserDialogs(nullptr);
  return 0;
}
