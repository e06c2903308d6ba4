// A progress form for tests: it records what a run shows (captions, texts, positions) and can
// press Cancel at a chosen moment. `FakeProgress` installs it as the program's progress form for
// its own lifetime and keeps the record beyond the life of each form, since the progress component
// frees its form at position 99 and at its end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/base/ProgressView.h"

namespace plox {

struct FakeProgressRecord {
  int formsCreated = 0;
  int formsFreed = 0;
  std::vector<std::string> captions;
  std::vector<std::string> texts;   // every new text a form was handed, in order
  std::vector<int> positions;       // every position, in order
  int cancelsPressed = 0;
};

class FakeProgressView : public ProgressViewBase {
 public:
  // `pressCancel` is asked after every text and position; true presses Cancel there.
  FakeProgressView(FakeProgressRecord& record, std::function<bool(const FakeProgressRecord&)> pressCancel);
  ~FakeProgressView() override;

  void SetCaption(const std::string& caption) override;
  void SetText(const std::string& text) override;
  void SetPosition(int value) override;

 protected:
  double ElapsedSinceStart() const override { return 0.0; }

 private:
  void MaybeCancel();

  FakeProgressRecord& record_;
  std::function<bool(const FakeProgressRecord&)> pressCancel_;
};

class FakeProgress {
 public:
  FakeProgress();
  ~FakeProgress();  // the program is left without a progress form, as in batch mode
  FakeProgress(const FakeProgress&) = delete;
  FakeProgress& operator=(const FakeProgress&) = delete;

  // Cancel is pressed once, when the form has been handed its `count`-th text.
  void CancelAtText(int count);
  // Cancel is pressed once, the first time `when` answers true.
  void CancelWhen(std::function<bool(const FakeProgressRecord&)> when);

  const FakeProgressRecord& Record() const { return record_; }
  const std::vector<std::string>& Texts() const { return record_.texts; }
  const std::string LastText() const { return record_.texts.empty() ? std::string() : record_.texts.back(); }

 private:
  FakeProgressRecord record_;
  std::function<bool(const FakeProgressRecord&)> when_;
};

}  // namespace plox
