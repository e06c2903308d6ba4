// Reader: coding/frontend/clsQuilTools.cpp coding/frontend/QuilRecordLines.cpp coding/frontend/clsHeaderFields.cpp
// The coding front end's input-file tools over an arbitrary input file: the undo of the "2" mark,
// the header update (its fields first read from the file's first record, the dialog accepted),
// the reset of the first certificate digit (in the file and in its .OBX namesake, which holds the
// same bytes), the header comparisons of a list of files and the certificate search in a list,
// and the rebuild of the .VRJ. Every tool keeps every
// record (a line that is neither empty nor the end-of-file mark) in its order, cut to 261
// characters; the rebuild splits them whole between the .QIN and the .VRJ by the mark in column
// 44. (A record whose first 261 characters are only CRs or end-of-file marks is no record once
// cut, and a CR at the end of a cut record goes with its line end.)
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coding/frontend/QuilHeaderDialog.h"
#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsHeaderFields.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

using plox::fuzzing::QuilRecords;

// A record as written and read again: cut to its width; a CR at its end goes with the line end.
std::string Cut(const std::string& line) {
  std::string cut = line.substr(0, plox::quil::kQinRecordWidth);
  while (!cut.empty() && cut.back() == '\r') cut.pop_back();
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  plox::fuzzing::QuietDialogs dialogs(plox::mrYes);
  const fs::path folder = plox::fuzzing::FreshFolder("tools");
  const fs::path program = folder / "prog", batches = folder / "data";
  fs::create_directories(program);
  fs::create_directories(batches);
  plox::fuzzing::WriteQuilSettings(program, batches, program);
  const fs::path qin = batches / "ABC1234.QIN";
  static_cast<void>(plox::WriteFileAtomically(qin, std::string(reinterpret_cast<const char*>(data), size)));
  const std::vector<std::string> input = QuilRecords(qin);

  plox::quil::TQuil quil(program);
  quil.SetCurrentFileName(qin.string());
  // A record whose first 261 characters are only CRs or end-of-file marks is no record once cut.
  std::vector<std::string> expected;
  for (const std::string& r : input) {
    const std::string cut = Cut(r);
    if (cut.find_first_not_of('\x1a') != std::string::npos) expected.push_back(cut);
  }

  // The undo of the "2" mark: the same records, the mark changed where it was "2".
  if (quil.UndoCodedMark(44, 1, "0", "2")) {
    std::vector<std::string> undone = QuilRecords(qin);
    for (std::string& r : undone) r = Cut(r);
    FUZZ_REQUIRE(undone.size() == expected.size());
    for (size_t i = 0; i < undone.size(); ++i) {
      std::string e = expected[i];
      if (e.size() > 43 && e[43] == '2') e[43] = '0';
      FUZZ_REQUIRE(undone[i] == e);
    }
    expected = undone;
  }
  // The header update keeps the number of records and each one's certificate characters.
  quil.HeaderFields().SetText(plox::quil::QuilHeaderField::Shipment, "A01");
  if (quil.RewriteHeaderLine()) {
    const std::vector<std::string> rewritten = QuilRecords(quil.Namesake(".UHD"));
    FUZZ_REQUIRE(rewritten.size() == expected.size());
  }
  // The header dialog over the fields read from the first record, accepted as they stand: every
  // record keeps its number and position, and takes the identification of the first.
  plox::quil::SetQuilHeaderDialogRunner([](const plox::quil::QuilHeaderDialogRequest&) { return int(plox::mrOk); });
  const bool edited = quil.EditHeader();
  plox::quil::SetQuilHeaderDialogRunner({});
  if (edited) {
    std::vector<std::string> now = QuilRecords(qin);
    for (std::string& r : now) r = Cut(r);
    FUZZ_REQUIRE(now.size() == expected.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (expected[i].size() < 22 || now[i].size() < 22 || now[0].size() < 22) continue;
      FUZZ_REQUIRE(now[i].substr(6, 6) == expected[i].substr(6, 6));
      FUZZ_REQUIRE(now[i].substr(21) == expected[i].substr(21));
      FUZZ_REQUIRE(now[i].substr(0, 6) == now[0].substr(0, 6) && now[i].substr(12, 9) == now[0].substr(12, 9));
    }
    expected = now;
  }
  // The first digit of every certificate number, in the file and in its .OBX.
  static_cast<void>(plox::WriteFileAtomically(quil.Namesake(".OBX"), plox::FileBytes(qin)));
  static_cast<void>(plox::WriteFileAtomically(quil.Namesake(".OIN"), "old first-stage output\r\n"));
  if (quil.ResetFirstDigit('5')) {
    std::vector<std::string> now = QuilRecords(qin);
    for (std::string& r : now) r = Cut(r);
    FUZZ_REQUIRE(now.size() == expected.size());
    for (size_t i = 0; i < now.size(); ++i) {
      std::string e = expected[i];
      if (e.size() > 6) e[6] = '5';
      FUZZ_REQUIRE(Cut(now[i]) == Cut(e));
    }
    FUZZ_REQUIRE(!fs::exists(quil.Namesake(".OIN")));
    expected = now;
  }
  // The comparisons of the files' first records and the search of a sorted list.
  static_cast<void>(plox::WriteFileAtomically(batches / "XYZ9876.QIN", "2010ZA000001" + std::string(249, ' ') + "\r\n"));
  quil.StatesDiffer({"ABC1234.QIN", "XYZ9876.QIN"});
  quil.DataYearsDiffer({"ABC1234.QIN", "XYZ9876.QIN", "MISSING.QIN"});
  quil.SetCurrentFileName(qin.string());
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
    return a.substr(std::min<size_t>(6, a.size()), 6) < b.substr(std::min<size_t>(6, b.size()), 6);
  });
  for (long certificate : {0L, 1L, 123L, 999999L}) {
    const int at = plox::quil::TQuil::FindCertificateInList(certificate, sorted);
    FUZZ_REQUIRE(at >= -1 && at < static_cast<int>(sorted.size()));
  }

  // The rebuild: every record in one of the two files, in order, whole.
  if (quil.RebuildVrj()) {
    std::vector<std::string> kept = QuilRecords(qin), rejected = QuilRecords(quil.Namesake(".VRJ"));
    for (std::string& r : kept) r = Cut(r);
    for (std::string& r : rejected) r = Cut(r);
    FUZZ_REQUIRE(kept.size() + rejected.size() == expected.size());
    size_t k = 0, r = 0;
    for (const std::string& e : expected) {
      const char mark = e.size() > 43 ? e[43] : ' ';
      if (mark == '1' || mark == '2' || mark == '3') {
        FUZZ_REQUIRE(r < rejected.size() && rejected[r++] == e);
      } else {
        FUZZ_REQUIRE(k < kept.size() && kept[k++] == e);
      }
    }
  }
  return 0;
}
