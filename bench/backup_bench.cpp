// Backup All and the restore of a generated batch of typical certificates, against zlib's deflate
// and inflate of the same bytes in memory, in the same run. The backup reads the batch's files,
// packs them into an archive under a temporary name, syncs it and gives it its name; the restore
// checks the archive, unpacks every entry into temporary files with their CRCs checked and puts
// them in place. Prints the bytes per second of each and the ratios (goal: at least 0.8 each).
//
//   backup_bench [--certs N] [--keep FOLDER]
//
// Defaults: 100,000 certificates, a temporary folder. Each side runs three times, alternating;
// the fastest run of each counts.
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "bench/process_all_data.h"
#include "common/base/UserDialogs.h"
#include "common/dialogs/BackupOperations.h"
#include "common/platform/batch_files.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;
using plox::bench::Seconds;

namespace {

// Deflates `in` as the archive does (raw deflate, the default level) into `out`; false on error.
bool Deflate(const std::string& in, std::string& out) {
  z_stream z{};
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, in.size()));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

bool Inflate(const std::string& in, size_t size, std::string& out) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  out.resize(size);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int rc = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  return rc == Z_STREAM_END && z.total_out == size;
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  const size_t certs = static_cast<size_t>(options.Number("--certs", 100000));
  const bench::RunFolder work(options);
  const fs::path data = work / "data";
  const fs::path backup = work / "backup";
  const fs::path restored = work / "restored";
  for (const fs::path& folder : {data, backup, restored}) fs::create_directories(folder);

  long messages = 0;
  BatchUserDialogs quiet([&messages](const std::string&) { ++messages; });
  ScopedUserDialogs scoped(quiet);

  {
    bench_data::WriterBatch batch;
    if (!batch.Create(data, certs, [](CertRecord& r) { r.certifier = "DR ORWIN TALLOW"; })) return 1;
    if (batch.data->Close() != 0) std::abort();
    if (batch.ai->Close() != 0) std::abort();
  }
  fs::remove(data / "States03.txt");
  // The batch's bytes in memory, for the baseline.
  std::vector<std::string> files;
  size_t bytes = 0;
  for (const fs::path& file : BatchFiles(data, "BENCH01")) {
    files.push_back(FileBytes(file));
    bytes += files.back().size();
  }

  double deflated = 1e30, inflated = 1e30, backedUp = 1e30, restoredTime = 1e30;
  bool ok = true;
  std::vector<std::string> packed(files.size());
  for (int round = 0; round < 3; ++round) {
    Clock::time_point t0 = Clock::now();
    for (size_t i = 0; i < files.size(); ++i) ok = Deflate(files[i], packed[i]) && ok;
    deflated = std::min(deflated, Seconds(t0));
    std::string out;
    t0 = Clock::now();
    for (size_t i = 0; i < files.size(); ++i) ok = Inflate(packed[i], files[i].size(), out) && ok;
    inflated = std::min(inflated, Seconds(t0));

    fs::remove(backup / "BENCH01.EBK");
    TBackupOperations ops;
    ops.BackupPath = backup.string();
    ops.SetFileName("BENCH01.DBF");
    ops.SourcePath = data.string();
    ops.SetTargetPath(backup.string());
    ops.Kind = ".EBK";
    ops.SetBackupMode();
    t0 = Clock::now();
    ok = ops.RunBackup() && ok;
    backedUp = std::min(backedUp, Seconds(t0));

    for (const auto& item : fs::directory_iterator(restored)) fs::remove_all(item.path());
    TBackupOperations restore;
    restore.SourcePath = backup.string();
    restore.SetTargetPath(restored.string());
    restore.Kind = "*.EBK";
    restore.SetRestoreMode();
    restore.SetOpenDialog([&backup](TFileCmDlgInfo& info) {
      info.FileName = (backup / "BENCH01.EBK").string();
      return true;
    });
    t0 = Clock::now();
    ok = restore.RunRestore() && ok;
    restoredTime = std::min(restoredTime, Seconds(t0));
  }
  ok = ok && BatchFiles(restored, "BENCH01").size() == files.size();
  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf("batch files: %zu files, %.1f MB (%ju bytes in the archive)\n", files.size(), mb,
              static_cast<uintmax_t>(fs::file_size(backup / "BENCH01.EBK")));
  std::printf("deflate in memory:  %.3f s = %.1f MB/s\n", deflated, mb / deflated);
  std::printf("Backup All:         %.3f s = %.1f MB/s\n", backedUp, mb / backedUp);
  std::printf("inflate in memory:  %.3f s = %.1f MB/s\n", inflated, mb / inflated);
  std::printf("restore:            %.3f s = %.1f MB/s (%s, %ld messages)\n", restoredTime, mb / restoredTime,
              ok ? "ok" : "FAILED", messages);
  const double backupRatio = deflated / backedUp;
  const double restoreRatio = inflated / restoredTime;
  std::printf("backup / deflate throughput:  %.2f (goal: at least 0.80: %s)\n", backupRatio,
              backupRatio >= 0.8 ? "met" : "missed");
  std::printf("restore / inflate throughput: %.2f (goal: at least 0.80: %s)\n", restoreRatio,
              restoreRatio >= 0.8 ? "met" : "missed");
  return ok ? 0 : 1;
}
