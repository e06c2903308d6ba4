// Reader: coding/frontend/clsOmniView.cpp common/tables/clsVorelFile.cpp common/tables/clsVorelFileLookup.cpp
// The coding front end's record viewer over a damaged table of the data-entry program: the batch
// ABC1234 of the data folder has its certificate table (ABC1234.DBF) and its additional-
// information table (ABC1234A.DBF), one of them from the input (a table file, then its memo and
// index files after their marks), the other a small sound fixture. Byte 0: bit 0 the input is the
// additional-information table, bit 1 the viewer shows the original. The viewer opens the
// tables, looks up certificates (the fixture's, the sample batch's, one that no table holds) and
// fills its texts. Whatever the bytes: each look-up answers one of its three answers, a
// certificate not found clears the flags, and the viewer never changes, adds or removes a file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "coding/frontend/clsOmniView.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsVorelFile.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;
using fuzzing::Files;
using fuzzing::FolderFiles;

// The sound tables, made once: the certificates 000001 and 000102, additional information for
// 000102.
const Files& Fixture() {
  static const Files files = [] {
    const fs::path folder = fuzzing::FreshFolder("view-fixture");
    xbase::Code4 code;
    code.errorSink = [](int, const std::string&) {};
    TVorelFile main(code, "ABC1234.DBF", folder, kMainFile), ai(code, "ABC1234A.DBF", folder, kMainFile);
    for (const char* number : {"000001", "000102"}) {
      CertRecord record;
      record.certNumber = number;
      record.sex = "M";
      record.lines[0].text = "ACUTE MYOCARDIAL INFARCTION";
      record.lines[0].duration = "2 HRS";
      FUZZ_REQUIRE(main.Append(record) == 0);
      if (number[4] == '0') continue;
      record.lines[1].text = "CORONARY ARTERY DISEASE";
      FUZZ_REQUIRE(ai.Append(record) == 0);
    }
    static_cast<void>(main.Close());
    static_cast<void>(ai.Close());
    fuzzing::WriteBytes(folder / "ABC1234.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");
    return FolderFiles(folder);
  }();
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static fuzzing::SilentDialogs silent;
  ScopedUserDialogs scoped(silent);
  const std::string stem = (data[0] & 1) != 0 ? "ABC1234A" : "ABC1234";
  const fuzzing::TableFiles input =
      fuzzing::SplitTableFiles(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const fs::path folder = fuzzing::FreshFolder("view");
  for (const auto& [name, bytes] : Fixture()) {
    if (name.rfind(stem + ".", 0) == 0 && name != "ABC1234.HDR") continue;
    fuzzing::WriteBytes(folder / name, bytes);
  }
  fuzzing::WriteTableFiles(input, folder, stem);
  const Files before = FolderFiles(folder);
  {
    quil::TOmniView view((folder / "ABC1234.QIN").string());
    view.showOriginal = (data[0] & 2) != 0;
    if (view.FindCertificate(fs::path(view.MainTableName()).filename().string(), folder)) {
      for (const char* number : {"000001", "000102", "000101", "000105", "12A456", "999999", ""}) {
        const int found = view.LocateCertificate(number);
        FUZZ_REQUIRE(found == quil::kFoundInMainTable || found == quil::kFoundInAdditionalInfo ||
                     found == quil::kCertificateNotFound);
        if (found == quil::kCertificateNotFound) {
          view.ShowNotFound();
          for (int flag = 0; flag < quil::kOmniFlagCount; ++flag) FUZZ_REQUIRE(!view.Flag(quil::OmniFlag(flag)));
        } else {
          view.ShowRecord();
        }
      }
    } else {
      view.InUse();
    }
    view.CloseTables();
  }
  FUZZ_REQUIRE(FolderFiles(folder) == before);
  return 0;
}
