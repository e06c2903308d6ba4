#include "entry/app/FileDialogSpec.h"

namespace plox {

TFileDialogSpec ImportDialogSpec() {
  return {"Import E10 File", "ASCII File (*.e10)|*.e10|All Files (*.*)|*.*", "dbf"};
}
TFileDialogSpec MergeDialogSpec() { return {"Select a File to Merge", "OmniVOREL File (*.dbf)|???????.DBF", "dbf"}; }
TFileDialogSpec DeleteDialogSpec() { return {"Delete Files", "Database File (*.dbf)|???????.DBF", "dbf"}; }

}  // namespace plox
