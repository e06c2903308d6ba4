// The processing run of the literal coding engine as the controller of the open batch drives it:
// created for one Process command, handed the Externals mode, run once over the batch's record
// files, freed. The program makes the engine's run (TProcess); tests make a scripted one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

namespace plox {

class TVorelFile;

// The modes of a run, as the Process commands pass them.
inline constexpr int kRunAllRecords = 0;
inline constexpr int kRunRejects = 1;
inline constexpr int kRunAdditionalInformation = 2;

class IProcessingRun {
 public:
  virtual ~IProcessingRun() = default;
  // 0 off, 1 external-cause file for the records that got an external cause, 2 for every record.
  virtual void SetExternalsMode(int mode) = 0;
  // Codes the records of the mode in `dataFile` (certificate-number order already selected),
  // writes the error listing and the statistics beside `dataFilePath` and shows the results.
  // False when the run was cancelled or could not run.
  virtual bool Run(TVorelFile& dataFile, const std::filesystem::path& dataFilePath, TVorelFile* aiFile, int mode) = 0;
  // The results of the last run when it leaves them for the controller to show once the batch's
  // tables have taken the rows it wrote (the controller closes them after the run); empty when it
  // shows them itself, or has none to show.
  virtual std::function<void()> TakeResults() { return {}; }
};

using ProcessingRunFactory = std::function<std::unique_ptr<IProcessingRun>()>;

}  // namespace plox
