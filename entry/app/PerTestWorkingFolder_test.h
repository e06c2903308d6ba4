// Every test of a test program in a working folder of its own: a fresh temporary folder becomes
// the process's working folder before the test's fixture is made and goes after the fixture has
// gone. A test that writes by a relative name (an action log without a batch, say) leaves
// nothing where the tests were started, and a test that looks there sees only its own run.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "common/platform/test_folder.h"

namespace plox::testing_support {

class PerTestWorkingFolder : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo& /*test*/) override { folder_ = std::make_unique<ScopedWorkingFolder>(); }
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override { folder_.reset(); }

 private:
  std::unique_ptr<ScopedWorkingFolder> folder_;
};

// Installs the listener once per program; the answer only serves a static initialiser.
inline bool InstallPerTestWorkingFolder() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new PerTestWorkingFolder);
  return true;
}

}  // namespace plox::testing_support
