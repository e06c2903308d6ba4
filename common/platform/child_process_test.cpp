#include "common/platform/child_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

// A script that writes its arguments, one a line, into the file named by its first argument.
std::filesystem::path Script(const TestFolder& dir, const std::string& body) {
  const std::filesystem::path path = dir / "child.sh";
  EXPECT_TRUE(WriteFileAtomically(path, "#!/bin/sh\n" + body + "\n", nullptr, 0755));
  ::chmod(path.c_str(), 0755);
  return path;
}

TEST(ChildProcess, ArgumentsArriveAsTheyAreAndTheStatusComesBack) {
  TestFolder dir;
  const auto script = Script(dir, "out=$1; shift; for a in \"$0\" \"$@\"; do echo \"$a\"; done > \"$out\"; exit 3");
  const std::string out = (dir / "out.txt").string();
  // Blanks, a quote, a semicolon and a pattern are plain text of one argument each.
  const ChildResult r = RunChildProcess(script, {script.string(), out, "a b", "x;rm -rf y", "*", "'q'"});
  ASSERT_TRUE(r.started) << r.error;
  EXPECT_FALSE(r.signalled);
  EXPECT_EQ(r.exitStatus, 3);
  EXPECT_EQ(FileBytes(out), script.string() + "\na b\nx;rm -rf y\n*\n'q'\n");
}

TEST(ChildProcess, AProgramThatCannotStartIsReported) {
  TestFolder dir;
  ChildResult missing = RunChildProcess(dir / "missing", {});
  EXPECT_FALSE(missing.started);
  EXPECT_FALSE(missing.error.empty());
  // A file that is not executable does not start either.
  ASSERT_TRUE(WriteFileAtomically(dir / "plain", "#!/bin/sh\nexit 0\n", nullptr, 0644));
  EXPECT_FALSE(RunChildProcess(dir / "plain", {}).started);
}

TEST(ChildProcess, ASignalEndingTheChildIsReported) {
  TestFolder dir;
  const auto script = Script(dir, "kill -TERM $$");
  const ChildResult r = RunChildProcess(script, {});
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.signalled);
  EXPECT_EQ(r.exitStatus, 128 + 15);
}

}  // namespace
}  // namespace plox
