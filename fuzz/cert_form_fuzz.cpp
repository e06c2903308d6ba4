// The certificate form over a small batch: the input's bytes pick controls, keys and characters
// typed through the form's key entry point, the answers to the form's questions, loads of stored
// certificates, switches between add and edit mode, and saves. Never a crash; no control's text
// and no field of a record image wider than its field; and after every save pass each row of the
// table that changed is, read back, the record the form wrote (the certificate under its number,
// with the age code the writer joins), and a row goes only when the form moved its certificate.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/test_folder.h"
#include "common/tables/AgeCode.h"
#include "entry/certificate/FakeCertHost.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"

namespace {

using namespace plox;

// Answers the form's questions from the input: Yes or No by the next bit.
class BitDialogs : public IUserDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    if ((request.buttons & mbYes) == 0) return request.defaultResult;
    const bool yes = (bits_ & 1u) != 0;
    bits_ = (bits_ >> 1) | (bits_ << 31);
    return yes ? mrYes : mrNo;
  }
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}
  void SetBits(uint32_t bits) { bits_ = bits == 0 ? 0x5A5A5A5Au : bits; }

 private:
  uint32_t bits_ = 0x5A5A5A5Au;
};

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "cert_form_fuzz: %s: %s\n", what, detail.c_str());
  std::abort();
}

std::string Trimmed(std::string_view text) { return trim_right(text); }

// The record as the table gives it back: the age value and unit word through the age code.
CertRecord AsStored(CertRecord r) {
  const AgeParts parts = UnitWord(FormatAgeCode(r.age.View(), r.ageUnit.View()));
  r.age = parts.value;
  r.ageUnit = parts.word;
  return r;
}

void CheckWidths(const CertRecord& r, const char* which) {
  for (const CertFieldDef& def : CertFields()) {
    if (def.control == kEndOfRecordCtrl) continue;
    if (FieldText(r, def.control).size() > def.width) Fail(which, def.name);
  }
}

void CheckSameRow(const CertRecord& written, const CertRecord& row) {
  const CertRecord expected = AsStored(written);
  for (const CertFieldDef& def : CertFields()) {
    if (def.control == kEndOfRecordCtrl) continue;
    if (Trimmed(FieldText(expected, def.control)) != Trimmed(FieldText(row, def.control))) {
      Fail("row read back differs", std::string(def.name) + " [" + Trimmed(FieldText(expected, def.control)) +
                                        "] [" + Trimmed(FieldText(row, def.control)) + "]");
    }
  }
  if (expected.flags != row.flags) Fail("row read back differs", "flags");
  if (Trimmed(expected.lines[4].duration.View()) != Trimmed(row.lines[4].duration.View())) Fail("row", "DURATION5");
}

std::map<std::string, CertRecord> Rows(TVorelFile& file) {
  std::map<std::string, CertRecord> rows;
  if (file.Count(kCountLive) == 0) return rows;
  CertRecord r;
  file.First(r);
  rows[Trimmed(r.certNumber.View())] = r;
  while (file.Next(r) == 0) rows[Trimmed(r.certNumber.View())] = r;
  return rows;
}

bool SameBytes(const CertRecord& a, const CertRecord& b) {
  for (const CertFieldDef& def : CertFields()) {
    if (def.control == kEndOfRecordCtrl) continue;
    if (Trimmed(FieldText(a, def.control)) != Trimmed(FieldText(b, def.control))) return false;
  }
  return a.flags == b.flags;
}

struct World {
  TestFolder folder;
  BitDialogs dialogs;
  std::unique_ptr<ScopedUserDialogs> scoped;
  std::unique_ptr<cert_testing::FakeCertHost> host;
  int runs = 0;

  World() {
    set_dictionary_row_source(std::make_shared<TextTableRowSource>());
    set_table_folder(std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "tables");
    scoped = std::make_unique<ScopedUserDialogs>(dialogs);
    current_header_copy.dataYear = "2003";
    current_header_copy.alphaState = "ZA";
    NewBatch();
  }
  // A fresh batch of three certificates, one of them with an age code handed over as stored.
  void NewBatch() {
    if (host) host->CloseBatch();
    host.reset();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path(), ec)) {
      std::filesystem::remove_all(entry.path(), ec);
    }
    host = std::make_unique<cert_testing::FakeCertHost>(folder.path());
    host->withWindow = false;
    host->coderStatActive = true;
    if (!host->OpenBatch()) Fail("fixture", "the batch cannot be opened");
    const char* lines[] = {"CARDIAC ARREST", "PNEUMONIA", "HIP FRACTURE"};
    const char* numbers[] = {"000001", "000002", "999999"};
    for (int i = 0; i < 3; ++i) {
      CertRecord r;
      r.certNumber = numbers[i];
      r.sex = "F";
      r.dateOfDeath = "05/14/2003";
      r.age = "45";
      r.ageUnit = "YEARS";
      r.lines[0].text = lines[i];
      r.lines[4].duration = "2 YRS";
      if (host->main->Append(r) != 0) Fail("fixture", "append");
    }
  }
};

