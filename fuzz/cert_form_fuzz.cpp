// Reader: entry/certificate/clsEditBrowseCert*.cpp entry/certificate/clsCertField*.cpp entry/certificate/DateChecks.cpp
// The certificate form over a small batch: the input's bytes pick controls, keys and characters
// typed through the form's key entry point (the field keys among them), the form's own keys (the
// page keys, Esc, Ctrl+Enter, the F-keys with the additional-information screen and its keys, the
// flags keys), the answers to the form's questions and of its pickers, what the certificate
// search finds, the keys of the external-cause picker and of the full-text box, the prompt file
// of the table folder (a fixture, an empty or a missing one, or one made of the input's bytes),
// the screen, the spelling checker, loads of stored certificates, switches between add and edit
// mode, and saves. Never a crash; no control's text and no field of a record image wider than its
// field; after every save pass each row of the table that changed is, read back, the record the
// form wrote (the certificate under its number, with the age code the writer joins), its number
// has six digits, and a row goes only when the form moved its certificate; after every form key
// the rows keep their widths, a row changed or added has six digits and carries the edited bit,
// and the only row that may go is the certificate the form had loaded.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/base/UserDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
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

// Keys for the form's own dialogs, queued by the input; a dialog's window plays them until it
// closes or they run out (the dialog then cancels).
std::deque<uint8_t> dialogKeys;

template <class Dialog>
class FuzzDialogView : public ICertDialogView {
 public:
  explicit FuzzDialogView(Dialog& dialog) : dialog_(dialog) {}
  void ShowModal() override {
    for (int n = 0; n < 32 && !closed_ && !dialogKeys.empty(); ++n) {
      const uint8_t b = dialogKeys.front();
      dialogKeys.pop_front();
      switch (b % 8) {
        case 0: dialog_.KeyDown(vk::Return, {}, '\r'); break;
        case 1: dialog_.KeyDown(vk::Escape, {}, 0x1B); break;
        case 2: {
          const int keys[] = {vk::Up, vk::Down, vk::Prior, vk::Next, vk::Tab, vk::Back, vk::Space, vk::Delete};
          const int key = keys[(b >> 3) % std::size(keys)];
          dialog_.KeyDown(key, {}, key == vk::Back ? '\b' : (key == vk::Space ? ' ' : 0));
          break;
        }
        case 3:
        case 4: {
          const char ch = static_cast<char>('0' + (b >> 3) % 10);
          dialog_.KeyDown(ch, {}, ch);
          break;
        }
        default: {
          const char ch = static_cast<char>('A' + (b >> 3) % 26);
          dialog_.KeyDown(ch, {}, ch);
          break;
        }
      }
    }
  }
  void Close() override { closed_ = true; }
  void Refresh() override {}

 private:
  Dialog& dialog_;
  bool closed_ = false;
};

const char* const kPromptFixture =
    "@TITLE=MAIN\r\n~~EXTERNAL CAUSE\r\n@LINK=>A,O,FALLS, A. FALL\r\n@LINK=>B,R,TERM, B. NAME IT\r\n"
    "@LINK=>C,>>,MAIN, C. AGAIN\r\n@TITLE=FALLS\r\n@LINK=01,01,EXIT, 1. LADDER\r\n@LINK=05,0555,EXIT, 5. STAIRS\r\n"
    "@LINK=12,12,NOWHERE, 12. LOST\r\n@TITLE=TERM\r\n@LINK=88,88,EXIT, 88. A TERM\r\n";

const char* const kPickerLines[] = {"N: Natural", "U: Undetermined (same as C)", "     Blank", "", "PE: Pedestrian",
                                    "DAYS",       "Y - Yes",                     "?",          ">>", "X"};

