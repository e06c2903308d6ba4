// The certificate form over a small batch: the input's bytes pick controls, keys and characters
// typed through the form's key entry point, the form's own keys (the page keys, Esc, Ctrl+Enter,
// the F-keys with the additional-information screen and its keys, the flags keys), the answers to
// the form's questions and what the certificate search finds, loads of stored certificates,
// switches between add and edit mode, and saves. Never a crash; no control's text and no field of
// a record image wider than its field; after every save pass each row of the table that changed
// is, read back, the record the form wrote (the certificate under its number, with the age code
// the writer joins), and a row goes only when the form moved its certificate; after every form
// key the rows keep their widths and six-digit numbers, a row changed or added carries the edited
// bit, and the only row that may go is the certificate the form had loaded.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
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
    if (!host->OpenBatch("TESTBAT.DBF", true)) Fail("fixture", "the batch cannot be opened");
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
    // Additional information for the second certificate and for one the batch does not hold.
    CertRecord ai;
    ai.certNumber = "000002";
    ai.sex = "F";
    ai.lines[0].text = "PNEUMONIA, AI";
    if (host->ai->Append(ai) != 0) Fail("fixture", "append AI");
    ai.certNumber = "000003";
    if (host->ai->Append(ai) != 0) Fail("fixture", "append AI");
  }
};

const int kTypable[] = {'A', 'B', 'M', 'F', 'U', 'Y', 'N', '0', '1', '2', '5', '9', '/', ':', ' ', '.', '-'};

// The bytes of one input, read in turn by the parent form and by the additional-information
// screen while it is shown.
struct Reader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  int steps = 0;
  bool More() const { return at + 1 < size && steps < 512; }
  std::pair<uint8_t, uint8_t> Next() {
    const std::pair<uint8_t, uint8_t> op{data[at], data[at + 1]};
    at += 2;
    ++steps;
    return op;
  }
};

constexpr ShiftState kNone{};
constexpr ShiftState kAlt{false, true, false};
constexpr ShiftState kCtrl{false, false, true};

struct FormKey {
  int key;
  ShiftState shift;
};
// The keys of the form's key handler.
const FormKey kFormKeys[] = {
    {vk::F1, kNone},    {vk::Insert, kNone},  {vk::F(9), kAlt},   {vk::F1, kAlt},      {vk::KeyI, kAlt},
    {vk::KeyD, kAlt},   {vk::Return, kCtrl},  {vk::Home, kCtrl},  {vk::End, kCtrl},    {vk::Prior, kCtrl},
    {vk::Prior, kNone}, {vk::Next, kCtrl},    {vk::Next, kNone},  {vk::F(3), kNone},   {vk::F(5), kNone},
    {vk::F(6), kNone},  {vk::F(7), kNone},    {vk::F(8), kNone},  {vk::F(9), kNone},   {vk::Escape, kNone},
    {vk::Next, kNone},  {vk::Next, kNone},    {vk::Prior, kNone}, {vk::F(9), kNone},
};
// The field keys: erase to the end and the field jumps.
const FormKey kFieldKeys[] = {{vk::KeyW, kCtrl}, {vk::Key1, kAlt}, {vk::Key2, kAlt}, {vk::KeyS, kAlt},
                              {vk::KeyC, kAlt},  {vk::KeyP, kAlt}, {vk::Up, kNone},  {vk::Down, kNone},
                              {vk::Return, kNone}};

char CharacterOf(int key, ShiftState shift) {
  if (shift.alt) return 0;
  if (key == vk::Return) return shift.ctrl ? '\n' : '\r';
  if (key == vk::Escape) return 0x1B;
  if (key == vk::Back) return '\b';
  if (key == vk::KeyW && shift.ctrl) return 0x17;
  return 0;
}

void Press(TEditBrowseCert& form, const FormKey& k) { form.KeyDown(k.key, k.shift, CharacterOf(k.key, k.shift)); }

