#include "common/platform/temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

bool WaitFor(const fs::path& p) {
  for (int i = 0; i < 4000 && !fs::exists(p); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return fs::exists(p);
}

// What another program's open does with a writer's temporary files: they stay while the writer
// has them open (also while it renames one into place), and go once it has gone without
// finishing them.
TEST(TemporaryFiles, AWritersFilesStayWhileItHoldsThemAndGoOnceItHasGone) {
  TestFolder dir;
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    fs::path raw;
    const int fd = CreateTemporaryFile(dir / "B.DBF", O_RDWR, 0666, &raw);
    AtomicFile listing(dir / "B.EER");
    AtomicFile output(dir / "B.10N");
    if (fd < 0 || ::write(fd, "rows", 4) != 4 || !listing.Open() || !listing.Write("lines") || !output.Open() ||
        !output.Write("records")) {
      ::_exit(2);
    }
    {
      AtomicFile names(dir / "names");
      if (!names.Open() || !names.Write(raw.string() + "\n" + listing.TempPath().string() + "\n" +
                                        output.TempPath().string() + "\n") ||
          !names.Commit()) {
        ::_exit(3);
      }
    }
    if (!WaitFor(dir / "commit")) ::_exit(4);
    if (!output.Commit()) ::_exit(5);
    if (!WaitFor(dir / "go")) ::_exit(6);
    ::_exit(0);  // stopped with two files unfinished
  }
  ASSERT_TRUE(WaitFor(dir / "names"));
  const std::string text = FileBytes(dir / "names");
  const size_t first = text.find('\n');
  const size_t second = text.find('\n', first + 1);
  const fs::path raw = text.substr(0, first);
  const fs::path listing = text.substr(first + 1, second - first - 1);
  const fs::path output = text.substr(second + 1, text.size() - second - 2);
  // The file's name, the writer's number, a counter and the mark of a file being written.
  const std::string name = raw.filename().string();
  EXPECT_TRUE(name.starts_with("B.DBF." + std::to_string(writer) + ".") && name.ends_with(".tmp$")) << name;
  for (const fs::path& p : {raw, listing, output}) {
    EXPECT_FALSE(RemoveAbandonedTemporary(p)) << p;
    EXPECT_TRUE(fs::exists(p)) << p;
  }
  // Renamed into place while held: the file it became is whole.
  { AtomicFile touch(dir / "commit"); ASSERT_TRUE(touch.Open() && touch.Commit()); }
  for (int i = 0; i < 4000 && fs::exists(output); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(FileBytes(dir / "B.10N"), "records");
  EXPECT_FALSE(RemoveAbandonedTemporary(listing));

  { AtomicFile touch(dir / "go"); ASSERT_TRUE(touch.Open() && touch.Commit()); }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  for (const fs::path& p : {raw, listing}) {
    EXPECT_TRUE(RemoveAbandonedTemporary(p)) << p;
    EXPECT_FALSE(fs::exists(p)) << p;
  }
  EXPECT_FALSE(RemoveAbandonedTemporary(output)) << "renamed away";
  EXPECT_FALSE(RemoveAbandonedTemporary(dir.path())) << "a folder";
  EXPECT_EQ(FileBytes(dir / "B.10N"), "records");
}

// Another program's open that finds a writer's new temporary file before the writer has locked
// it takes it for an abandoned one and removes it. The writer then holds a file without a name,
// whose rename into place would fail or whose bytes would go nowhere: it must see that and take
// another name, which it holds and which is its file.
std::vector<fs::path> g_taken;
void RemoveTheFirstOne(const fs::path& temp) {
  if (g_taken.empty() && RemoveAbandonedTemporary(temp)) g_taken.push_back(temp);
}

TEST(TemporaryFiles, ANewTemporaryTakenAwayBeforeItsLockIsGivenUpForAnother) {
  TestFolder dir;
  g_taken.clear();
  SetTemporaryCreatedHookForTests(RemoveTheFirstOne);
  fs::path temp;
  const int fd = CreateTemporaryFile(dir / "B.QIN", O_RDWR, 0666, &temp);
  SetTemporaryCreatedHookForTests(nullptr);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(g_taken.size(), 1u) << "the remover found nothing to take";
  EXPECT_FALSE(fs::exists(g_taken[0]));
  EXPECT_NE(temp, g_taken[0]);
  ASSERT_EQ(::write(fd, "records", 7), 7);
  EXPECT_EQ(FileBytes(temp), "records") << "the descriptor is the file under the name answered";
  EXPECT_FALSE(RemoveAbandonedTemporary(temp)) << "held by its writer";
  ::close(fd);
  EXPECT_TRUE(RemoveAbandonedTemporary(temp)) << "its writer has let it go";
}

}  // namespace
}  // namespace plox
