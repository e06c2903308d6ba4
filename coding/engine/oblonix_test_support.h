// What the tests of the multiple-cause stage share: .OIN records built from an entity axis, the
// fixture OBLXTAB.2KX (invented linkages over codes chosen to reach every road of the
// translation), and the lines of the stage's files.
#pragma once

#include <string>
#include <vector>

#include "coding/engine/oblonix_stage.h"
#include "coding/engine/quil_test_support.h"

namespace plox::quil::testing {

// The fixture linkage and deletion tables.
inline const char* const kOblxFixture =
    "CODE|TABLE|LOW|HIGH|OUTPUT|INDICATOR|RULE\n"
    // Table "CD", with a code on the next line, and the same anchor in table "CM".
    "A10|CD|B10|B19|C10||\n"
    "A10|CM|F10||C11||\n"
    "C10|CD|D10||E10||\n"
    // Ambivalent entries decided by the certificate's last digit, one per rule character.
    "A21|CD|B20||C21|0|1\n"
    "A22|CD|B20||C22|0|2\n"
    "A23|CD|B20||C23|0|3\n"
    "A24|CD|B20||C24|0|4\n"
    "A25|CD|B20||C25|0|5\n"
    "A29|CD|B20||C29|0|9\n"
    // Ambivalent entries the underlying cause decides, or the next entry for the pair, or none.
    "A30|CD|B30||C30|0|3\n"
    "A31|CD|B31||C31|1|3\n"
    "A31|CD|B31|B39|C32|0|5\n"
    "A32|CD|B32||C33|1|2\n"
    // A table "CD" anchor with its partner in table "CM".
    "E50|CD|F50||X50||\n"
    "E50|CM|F51||X51||\n"
    // A code in table "CM" only.
    "G10|CM|H10|H19|G11||\n"
    // Deletion entries: plain, ambivalent, and a code with seven of them.
    "K10|DE|L10|L19|||\n"
    "K20|DE|L20|||0|3\n"
    "K21|DE|L21|||0|3\n"
    "M10|DE|N10||||\n"
    "M10|DE|N20||||\n"
    "M10|DE|N30||||\n"
    "M10|DE|N40||||\n"
    "M10|DE|N50||||\n"
    "M10|DE|N60||||\n"
    "M10|DE|N70||||\n"
    // Ten pairs of table "CM", for a record of ten recodes.
    "P01|CM|Q01||R01||\nP02|CM|Q02||R02||\nP03|CM|Q03||R03||\nP04|CM|Q04||R04||\nP05|CM|Q05||R05||\n"
    "P06|CM|Q06||R06||\nP07|CM|Q07||R07||\nP08|CM|Q08||R08||\nP09|CM|Q09||R09||\nP10|CM|Q10||R10||\n";

// An entity axis of items "LP" + code, with "&" at the end for a marked one: "11A10", "61X59&".
inline std::string EntityAxis(const std::vector<std::string>& items) {
  std::string axis;
  for (const std::string& item : items) {
    const bool marked = !item.empty() && item.back() == '&';
    const std::string code = item.substr(2, item.size() - 2 - (marked ? 1 : 0));
    axis += item.substr(0, 2) + Fit(code, 5) + (marked ? "&" : " ");
  }
  return Fit(axis, 160);
}

// An .OIN record: the work record of a QIN record, with the underlying cause and the entity axis.
inline std::string OinRecord(const std::string& certificate, const std::string& uc, const std::vector<std::string>& items,
                             QinFields f = QinFields()) {
  f.certificate = certificate;
  std::string work;
  BuildWorkRecord(QinRecord(f), work);
  work.replace(50, 5, Fit(uc, 5));
  work.replace(55, 160, EntityAxis(items));
  return work;
}

// A data and a table folder with the fixture tables of both stages.
class OblonixTest : public EngineTest {
 public:
  void SetUp() override {
    EngineTest::SetUp();
    WriteTable(tables(), "OBLXTAB.2KX", kOblxFixture);
  }

  void WriteOin(const std::vector<std::string>& records, const std::string& tail = {}) {
    WriteData(RunFiles().oinName, CrLfLines(records) + tail);
  }
};

}  // namespace plox::quil::testing
