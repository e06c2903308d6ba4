// The second pass of the converter as the controller drives it: the names of a run and the
// interface of the pass, which converts the .2IN records of the first pass into QIN records, the
// reject file and the .2ST statistics.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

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
};

class ISecondPass {
 public:
  virtual ~ISecondPass() = default;
  // Converts every record of the .2IN file; false when the pass failed or was cancelled.
  virtual bool Run(const TSecondPassNames& names) = 0;
};

// The second pass the converter runs: it writes nothing and answers success; each run is
// recorded in Runs().
class TDefaultSecondPass : public ISecondPass {
 public:
  bool Run(const TSecondPassNames& names) override;
  const std::vector<TSecondPassNames>& Runs() const { return runs_; }

 private:
  std::vector<TSecondPassNames> runs_;
};

// The second pass of a new controller.
std::unique_ptr<ISecondPass> MakeSecondPass();

}  // namespace plox::vorel200
