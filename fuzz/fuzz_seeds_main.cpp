// plox_fuzz_seeds OUT: the files of the fuzz targets' seeds that only the programs' own code
// makes, written into OUT for fuzz/make_seeds.py:
//   OUT/batch    the sample's state input file imported as File > Import does it, whole
//                (SAMPLE1) and its first four lines (SMALL01): tables, memo, index and header;
//   OUT/archive  the backup of SMALL01 (SMALL01.EBK), its shipment under the central-office
//                name (ZA09001.OMN) and a backup of its header alone (SMALL01.QBK), each made by
//                the backup dialog's operations;
//   OUT/time     a coder-time table VRLTIME.DBF with its index, of a few work periods as the
//                coder statistics record them.
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/base/UserDialogs.h"
#include "common/dialogs/BackupOperations.h"
#include "common/platform/atomic_file.h"
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsCoderStats.h"
#include "entry/batchfiles/clsImportExport.h"

namespace {

namespace fs = std::filesystem;
using namespace plox;

// Keeps the messages; they are printed when a seed could not be made.
class Quiet : public IUserDialogs {
 public:
  int Ask(const DialogRequest& request) override {
    texts += "plox_fuzz_seeds: " + request.text + "\n";
    return request.defaultResult;
  }
  void ShowBusy(const std::string&, const std::string&) override {}
  void HideBusy() override {}
  std::string texts;
};

bool Import(const fs::path& tables, const fs::path& input, const fs::path& batch, const std::string& name) {
  xbase::Code4 code;
  TVorelFile main(code, batch, kMainFile);
  TVorelFile ai(code, name + "A.DBF", batch, kMainFile);
  TImportExport ie(tables.string());
  ie.SetToday([] { return std::string("06152010"); });
  return ie.ImportE10File(main, (batch / (name + ".DBF")).string(), ai, input.string()) != 0;
}

bool Archive(const fs::path& source, const fs::path& target, const std::string& name, const std::string& kind,
             bool central) {
  TBackupOperations backup;
  backup.SourcePath = source.string();
  backup.TargetPath = target.string();
  backup.FileName = name;
  backup.Kind = kind;
  backup.BatchFileName = "SMALL01.DBF";
  return central ? backup.RunCentralBackup() : backup.RunBackup();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: plox_fuzz_seeds OUT\n");
    return 2;
  }
  Quiet quiet;
  ScopedUserDialogs scoped(quiet);
  const fs::path out = argv[1];
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample";
  const fs::path tables = out / "tables", batch = out / "batch", archive = out / "archive", time = out / "time";
  const fs::path loose = out / "loose";
  for (const fs::path& folder : {tables, batch, archive, time, loose}) fs::create_directories(folder);
  fs::copy_file(sample / "tables" / "States03.txt", tables / "States03.txt", fs::copy_options::overwrite_existing);
  TVorelFile::SetHeaderStateLookup({true, tables.string()});

  bool ok = Import(tables, sample / "data" / "SAMPLE1.E10", batch, "SAMPLE1");
  std::string whole;
  ok = ok && ReadWholeFile(sample / "data" / "SAMPLE1.E10", whole);
  size_t end = 0;
  for (int line = 0; line < 4 && end != std::string::npos; ++line) end = whole.find('\n', end == 0 ? 0 : end + 1);
  ok = ok && WriteFileAtomically(loose / "SMALL01.E10", whole.substr(0, end == std::string::npos ? whole.size() : end + 1));
  ok = ok && Import(tables, loose / "SMALL01.E10", batch, "SMALL01");

  // The archives hold SMALL01 only: a folder of its files.
  const fs::path small = out / "small";
  fs::create_directories(small);
  for (const auto& entry : fs::directory_iterator(batch)) {
    if (entry.path().filename().string().rfind("SMALL01", 0) == 0) fs::copy_file(entry.path(), small / entry.path().filename());
  }
  ok = ok && Archive(small, archive, "SMALL01", ".EBK", false);
  ok = ok && Archive(small, archive, "ZA09001", ".OMN", true);
  const fs::path header = out / "header";
  fs::create_directories(header);
  fs::copy_file(small / "SMALL01.HDR", header / "SMALL01.HDR");
  ok = ok && Archive(header, archive, "SMALL01", ".QBK", false);

  int hour = 8;
  for (const char mode : {'A', 'E', 'A'}) {
    const LocalClock clock = [hour] { return LocalDateTime{2010, 3, 17 + hour / 8, hour, 30, 0}; };
    TCoderStats stats(time, "CODER01", 3, clock);
    ok = ok && stats.RecordCoderSession((hour - 1) * 3600, 12 + hour, mode) == 1;
    hour += 4;
  }
  fs::remove_all(loose);
  fs::remove_all(small);
  fs::remove_all(header);
  fs::remove_all(tables);
  if (!ok) std::fprintf(stderr, "%splox_fuzz_seeds: a seed could not be made\n", quiet.texts.c_str());
  return ok ? 0 : 1;
}
