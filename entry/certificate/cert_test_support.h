// Fixtures of the certificate form's tests: the host and window of FakeCertHost.h over a test
// folder, certificates written as text, typing helpers, the sample dictionary.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/base/ScriptedDialogs.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/FakeCertHost.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"

namespace plox::cert_testing {

namespace fs = std::filesystem;

// A certificate with every required field: number, sex, date of death, age and unit.
inline CertRecord Certificate(std::string_view number, std::string_view line1a = "CARDIAC ARREST") {
  CertRecord r;
  r.certNumber = number;
  r.sex = "F";
  r.dateOfDeath = "05/14/2003";
  r.age = "45";
  r.ageUnit = "YEARS";
  r.lines[0].text = line1a;
  return r;
}

// Types a text into a control through the key entry point: the control entered, its text
// emptied, then each character as a key.
inline void TypeText(TEditBrowseCert& form, CertControl control, const std::string& text) {
  form.Model().SetFocus(control);
  form.Model().SetText(control, {});
  for (char ch : text) form.KeyDown(VirtualKeyOf(ch), {}, ch);
}

// The required fields of a new certificate typed in: number, sex, date of death, age and unit.
inline void TypeRequiredFields(TEditBrowseCert& form, const std::string& number) {
  TypeText(form, kCertVal, number);
  TypeText(form, kSexVal, "M");
  TypeText(form, kDODVal, "0303");
  TypeText(form, kAgeVal, "70");
  TypeText(form, kUnitVal, "YEARS");
}

inline constexpr ShiftState kShiftKey{true, false, false};
inline constexpr ShiftState kAltKey{false, true, false};
inline constexpr ShiftState kCtrlKey{false, false, true};

// One key as the window sends it: the key-down with the character it produces (Enter, Ctrl+Enter's
// line feed, Esc, Backspace; none for the others).
inline void Press(TEditBrowseCert& form, int key, ShiftState shift = {}) {
  char ch = 0;
  if (key == vk::Return && !shift.alt) ch = shift.ctrl ? '\n' : '\r';
  if (key == vk::Escape && !shift.alt) ch = 0x1B;
  if (key == vk::Back && !shift.alt) ch = '\b';
  form.KeyDown(key, shift, ch);
}

// The sample dictionary (for the place-of-injury classification), a host over a test folder,
// the recorded dialogs and the batch header copy.
class CertFormTest : public ::testing::Test {
 protected:
  CertFormTest() : host(dir.path()) {
    close_dictionary_tables();
    set_dictionary_row_source(std::make_shared<TextTableRowSource>());
    set_table_folder(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables");
    current_header_copy.Clear();
    current_header_copy.dataYear = "2003";
    current_header_copy.alphaState = "ZA";
  }
  ~CertFormTest() override {
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    set_table_folder({});
    current_header_copy.Clear();
  }

  // The rows of the main table in certificate-number order.
  std::vector<CertRecord> Rows(TVorelFile& file) {
    std::vector<CertRecord> rows;
    if (file.Count(kCountLive) == 0) return rows;
    CertRecord r;
    file.First(r);
    rows.push_back(r);
    while (file.Next(r) == 0) rows.push_back(r);
    return rows;
  }
  void Append(const CertRecord& r) { ASSERT_EQ(host.main->Append(r), 0); }
  // The certificate numbers of a table in number order.
  std::vector<std::string> Numbers(TVorelFile& file) {
    std::vector<std::string> numbers;
    for (const CertRecord& r : Rows(file)) numbers.push_back(trim_right(r.certNumber.View()));
    return numbers;
  }
  // A row as stored, by number (an empty record when there is none).
  CertRecord Row(TVorelFile& file, const std::string& number) {
    CertRecord r;
    if (file.Count(kCountLive) == 0 || file.Seek(r, number) != 0) return CertRecord{};
    return r;
  }
  // A batch of certificates with these numbers (their cause line "LINE " + number), and
  // additional-information rows with those numbers ("AI " + number), which need the table.
  void Batch(const std::vector<std::string>& numbers, const std::vector<std::string>& aiNumbers = {},
             bool withAI = false) {
    ASSERT_TRUE(host.OpenBatch("TESTBAT.DBF", withAI || !aiNumbers.empty()));
    for (const std::string& n : numbers) Append(Certificate(n, "LINE " + n));
    for (const std::string& n : aiNumbers) ASSERT_EQ(host.ai->Append(Certificate(n, "AI " + n)), 0);
  }
  // The batch's entry form as Edit > Certificates shows it (without blocking).
  std::unique_ptr<TEditBrowseCert> ShownForm() {
    auto form = std::make_unique<TEditBrowseCert>(host);
    host.entryForm = form.get();
    form->SetEditMode(*host.main);
    form->ShowNonBlocking();
    return form;
  }

  TestFolder dir;
  testing_support::ScriptedDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  FakeCertHost host;
};

}  // namespace plox::cert_testing
