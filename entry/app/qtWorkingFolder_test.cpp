// Each widget test of this program runs in a working folder of its own
// (PerTestWorkingFolder_test.h); so do the programs the tests start.
#include "entry/app/PerTestWorkingFolder_test.h"

namespace plox {
namespace {

[[maybe_unused]] const bool kWorkingFolderPerTest = testing_support::InstallPerTestWorkingFolder();

}  // namespace
}  // namespace plox