const int kTypable[] = {'A', 'B', 'M', 'F', 'U', 'Y', 'N', '0', '1', '2', '5', '9', '/', ':', ' ', '.', '-'};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 4) return 0;
  // A fresh batch now and then keeps the table small.
  if (++world.runs % 64 == 0) world.NewBatch();
  world.dialogs.SetBits(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                        static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
  data += 4;
  size -= 4;

  cert_testing::FakeCertHost& host = *world.host;
  TEditBrowseCert form(host);
  form.SetEditMode(*host.main);
  form.FormShow();

  for (size_t i = 0; i + 1 < size && i < 512; i += 2) {
    const uint8_t op = data[i];
    const uint8_t arg = data[i + 1];
    FormModel& model = form.Model();
    switch (op % 8) {
      case 0:
      case 1:
      case 2: {
        // A character typed into the focused control.
        const char ch = (op & 0x80) != 0 ? static_cast<char>(arg) : static_cast<char>(kTypable[arg % std::size(kTypable)]);
        form.KeyDown(static_cast<unsigned char>(ch) < 0x80 ? static_cast<unsigned char>(ch) : 0, {}, ch);
        break;
      }
      case 3:
        model.SetFocus(arg % kCertControlCount);
        break;
      case 4: {
        // An editing or moving key.
        const int keys[] = {vk::Back, vk::Delete, vk::Left, vk::Right, vk::Home, vk::End, vk::Tab};
        const int key = keys[arg % std::size(keys)];
        form.KeyDown(key, ShiftState{(arg & 0x80) != 0, false, false}, key == vk::Back ? '\b' : 0);
        break;
      }
      case 5: {
        // A save as the keys ask for it, with the flags of the key.
        const auto before = Rows(*host.main);
        form.SaveByKey = true;
        form.AddNext = (arg & 1) != 0 && !form.EditMode;
        form.OverwriteSilently = (arg & 2) != 0;
        form.CloseAfterSave = (arg & 4) != 0;
        if ((arg & 8) != 0) form.SaveQuiet = false;
        const std::string loaded = form.LoadedNumber;
        form.StateSpecValExit(model.ActiveControl());
        CheckWidths(form.ControlsRecord, "image wider than its field");
        const auto after = Rows(*host.main);
        for (const auto& [number, row] : after) {
          CheckWidths(row, "row wider than its field");
          auto old = before.find(number);
          if (old != before.end() && SameBytes(old->second, row)) continue;
          // A changed or new row holds what the form wrote: the image of its controls, whose flags
          // are those of the record written.
          if (Trimmed(form.ControlsRecord.certNumber.View()) != number) Fail("row changed", number);
          CheckSameRow(form.ControlsRecord, row);
          if (!row.HasFlag(kCertEdited)) Fail("row written without the edited bit", number);
        }
        for (const auto& [number, row] : before) {
          if (after.count(number) == 0 && number != loaded) Fail("row lost", number);
        }
        if (form.Closed()) return 0;
        form.SaveQuiet = false;
        break;
      }
      case 6: {
        // A stored certificate loaded (a move between certificates), or the blank form.
        if ((arg & 1) != 0) {
          form.ClearControls();
        } else if (host.main->Count(kCountLive) > 0) {
          if ((arg & 2) != 0) host.main->First(form.WorkRecord);
          else host.main->Last(form.WorkRecord);
          form.RecordToControls(form.WorkRecord);
        }
        break;
      }
      case 7:
        // Add mode or edit mode.
        if ((arg & 1) != 0) {
          form.EditMode = false;
          form.ClearControls();
        } else {
          form.SetEditMode(*host.main);
        }
        break;
      default: break;
    }
    for (const CertFieldDef& def : CertFields()) {
      if (def.control == kEndOfRecordCtrl || def.width == 0) continue;
      if (form.Text(def.control).size() > static_cast<size_t>(def.maxLength)) {
        Fail("control text wider than its field", def.name);
      }
    }
  }
  form.SaveOnClose = false;
  form.Close();
  return 0;
}
