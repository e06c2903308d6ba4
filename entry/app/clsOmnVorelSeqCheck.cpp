// The controller's sequence check over the open batch.
#include "common/dialogs/clsSeqCheck.h"
#include "common/tables/clsDataWrapper.h"
#include "entry/app/clsOmnVorel.h"

namespace plox {

bool TOmnVorel::SequenceCheck() {
  if (!MainFile || !MainFile->IsOpen()) return false;
  const bool batch = window_ != nullptr && window_->State().ProcessingMultiple();
  bool written = false;
  {
    // The wrapper puts the record file back on its first row when it goes.
    TDataWrapper wrapper(*MainFile, "OmniVOREL");
    TSequenceCheck check(wrapper);
    written = batch ? check.RunBatch() : check.Run();
    if (written && !batch) ViewReportFile(SequenceReportPath(MainFile->TablePath()).string());
  }
  return written;
}

}  // namespace plox
