// Reader: common/xbase/d4data.cpp common/xbase/d4row.cpp common/xbase/f4field.cpp common/xbase/m4memo.cpp common/xbase/file4.cpp common/tables/clsVorelFile.cpp common/tables/clsVorelFileNav.cpp
// libFuzzer target for the DBF, FPT and CDX readers as File > Open meets a batch's files. The input
// is a table file, optionally followed by its memo file and its index file (fuzz_support.h), so
// that a table copied from a folder is a seed as it is, and a table with its FPT and CDX is one
// too.
//
// The engine's own road: the table is opened (buffered or not), every field and memo of every row
// is read, and a few changes are stored, so that the writers meet damaged files too.
//
// The program's road: the three files are laid down as a batch ("FUZZ001" with a valid .HDR) and
// opened through the record-file class as File > Open opens a batch (kind 0, which converts an
// older layout and rebuilds a missing or damaged index; or kind 5, or the DOS-era kind 1). An
// opened batch is read certificate by certificate, sought, edited (a rewrite, an append and a
// delete), packed and closed; it must then open again and hold what was stored, or, when its
// rows repeat a certificate number, every live row must be reached by number or named by the
// open. fuzz/findings/dbf_fuzz holds inputs that once broke a promise: run the target over that
// folder too.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/tables/clsVorelFile.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;

void EngineRoad(const plox::fuzzing::TableFiles& files, unsigned mode) {
  xbase::TableLayout layout;
  std::string why;
  xbase::ParseTableHeader(files.table, files.table.size(), &layout, &why);

  const fs::path folder = plox::fuzzing::FreshFolder("engine");
  plox::fuzzing::WriteBytes(folder / "F.DBF", files.table);
  plox::fuzzing::WriteBytes(folder / "F.FPT", files.memo);
  if (files.hasIndex) plox::fuzzing::WriteBytes(folder / "F.CDX", files.index);

  xbase::Code4 c;
  c.offError = 1;
  c.exclusive = 1;
  c.optimize = mode & 1;
  c.optimizeWrite = (mode >> 1) & 1;
  c.autoOpen = files.hasIndex ? 1 : 0;
  xbase::Data4* d = xbase::d4open(c, (folder / "F.DBF").string());
  if (d == nullptr) return;
  long rows = 0;
  for (int rc = xbase::d4top(d); rc == 0 && rows < 2000; rc = xbase::d4skip(d, 1), ++rows) {
    for (int j = 1; j <= xbase::d4numFields(d); ++j) {
      xbase::Field4* f = xbase::d4fieldJ(d, j);
      xbase::f4str(f);
      xbase::f4long(f);
      xbase::f4double(f);
      xbase::f4true(f);
      xbase::f4memoStr(f);
      d->FieldRaw(j - 1);
    }
    xbase::d4deleted(d);
  }
  if (mode & 4) {
    // Changes over the damaged files: a memo rewrite, an append, a delete and a pack.
    if (xbase::d4top(d) == 0) {
      for (int j = 1; j <= xbase::d4numFields(d); ++j) {
        xbase::Field4* f = xbase::d4fieldJ(d, j);
        if (xbase::f4type(f) == 'M') xbase::f4memoAssign(f, std::string((mode >> 3) * 9u, 'm'));
      }
      xbase::d4delete(d);
    }
    if (xbase::d4appendStart(d, (mode >> 4) & 1) == 0) {
      xbase::d4blank(d);
      if (xbase::d4numFields(d) > 0) xbase::f4assign(xbase::d4fieldJ(d, 1), "fuzz");
      xbase::d4append(d);
    }
    if (mode & 8) xbase::d4pack(d);
  }
  xbase::d4close(d);
}

// Every certificate in the order of the certificate-number tag; the count read.
long ReadAll(plox::TVorelFile& file) {
  plox::CertRecord record;
  long read = 0;
  if (file.Count(plox::kCountLive) <= 0) return 0;
  for (int rc = file.First(record); rc == 0 && read < 5000; rc = file.Next(record)) ++read;
  return read;
}

