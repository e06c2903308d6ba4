// The coding stages as the program drives them: the runs of the engine (the first stage over the
// input or over the rejects, the second stage), how the last run ended, and the engine's two
// settings from the command line. TEngineStages calls the engine; tests give their own
// implementation that records the calls.
#pragma once

#include <memory>
#include <string>

#include "coding/engine/quil_state.h"

namespace plox::quil {

class IQuilStages {
 public:
  virtual ~IQuilStages() = default;
  // The first stage over the run file set's input.
  virtual void RunQuilInput() = 0;
  // The first stage over the rejects of the last run; true when it merged new rejects.
  virtual bool RunQuilRejects() = 0;
  // The second stage over the .OIN file; the stage's result.
  virtual int RunOblonix(bool trace) = 0;
  // How the last run of a stage ended.
  virtual StageOutcome LastStageOutcome() = 0;
  // The program was started with arguments: the stages run in batch mode.
  virtual void SetStartedWithArguments(bool started) = 0;
  // "+": rejected records go to the .QRJ file in batch mode too.
  virtual void SetReprocessSwitch(const std::string& text) = 0;
};

class TEngineStages : public IQuilStages {
 public:
  void RunQuilInput() override;
  bool RunQuilRejects() override;
  int RunOblonix(bool trace) override;
  StageOutcome LastStageOutcome() override;
  void SetStartedWithArguments(bool started) override;
  void SetReprocessSwitch(const std::string& text) override;
};

std::unique_ptr<IQuilStages> MakeEngineStages();

}  // namespace plox::quil
