// The second pass of the converter as the controller drives it: the names of a run and the
// interface of the pass, which converts the .2IN records of the first pass into QIN records, the
// reject file and the .2ST statistics.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/LocalClock.h"

namespace plox::vorel200 {

// The names a second pass works with, set by the controller before it runs.
struct TSecondPassNames {
  std::string batchName;                  // the run's file name without its kind
  std::filesystem::path pass1Output;      // the .2IN file: the input of the pass
  std::filesystem::path dataFolder;       // where QIN, the reject file and the statistics go
  std::filesystem::path tableFolder;      // where the table files are read
  std::filesystem::path qinFile;          // .QIN
  std::filesystem::path rejectFile;       // .VRJ with MultipleCauseActive on, else .2RJ
  std::filesystem::path statistics;       // .2ST
  bool multipleCauseActive = true;
  bool messageFiles = false;              // .2MS, .2ER and .ECHO as well
  // The .2IN records (numbered from 1, ascending) that the first pass made of lines of its input
  // that were no record: they go to the reject file alone, never to QIN, whatever
  // MultipleCauseActive says.
  std::vector<long> noRecords;
};

class ISecondPass {
 public:
  virtual ~ISecondPass() = default;
  // Converts every record of the .2IN file; false when the pass failed or was cancelled.
  virtual bool Run(const TSecondPassNames& names) = 0;
};

struct TPass200;
// The conversion of the record just copied into the run's input buffer (1 written to QIN or
// rejected by the first pass, 0 written to the reject file).
using Pass200RecordStep = int (*)(TPass200& p);
// The free bytes of the drive of a folder (-1 when unknown).
using FreeSpaceProbe = std::function<long long(const std::filesystem::path& folder)>;

// The second pass over a .2IN file: its files, the record loop with its progress, Cancel and
// free-space check, and the statistics at its end.
class TSecondPass : public ISecondPass {
 public:
  explicit TSecondPass(Pass200RecordStep convert);
  bool Run(const TSecondPassNames& names) override;
  // The free space the loop tests before each record (DiskFreeBytes, asked again every 256
  // records while the drive has room for far more, unless replaced).
  void SetFreeSpaceProbe(FreeSpaceProbe probe) { freeSpace_ = std::move(probe); }
  // The clock of the date in .2ST.
  void SetClock(LocalClock clock) { clock_ = std::move(clock); }

 private:
  Pass200RecordStep convert_;
  FreeSpaceProbe freeSpace_;
  LocalClock clock_;
};

// The second pass of a new controller.
std::unique_ptr<ISecondPass> MakeSecondPass();

}  // namespace plox::vorel200
