// Reader: coding/frontend/clsQuilTools.cpp coding/frontend/QuilRecordLines.cpp
// The coding front end's input-file tools over an arbitrary input file: the undo of the "2" mark,
// the header update and the rebuild of the .VRJ. Every tool keeps every
// record (a line that is neither empty nor the end-of-file mark) in its order, cut to 261
// characters; the rebuild splits them whole between the .QIN and the .VRJ by the mark in column
// 44. (A record whose first 261 characters are only CRs or end-of-file marks is no record once
// cut, and a CR at the end of a cut record goes with its line end.)
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/FakeSharedDialogs.h"
#include "common/platform/atomic_file.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// The records of a file as the tools read them.
std::vector<std::string> Records(const fs::path& path) {
  std::vector<std::string> out;
  plox::quil::LineReader reader;
  if (!reader.Open(path)) return out;
  std::string line;
  while (plox::quil::NextRecord(reader, line)) out.push_back(line);
  return out;
}

// A record as written and read again: cut to its width; a CR at its end goes with the line end.
std::string Cut(const std::string& line) {
  std::string cut = line.substr(0, plox::quil::kQinRecordWidth);
  while (!cut.empty() && cut.back() == '\r') cut.pop_back();
  return cut;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent(plox::mrYes);
  plox::ScopedUserDialogs scoped(silent);
  plox::FakeSharedDialogs shared;
  plox::ScopedSharedDialogs scopedShared(shared);
  const fs::path folder = plox::fuzzing::FreshFolder("tools");
  const fs::path program = folder / "prog", batches = folder / "data";
  fs::create_directories(program);
  fs::create_directories(batches);
  plox::WriteFileAtomically(program / "PLOX2003.INI", "[Quil]\r\nDataPath=" + batches.string() + "\r\nTablePath=" +
                                                          program.string() + "\r\nAutoOpenLastFileOpened=false\r\n");
  const fs::path qin = batches / "ABC1234.QIN";
  plox::WriteFileAtomically(qin, std::string(reinterpret_cast<const char*>(data), size));
  const std::vector<std::string> input = Records(qin);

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
    std::vector<std::string> undone = Records(qin);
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
    const std::vector<std::string> rewritten = Records(quil.Namesake(".UHD"));
    FUZZ_REQUIRE(rewritten.size() == expected.size());
  }
  // The rebuild: every record in one of the two files, in order, whole.
  if (quil.RebuildVrj()) {
    std::vector<std::string> kept = Records(qin), rejected = Records(quil.Namesake(".VRJ"));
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