// One step of typing, moving or a form key on `form` (the parent or the screen). True when the
// step was a form key.
bool TypingStep(TEditBrowseCert& form, uint8_t op, uint8_t arg, cert_testing::FakeCertHost& host) {
  FormModel& model = form.Model();
  switch (op % 6) {
    case 0:
    case 1: {
      const char ch =
          (op & 0x80) != 0 ? static_cast<char>(arg) : static_cast<char>(kTypable[arg % std::size(kTypable)]);
      form.KeyDown(cert_testing::VirtualKeyOf(ch), {}, ch);
      return false;
    }
    case 2: model.SetFocus(arg % kCertControlCount); return false;
    case 3: {
      const int keys[] = {vk::Back, vk::Delete, vk::Left, vk::Right, vk::Home, vk::End, vk::Tab};
      const int key = keys[arg % std::size(keys)];
      form.KeyDown(key, ShiftState{(arg & 0x80) != 0, false, false}, key == vk::Back ? '\b' : 0);
      return false;
    }
    case 4: Press(form, kFieldKeys[arg % std::size(kFieldKeys)]); return false;
    default: {
      const FormKey& k = kFormKeys[arg % std::size(kFormKeys)];
      if (k.key == vk::F(5)) {
        // What the search finds: a stored number, one that is not stored, or nothing.
        if ((op & 0x40) != 0) host.foundNumbers.push_back(std::nullopt);
        else host.foundNumbers.push_back(std::string((op & 0x20) != 0 ? "000002" : "000777"));
      }
      Press(form, k);
      host.foundNumbers.clear();
      return true;
    }
  }
}

// The window of a form: shown without blocking for the parent; for the additional-information
// screen a modal run that plays the input's next steps on it until it closes.
class FuzzView : public ICertFormView {
 public:
  FuzzView(TEditBrowseCert& form, Reader& reader, cert_testing::FakeCertHost& host)
      : form_(form), reader_(reader), host_(host) {}
  void ShowModal() override {
    while (!closed_ && reader_.More()) {
      const auto [op, arg] = reader_.Next();
      TypingStep(form_, op, arg, host_);
    }
    if (!closed_) form_.Close();
  }
  void ShowNonBlocking() override {}
  void Hide() override {}
  void ShowAgain() override {}
  void Close() override { closed_ = true; }
  void Activate() override {}
  Rect Bounds() const override { return bounds_; }
  void SetBounds(const Rect& bounds) override { bounds_ = bounds; }
  void Refresh() override {}

 private:
  TEditBrowseCert& form_;
  Reader& reader_;
  cert_testing::FakeCertHost& host_;
  bool closed_ = false;
  Rect bounds_;
};

// The rows after a form key, against the rows before it.
void CheckAfterKey(const std::map<std::string, CertRecord>& before, const std::map<std::string, CertRecord>& after,
                   const std::string& loaded) {
  for (const auto& [number, row] : after) {
    CheckWidths(row, "row wider than its field");
    auto old = before.find(number);
    if (old != before.end() && SameBytes(old->second, row)) continue;
    // (The saves the target calls directly, with no field left, may store a short number.)
    if (number.size() != 6 || number.find_first_not_of("0123456789") != std::string::npos) {
      Fail("number written by a key", number);
    }
    if (!row.HasFlag(kCertEdited)) Fail("row written by a key without the edited bit", number);
  }
  for (const auto& [number, row] : before) {
    if (after.count(number) == 0 && number != loaded) Fail("row lost by a key", number);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  if (size < 4) return 0;
  // A fresh batch now and then keeps the table small.
  if (++world.runs % 64 == 0) world.NewBatch();
  world.dialogs.SetBits(static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                        static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
  Reader reader{data + 4, size - 4};

  cert_testing::FakeCertHost& host = *world.host;
  // The additional-information table as the batch left it (an emptied one went with its files).
  if (!host.ai->IsOpen()) host.ai->Open(host.aiFileName);
  host.withWindow = true;
  host.viewFactory = [&reader, &host](TEditBrowseCert& f) { return std::make_unique<FuzzView>(f, reader, host); };
  TEditBrowseCert form(host);
  host.entryForm = &form;
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();

  while (reader.More()) {
    const auto [op, arg] = reader.Next();
    FormModel& model = form.Model();
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4: {
        const auto before = Rows(*host.main);
        const std::string loaded = form.LoadedNumber;
        if (TypingStep(form, op, arg, host)) CheckAfterKey(before, Rows(*host.main), loaded);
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
    if (form.Closed()) break;
    for (const CertFieldDef& def : CertFields()) {
      if (def.control == kEndOfRecordCtrl || def.width == 0) continue;
      if (form.Text(def.control).size() > static_cast<size_t>(def.maxLength)) {
        Fail("control text wider than its field", def.name);
      }
    }
  }
  form.SaveOnClose = false;
  form.Close();
  host.entryForm = nullptr;
  host.viewFactory = {};
  // The main table's files are there whatever the keys did; a batch whose rows all went starts
  // afresh.
  if (!host.main->IsOpen() || host.main->Count(kCountLive) == 0) world.NewBatch();
  return 0;
}
