// Fixtures shared by the tests of the table layer: a data folder with a state table, a context
// whose reports are kept, recorded dialogs, tables built from readable rows, and child
// processes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/clsVorelTables.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_testing.h"

namespace plox::tables_testing {

namespace fs = std::filesystem;

// A made-up state table (alpha code, older code, FIPS code, name).
inline constexpr const char* kStates = "ZA0151Zarland\r\nQB0207Quibble Bay\r\n";

inline void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

using plox::FileBytes;

// Every file of a folder with its bytes, by name.
inline std::vector<std::pair<std::string, std::string>> FolderContents(const fs::path& folder) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.is_regular_file()) files.emplace_back(e.path().filename().string(), FileBytes(e.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

using xbase::testing::InChild;

// The rows of a fixture table: one text per field of its layout, in layout order.
using Rows = std::vector<std::vector<std::string>>;

// Builds a table in its own context from a field list, rows and a tag list (none: no index).
// A row whose first text is "*" followed by the values is marked deleted.
inline void BuildTable(const fs::path& path, const std::vector<xbase::Field4Info>& fields, const Rows& rows,
                       const std::vector<xbase::Tag4Info>& tags = {}) {
  xbase::Code4 c;
  c.safety = 0;
  xbase::Data4* d = xbase::d4create(c, path.string(), fields);
  ASSERT_NE(d, nullptr) << path;
  for (const auto& row : rows) {
    const bool deleted = !row.empty() && row.front() == "*";
    const size_t first = deleted ? 1 : 0;
    ASSERT_EQ(row.size() - first, fields.size()) << path;
    ASSERT_EQ(xbase::d4appendStart(d, 0), 0);
    ASSERT_EQ(xbase::d4blank(d), 0);
    for (size_t i = 0; i < fields.size(); ++i) {
      xbase::Field4* f = xbase::d4fieldJ(d, static_cast<int>(i + 1));
      if (fields[i].type == 'M') {
        xbase::f4memoAssign(f, row[first + i]);
      } else {
        xbase::f4assign(f, row[first + i]);
      }
    }
    ASSERT_EQ(xbase::d4append(d), 0);
    if (deleted) xbase::d4delete(d);
  }
  if (!tags.empty()) {
    ASSERT_NE(xbase::i4create(d, {}, tags), nullptr) << path;
  }
  xbase::d4close(d);
}

// A layout's fields and tags.
template <class Table>
std::vector<xbase::Field4Info> FieldsOf() {
  Table t;
  return t.Fields();
}
template <class Table>
std::vector<xbase::Tag4Info> TagsOf() {
  Table t;
  return t.Tags();
}

// The DOS-era layout, for fixtures.
inline std::vector<xbase::Field4Info> DosFixtureFields() { return FieldsOf<DKVOREL_TBL>(); }

// Every text of a certificate record without its trailing blanks (the reader keeps the blank
// padding of the character columns).
inline CertRecord WithoutPadding(CertRecord r) {
  auto trim = [](auto& text) {
    std::string_view v = text.View();
    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
    text = std::string(v);
  };
  trim(r.activity), trim(r.age), trim(r.ageUnit), trim(r.certNumber), trim(r.dateOfDeath), trim(r.sex);
  trim(r.tobaccoUse), trim(r.pregnancy), trim(r.mannerOfDeath), trim(r.dateOfSurgery), trim(r.autopsyPerformed);
  trim(r.autopsyFindings), trim(r.certifier);
  for (auto& line : r.lines) trim(line.text), trim(line.duration);
  trim(r.dateOfInjury), trim(r.placeOfInjury), trim(r.placeOfInjuryCode), trim(r.injuryAtWork);
  trim(r.injuryDescription), trim(r.transportInjury), trim(r.timeOfInjury), trim(r.timeOfInjuryUnit);
  trim(r.additionalInfo), trim(r.industry), trim(r.occupation), trim(r.education), trim(r.codedEntity);
  trim(r.femeditF), trim(r.auxFile);
  return r;
}

// The certificate fields without those named.
inline std::vector<xbase::Field4Info> CertFieldsWithout(const std::vector<std::string>& names) {
  std::vector<xbase::Field4Info> fields;
  for (const auto& f : FieldsOf<OMNVOREL_TBL>()) {
    if (std::find(names.begin(), names.end(), f.name) == names.end()) fields.push_back(f);
  }
  return fields;
}

// The certificate table's fields that tables of the older layout lack.
inline std::vector<std::string> NewerCertFields() {
  std::vector<std::string> names;
  for (const auto& f : FieldsOf<OMNVOREL_TBL>()) {
    if (OMNVOREL_TBL::IsNewerField(f.name)) names.push_back(f.name);
  }
  return names;
}

// A certificate record with every field filled (number given as six digits).
inline CertRecord SampleCert(const std::string& number) {
  CertRecord r;
  r.activity = "A";
  r.flags = kCertEdited | kCertContinuedIb;
  r.age = "45";
  r.ageUnit = "YEARS";
  r.certNumber = number;
  r.dateOfDeath = "03/14/2003";
  r.sex = "F";
  r.tobaccoUse = "N";
  r.pregnancy = "1";
  r.mannerOfDeath = "N";
  r.dateOfSurgery = "03/01/2003";
  r.autopsyPerformed = "Y";
  r.autopsyFindings = "N";
  r.certifier = "DR QUILLON";
  r.lines[0].text = "CARDIAC ARREST";
  r.lines[0].duration = "MINUTES";
  r.lines[1].text = "MYOCARDIAL INFARCTION";
  r.lines[1].duration = "2 DAYS";
  r.lines[2].text = "CORONARY ARTERY DISEASE";
  r.lines[2].duration = "YEARS";
  r.lines[3].text = "DIABETES";
  r.lines[3].duration = "10 YRS";
  r.lines[4].text = "HYPERTENSION, OBESITY";
  r.lines[4].duration = "UNK";
  r.dateOfInjury = "03/10/2003";
  r.placeOfInjury = "HOME";
  r.placeOfInjuryCode = "0";
  r.injuryAtWork = "N";
  r.injuryDescription = "FELL FROM LADDER";
  r.transportInjury = "NONE";
  r.timeOfInjury = "10:30";
  r.timeOfInjuryUnit = "A";
  r.additionalInfo = "STATE DATA";
  r.industry = "FARMING";
  r.occupation = "FARMER";
  r.education = "12";
  r.codedEntity = "11/001234;12/004567";
  r.femeditF = "X";
  r.auxFile = "AUX";
  return r;
}

// A data folder with a state table the headers find, a context whose reports are kept and
// recorded dialogs.
class TableTest : public ::testing::Test {
 protected:
  TableTest() : scoped_(dialogs) {
    fs::create_directory(tables());
    WriteText(tables() / "States03.txt", kStates);
    TVorelFile::SetHeaderStateLookup({true, tables().string()});
    code.errorSink = [this](int c, const std::string& text) { reports.emplace_back(c, text); };
  }
  ~TableTest() override {
    xbase::code4initUndo(code);
    TVorelFile::SetHeaderStateLookup({});
  }

  fs::path data() const { return dir.path(); }
  fs::path tables() const { return dir.path() / "tables"; }

  // A header file of seven lines.
  void WriteHeader(const std::string& name, const std::string& lot = "0042") const {
    WriteText(data() / name, "001\r\n" + lot + "\r\n1\r\n2003\r\nZA\r\n2\r\n0\r\n");
  }

  plox::TestFolder dir;
  FakeUserDialogs dialogs;
  std::vector<std::pair<int, std::string>> reports;  // outlives the context, which may report
  xbase::Code4 code;                                 // while it closes its tables

 private:
  ScopedUserDialogs scoped_;
};

}  // namespace plox::tables_testing
