/*
 * Checks ShowHelp with a recording opener and fake dialogs: which file and anchor reach the
 * opener, and which message appears when there is no help file or no viewer. Each test installs
 * its own opener and removes it at the end, because an installed opener stays in place between
 * calls.
 */
#include "common/base/clsHelp.h"

#include <gtest/gtest.h>

#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

struct Opened {
  std::filesystem::path file;
  std::string anchor;
};

TEST(Help, OpensTheHtmlFileAtTheContextAnchor) {
  TestFolder folder;
  // Letters and kind both differ from kHelpFileName, so a match needs the changed kind and a
  // lookup that ignores case.
  ASSERT_TRUE(WriteFileAtomically(folder / "PloxHelp.html", "<html></html>"));
  std::vector<Opened> opened;
  SetHelpOpener([&](const std::filesystem::path& f, const std::string& a) {
    opened.push_back({f, a});
    return true;
  });
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  EXPECT_TRUE(ShowHelp(folder.path(), kHelpFileName, 118));
  EXPECT_TRUE(ShowHelp(folder.path(), kHelpFileName, kHelpContents));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].file, folder / "PloxHelp.html");
  EXPECT_EQ(opened[0].anchor, "context-118");
  EXPECT_EQ(opened[1].anchor, "");
  EXPECT_TRUE(dialogs.requests.empty());
  // The opener holds a reference to a local, so it must go before the test returns.
  SetHelpOpener({});
}

TEST(Help, MissingFileOrViewerIsSaid) {
  TestFolder folder;
  ASSERT_TRUE(WriteFileAtomically(folder / "PLOXHELP.HLP", "not html"));
  bool called = false;
  // Would report success if it ran, so a false answer comes from the missing file.
  SetHelpOpener([&](const std::filesystem::path&, const std::string&) { return called = true; });
  FakeUserDialogs dialogs;
  ScopedUserDialogs scoped(dialogs);
  EXPECT_FALSE(ShowHelp(folder.path(), kHelpFileName, 10));
  EXPECT_FALSE(called);
  ASSERT_EQ(dialogs.Texts().size(), 1u);
  EXPECT_EQ(dialogs.Texts()[0], "The help file PLOXHELP.html was not found in " + folder.path().string() + ".");

  ASSERT_TRUE(WriteFileAtomically(folder / "ploxhelp.htm", "<html></html>"));
  SetHelpOpener([](const std::filesystem::path&, const std::string&) { return false; });
  EXPECT_FALSE(ShowHelp(folder.path(), kHelpFileName, 10));
  ASSERT_EQ(dialogs.Texts().size(), 2u);
  EXPECT_EQ(dialogs.Texts()[1], "The help file " + (folder / "ploxhelp.htm").string() + " could not be shown.");
  SetHelpOpener({});
}

}  // namespace
}  // namespace plox