void ProgramRoad(const plox::fuzzing::TableFiles& files, unsigned mode, std::string_view bytes) {
  const fs::path folder = plox::fuzzing::FreshFolder("batch");
  plox::fuzzing::WriteTableFiles(files, folder, "FUZZ001");
  plox::fuzzing::WriteBytes(folder / "FUZZ001.HDR", "B12\r\n0042\r\n1\r\n2009\r\nZA\r\n3\r\n0\r\n");

  const int kinds[] = {plox::kMainFile, plox::kMainFile, plox::kMainFileQuiet, plox::kDosFile};
  const int kind = kinds[mode % 4];
  xbase::Code4 code;
  code.offError = 1;
  if (kind == plox::kDosFile) {
    plox::TVorelFile dos(code, "FUZZ001.DBF", folder, kind);
    if (!dos.IsOpen()) return;
    plox::DosCertRecord record;
    long read = 0;
    for (int rc = dos.FirstDosRecord(record); rc == 0 && read < 5000; rc = dos.NextDosRecord(record)) ++read;
    dos.LastDosRecord(record);
    dos.Count(plox::kCountNotBit11);
    dos.Count(plox::kCountNotWritten);
    return;
  }

  long live = 0;
  {
    plox::TVorelFile batch(code, "FUZZ001.DBF", folder, kind);
    if (!batch.IsOpen()) return;
    live = batch.Count(plox::kCountLive);
    batch.Count(plox::kCountDeleted);
    batch.Count(plox::kCountAll);
    batch.Count(plox::kCountRejects);
    FUZZ_REQUIRE(ReadAll(batch) == live);
    plox::CertRecord record;
    for (size_t i = 0; i < 3 && i < bytes.size(); ++i) batch.Seek(record, bytes.substr((i * 37) % bytes.size(), 6));
    batch.SelectTag(2);
    batch.First(record);
    batch.SelectTag(3);
    batch.First(record);
    batch.SelectTag(1);

    // The edits of the certificate form: the first certificate rewritten, one added, one deleted.
    if (live > 0 && batch.First(record) == 0) {
      record.lines[0].text = bytes.substr(0, 120);
      record.additionalInfo = bytes.substr(bytes.size() / 2, 30);
      // A stored number that the record cannot hold (bytes below the blank) is written back as
      // the record holds it, and a row that shares a number with another one takes its place in
      // the certificate-number tag when that one is deleted: the count is read again after each.
      if (batch.Update(record, record.certNumber.View()) == 0 && (mode & 8) != 0) {
        batch.Delete(record.certNumber.View());
      }
      live = batch.Count(plox::kCountLive);
    }
    plox::CertRecord added;
    added.certNumber = "999998";
    added.lines[0].text = bytes.substr(bytes.size() / 3, 120);
    if (batch.Append(added) == 0) ++live;
    FUZZ_REQUIRE(batch.Count(plox::kCountLive) == live);
    if ((mode & 16) != 0) {
      batch.Pack();
      // The pack builds the tags afresh from the rows. An index that came with the table may
      // hold keys its rows no longer give (another program changed the rows without it), which
      // the open does not look for: only an index of this run's making must keep its count.
      if (files.hasIndex) live = batch.Count(plox::kCountLive);
      FUZZ_REQUIRE(batch.Count(plox::kCountLive) == live);
    }
    static_cast<void>(batch.Flush());
  }
  // What was stored opens again, as many certificates as were left. The quiet kind refuses a
  // batch whose index, built again, meets a number that two certificates have (a batch that came
  // with an index its rows did not match, which the edits left marked out of date): File > Open
  // takes it, and every live row is then either reached by number or named by the open.
  {
    plox::TVorelFile again(code, "FUZZ001.DBF", folder, plox::kMainFileQuiet);
    if (again.IsOpen()) {
      FUZZ_REQUIRE(again.Count(plox::kCountLive) == live);
      FUZZ_REQUIRE(ReadAll(again) == live);
      return;
    }
    FUZZ_REQUIRE(xbase::code4errorCode(code) == xbase::r4unique);
  }
  xbase::code4errorCode(code, 0);
  plox::TVorelFile shown(code, "FUZZ001.DBF", folder, plox::kMainFile);
  FUZZ_REQUIRE(shown.IsOpen());
  FUZZ_REQUIRE(!shown.UnreachableRows().empty());
  long liveRows = 0;
  xbase::Data4* d = shown.Data();
  for (long n = 1; n <= xbase::d4recCount(d); ++n) liveRows += xbase::d4go(d, n) == 0 && !xbase::d4deleted(d) ? 1 : 0;
  FUZZ_REQUIRE(shown.Count(plox::kCountLive) + static_cast<long>(shown.UnreachableRows().size()) == liveRows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static plox::fuzzing::SilentDialogs yes(plox::mrYes);  // the conversion of an older table is taken
  static plox::ScopedUserDialogs scoped(yes);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const plox::fuzzing::TableFiles files = plox::fuzzing::SplitTableFiles(bytes);
  // The modes come from the input's length, so that a seed is used whole.
  const unsigned mode = static_cast<unsigned>(size * 2654435761u >> 7);
  EngineRoad(files, mode & 0xFF);
  ProgramRoad(files, (mode >> 8) & 0xFF, bytes);
  return 0;
}