struct World {
  TestFolder folder;
  BitDialogs dialogs;
  std::unique_ptr<ScopedUserDialogs> scoped;
  std::unique_ptr<cert_testing::FakeCertHost> host;
  int runs = 0;
  bool promptChanged = false;  // the prompt file is not the fixture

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
    host->externCListFactory = [](TExternCList& p) { return std::make_unique<FuzzDialogView<TExternCList>>(p); };
    host->r88TextFactory = [](TR88Text& b) { return std::make_unique<FuzzDialogView<TR88Text>>(b); };
    static_cast<void>(WriteFileAtomically(std::filesystem::path(host->tablePath) / "EXTERN10.DAT", kPromptFixture));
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

const int kTypable[] = {'A', 'B', 'M', 'F', 'U', 'Y', 'N', '0', '1', '2', '5', '9', '/', ':', ' ', '.', '-', '>', '?', '\''};

bool SixDigits(std::string_view number) {
  return number.size() == 6 && number.find_first_not_of("0123456789") == std::string_view::npos;
}

void CheckNumbers(TVorelFile& file) {
  for (const auto& [number, row] : Rows(file)) {
    if (!SixDigits(number)) Fail("certificate number without six digits in the table", number);
  }
}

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
constexpr ShiftState kShiftKey{true, false, false};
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
                              {vk::Return, kNone}, {vk::Return, kCtrl}};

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
      // An editing or moving key, or a selection.
      const int keys[] = {vk::Back, vk::Delete, vk::Left, vk::Right, vk::Home, vk::End, vk::Tab};
      const size_t pick = (arg & 0x7F) % (std::size(keys) + 1);
      if (pick == std::size(keys)) {
        const int active = model.ActiveControl();
        if (active >= 0) model.Control(active).engine.SetSelection(arg % 7, (arg >> 3) % 5);
        return false;
      }
      const int key = keys[pick];
      form.KeyDown(key, ShiftState{(arg & 0x80) != 0, false, false}, key == vk::Back ? '\b' : 0);
      return false;
    }
    case 4: {
      if (arg % (std::size(kFieldKeys) + 1) == std::size(kFieldKeys)) {
        // A prompt asked for: ">>" typed.
        for (int n = 0; n < 2; ++n) form.KeyDown(cert_testing::VirtualKeyOf('>'), kShiftKey, '>');
        return false;
      }
      FormKey k = kFieldKeys[arg % std::size(kFieldKeys)];
      k.shift.shift = (arg & 0x80) != 0;
      Press(form, k);
      return false;
    }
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
  const bool aiScreen = (data[3] & 0x80) != 0;

  cert_testing::FakeCertHost& host = *world.host;
  // What an earlier input left for the pickers and the dialogs goes.
  dialogKeys.clear();
  host.pickers.answers.clear();
  host.pickers.runs.clear();
  host.speller.calls.clear();
  host.withSpeller = true;
  host.speller.canSpell = true;
  host.withPickers = true;
  if (world.promptChanged) {
    static_cast<void>(WriteFileAtomically(std::filesystem::path(host.tablePath) / "EXTERN10.DAT", kPromptFixture));
    world.promptChanged = false;
  }
  // The additional-information table as the batch left it (an emptied one went with its files).
  if (!host.ai->IsOpen()) host.ai->Open(host.aiFileName);
  host.withWindow = true;
  host.viewFactory = [&reader, &host](TEditBrowseCert& f) { return std::make_unique<FuzzView>(f, reader, host); };
  TEditBrowseCert form(host);
  host.entryForm = &form;
  form.SetEditMode(*host.main);
  form.ShowNonBlocking();
  // The form as the additional-information screen, where ">>" opens the external-cause picker.
  form.AIScreen = aiScreen;

  while (reader.More()) {
    const auto [op, arg] = reader.Next();
    FormModel& model = form.Model();
    switch (op % 12) {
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
        // The save keys leave the focused field first: its exit check runs.
        const int focused = model.ActiveControl();
        if (focused >= 0 && focused != kStateSpecVal && model.Control(focused).onExit) model.Control(focused).onExit();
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
          if (!SixDigits(number)) Fail("certificate number written without six digits", number);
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
        // A stored certificate loaded (a move between certificates), or in Add mode the blank form
        // (Edit mode clears the form only on its way to the next certificate).
        if ((arg & 1) != 0 && !form.EditMode) {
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
      case 8: {
        // The answer of a picker: a line, or Cancel.
        const auto kind = static_cast<CertPickerKind>(arg % 9);
        const size_t line = (arg >> 4) % (std::size(kPickerLines) + 1);
        host.pickers.answers[kind].push_back(line == std::size(kPickerLines)
                                                 ? std::optional<std::string>()
                                                 : std::optional<std::string>(kPickerLines[line]));
        break;
      }
      case 9: {
        // The prompt file: the fixture, an empty one, none, or the input's next bytes.
        const std::filesystem::path file = std::filesystem::path(host.tablePath) / "EXTERN10.DAT";
        std::error_code ec;
        world.promptChanged = true;
        switch (arg % 4) {
          case 0: static_cast<void>(WriteFileAtomically(file, kPromptFixture)); break;
          case 1: static_cast<void>(WriteFileAtomically(file, "")); break;
          case 2: std::filesystem::remove(file, ec); break;
          default: {
            const size_t n = std::min<size_t>(reader.size - reader.at, arg / 4);
            static_cast<void>(WriteFileAtomically(file, std::string_view(reinterpret_cast<const char*>(reader.data + reader.at), n)));
            reader.at += n;
            break;
          }
        }
        break;
      }
      case 10:
        // The screen, the spelling checker, the pickers and the typing mode.
        switch (arg % 5) {
          case 0: form.AIScreen = !form.AIScreen; break;
          case 1: host.withSpeller = !host.withSpeller; break;
          case 2: host.speller.canSpell = !host.speller.canSpell; break;
          case 3: host.withPickers = !host.withPickers; break;
          default: form.TypingModeOvr = !form.TypingModeOvr; break;
        }
        break;
      case 11:
        // A key for the next picker or full-text box.
        if (dialogKeys.size() < 64) dialogKeys.push_back(arg);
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
  // Whatever wrote them (a save, a key, the additional-information screen), the table's
  // certificates have six-digit numbers.
  if (host.main->IsOpen()) CheckNumbers(*host.main);
  // The main table's files are there whatever the keys did; a batch whose rows all went starts
  // afresh.
  if (!host.main->IsOpen() || host.main->Count(kCountLive) == 0) world.NewBatch();
  return 0;
}
