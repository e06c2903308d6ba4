// Reader: entry/batchfiles/clsImportExportImport.cpp entry/batchfiles/clsImportExportConvert.cpp entry/batchfiles/E10Layout.cpp
// The state input file over arbitrary bytes, through the whole import run as File > Import runs
// it: the bytes are a file outside the data folder, imported into a new batch ("FUZZ001") of an
// empty data folder beside a state table. Whatever the bytes: the run answers 0, 1 or 2; a run
// that imported leaves the batch's table, its header, the listing and its .IEL copy (the same
// bytes), and a copy of the input that is the input byte for byte; the batch then opens again
// with no more certificates than the input has lines. Each line is also taken through the line
// functions of the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "entry/batchfiles/E10Layout.h"
#include "entry/batchfiles/clsImportExport.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void LineFunctions(plox::TImportExport& ie, std::string_view bytes) {
  std::FILE* file = fmemopen(const_cast<char*>(bytes.empty() ? "" : bytes.data()), bytes.empty() ? 1 : bytes.size(), "rb");
  if (file == nullptr) return;
  plox::E10LineReader reader(file);
  plox::TWholeLine raw;
  int lines = 0;
  while (reader.Next(raw)) {
    if (++lines > 64) break;
    FUZZ_REQUIRE(raw.text.size() <= plox::e10::kReadLimit && raw.text.size() <= raw.length);
    plox::ReadingNote(raw.text, raw.length, raw.usedLength);
    const std::string cleaned = plox::CleanE10Line(raw.text);
    FUZZ_REQUIRE(cleaned.size() <= plox::e10::kLineLength);
    plox::IsSeparatorLine(cleaned);
    plox::TImportExport::IsBlankRecord(cleaned);
    const plox::ImportLine in = plox::TImportExport::PrepareImportLine(cleaned);
    FUZZ_REQUIRE(in.line.size() == plox::e10::kLineLength);
    plox::CertRecord record;
    record.certNumber = in.line.substr(6, 6);
    plox::TImportListing listing;
    ie.ConvertImportRecord(in, record, listing);
    plox::TImportExport::CheckImportDate(in.injuryDate, in.deathDate, in.surgeryDate);
  }
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs silent;
  static plox::ScopedUserDialogs scoped(silent);
  static const fs::path tables = [] {
    const fs::path folder = plox::fuzzing::FreshFolder("tables");
    plox::fuzzing::WriteBytes(folder / "States03.txt", "AD0160Aldermoor\r\nBW0261Brightwater\r\nZA0151Zarland\r\n");
    plox::TVorelFile::SetHeaderStateLookup({true, folder.string()});
    return folder;
  }();
  static plox::TImportExport lines(tables.string());
  lines.SetToday([] { return std::string("06152010"); });
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LineFunctions(lines, bytes);

  const fs::path inbox = plox::fuzzing::FreshFolder("inbox");
  const fs::path folder = plox::fuzzing::FreshFolder("data");
  const fs::path input = inbox / "FUZZ001.E10";
  plox::fuzzing::WriteBytes(input, bytes);
  // Every LF and every CR alone ends a line.
  long lineCount = 1;
  for (size_t i = 0; i < bytes.size(); ++i)
    lineCount += bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) ? 1 : 0;

  xbase::Code4 code;
  code.offError = 1;
  int result = 0;
  {
    plox::TVorelFile main(code, folder, plox::kMainFile);
    plox::TVorelFile ai(code, "FUZZ001A.DBF", folder, plox::kMainFile);
    plox::TImportExport ie(tables.string());
    ie.SetToday([] { return std::string("06152010"); });
    result = ie.ImportE10File(main, (folder / "FUZZ001.DBF").string(), ai, input.string());
    FUZZ_REQUIRE(result >= 0 && result <= 2);
    if (result != 0) {
      FUZZ_REQUIRE(main.IsOpen());
      FUZZ_REQUIRE(main.Count(plox::kCountLive) <= lineCount);
    }
  }
  if (result == 0) return 0;
  FUZZ_REQUIRE(plox::FileBytes(folder / "FUZZ001.E10") == bytes);
  FUZZ_REQUIRE(plox::FileBytes(folder / "FUZZ001.IEL") == plox::FileBytes(folder / "VRLLOAD.RPT"));
  FUZZ_REQUIRE(fs::exists(folder / "FUZZ001.HDR"));
  plox::TVorelFile again(code, "FUZZ001.DBF", folder, plox::kMainFileQuiet);
  FUZZ_REQUIRE(again.IsOpen());
  FUZZ_REQUIRE(again.HeaderComplete());
  plox::CertRecord record;
  long read = 0;
  if (again.Count(plox::kCountLive) > 0) {
    for (int rc = again.First(record); rc == 0; rc = again.Next(record)) FUZZ_REQUIRE(++read <= lineCount);
  }
  return 0;
}
