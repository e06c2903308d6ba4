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

  TestFolder dir;
  testing_support::ScriptedDialogs dialogs;
  ScopedUserDialogs scoped{dialogs};
  FakeCertHost host;
};

}  // namespace plox::cert_testing
