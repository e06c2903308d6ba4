// Fixtures of the field handlers' tests: a form in Edit mode on one stored certificate, keys
// typed through the form's key entry point, the pickers and the spelling checker of the fake
// host, and prompt files written into the table folder.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/clsCertFieldEntry.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox::cert_testing {

inline constexpr ShiftState kShift{true, false, false};
inline constexpr ShiftState kAlt{false, true, false};
inline constexpr ShiftState kCtrl{false, false, true};

// The stored certificate the form shows: every field that a check restores has a value.
inline CertRecord StoredCertificate() {
  CertRecord r = Certificate("000042", "CARDIAC ARREST");
  r.sex = "F";
  r.age = "45";
  r.ageUnit = "YEARS";
  r.mannerOfDeath = "N";
  r.activity = "8";
  r.injuryAtWork = "N";
  r.autopsyPerformed = "Y";
  r.autopsyFindings = "Y";
  r.tobaccoUse = "N";
  r.pregnancy = "8";
  r.transportInjury = "PA";
  r.certifier = "D";
  r.placeOfInjury = "HOME";
  r.timeOfInjury = "10:30";
  r.timeOfInjuryUnit = "A";
  r.dateOfInjury = "05/10/2003";
  r.lines[1].text = "ATHEROSCLEROSIS";
  return r;
}

class FieldTest : public CertFormTest {
 protected:
  // The form in Edit mode on the stored certificate, the focus in `start`.
  void Open(CertControl start = kCertVal, const CertRecord& stored = StoredCertificate()) {
    ASSERT_TRUE(host.OpenBatch());
    Append(stored);
    form = std::make_unique<TEditBrowseCert>(host);
    form->SetEditMode(*host.main);
    form->FormShow();
    Focus(start);
    dialogs.texts.clear();
    dialogs.requests.clear();
  }
  FormModel& Model() { return form->Model(); }
  TMaskEngine& Engine(CertControl c) { return Model().Control(c).engine; }
  std::string Text(CertControl c) { return form->Text(c); }
  int Active() { return Model().ActiveControl(); }
  void Focus(CertControl c) { Model().SetFocus(c); }
  void Press(int key, ShiftState shift = {}, char ch = 0) { form->KeyDown(key, shift, ch); }
  // Characters typed into the focused field.
  void Type(const std::string& text) {
    for (char ch : text) Press(VirtualKeyOf(ch), {}, ch);
  }
  // The focused field emptied and the text typed into it.
  void Retype(const std::string& text) {
    Model().SetText(Active(), {});
    Type(text);
  }
  // The field holds the text (set without its change handling), then it is left with Tab.
  void SetAndLeave(CertControl c, const std::string& text) {
    Focus(c);
    Engine(c).SetText(text);
    ClearBoxes();
    Press(vk::Tab);
  }
  // The texts of the boxes shown since the last ClearBoxes (the requests, with their kinds, stay
  // for dialogs.TypesOf).
  std::vector<std::string> Boxes() { return dialogs.texts; }
  void ClearBoxes() { dialogs.texts.clear(); }
  void Answer(CertPickerKind kind, std::optional<std::string> line) { host.pickers.answers[kind].push_back(line); }
  // A prompt file of the table folder.
  void WritePromptFile(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& l : lines) bytes += l + "\r\n";
    ASSERT_TRUE(WriteFileAtomically(fs::path(host.tablePath) / "EXTERN10.DAT", bytes));
  }

  std::unique_ptr<TEditBrowseCert> form;
};

}  // namespace plox::cert_testing
