#include "common/base/clsVorelOptions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "common/base/FakeSharedDialogs.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

using Lines = std::vector<std::string>;

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir / "Tables");
    for (const char* table : {"BBD.DBF", "TABA.2KX", "CVTERN.2K8"}) WriteText(dir / "Tables" / table, "");
  }
  TVorelOptions Options() const { return TVorelOptions(dir / "PLOX2003.ini", dir.path()); }
  std::string Folder() const { return dir.path().string() + "/"; }
  fs::path Ini() const { return dir / "PLOX2003.INI"; }

  TestFolder dir;
  FakeUserDialogs dialogs;
  ScopedUserDialogs scopedDialogs{dialogs};
  FakeSharedDialogs shared;
  ScopedSharedDialogs scopedShared{shared};
};

TEST_F(OptionsTest, MissingSectionGetsDefaultsAndIsWritten) {
  struct Case {
    const char* section;
    Lines tail;  // the keys after AIBackgroundColor
  };
  const Case cases[] = {
      {"OmniVOREL", {"AutoOpenLastFileOpened=true"}},
      {"DKVOREL", {"AutoOpenLastFileOpened=true"}},
      {"Quil", {"AutoOpenLastFileOpened=true"}},
      {"VOREL200", {"AutoOpenLastFileOpened=false", "MultipleCauseActive=true"}},
  };
  WriteText(Ini(), "[Other]\r\nx=1\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    dialogs.requests.clear();
    TVorelOptions options = Options();
    options.SetCriticalTable("TABA.2KX");
    EXPECT_FALSE(options.LoadSection(c.section));
    EXPECT_FALSE(options.Loaded());
    EXPECT_EQ(dialogs.Texts(), Lines{"Path information not found. Paths set to defaults."});
    Lines expected = {"DataPath=" + Folder() + "Data",   "TablePath=" + Folder() + "Tables",
                      "BackupPath=" + Folder() + "Backup", "QDWPath=" + Folder(),
                      "DictionaryActive=true",           "CoderStatActive=false",
                      "UseAliasLookup=false",            "AIBackgroundColor=7629762"};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(options.ValueLines(), expected);
    EXPECT_EQ(options.GetAutoOpenLastFileOpened(), std::string(c.section) != "VOREL200");

    ASSERT_TRUE(options.SaveSection());
    std::string section = "[" + std::string(c.section) + "]\r\n";
    for (const std::string& line : expected) section += line + "\r\n";
    EXPECT_NE(FileBytes(Ini()).find(section), std::string::npos);

    TVorelOptions again = Options();
    again.SetCriticalTable("TABA.2KX");
    dialogs.requests.clear();
    EXPECT_TRUE(again.LoadSection(c.section));
    EXPECT_TRUE(again.Loaded());
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(again.ValueLines(), expected);
  }
  EXPECT_EQ(FileBytes(Ini()).rfind("[Other]\r\nx=1\r\n", 0), 0u);
}

TEST_F(OptionsTest, QuilIsKnownOnlyInItsOwnLetterCase) {
  WriteText(Ini(), "[Quil]\r\nDataPath=/q/data\r\nTablePath=/nowhere\r\n");
  {
    TVorelOptions options = Options();
    options.SetCriticalTable("TABA.2KX");
    EXPECT_TRUE(options.LoadSection("Quil"));
    EXPECT_EQ(options.ProgramIndex(), 2);
    EXPECT_EQ(dialogs.Texts(), (Lines{"Critical QUIL table missing: TABA.2KX", "Table Path reset to default."}));
    EXPECT_EQ(options.GetTablePath(), Folder() + "Tables");
  }
  dialogs.requests.clear();
  TVorelOptions options = Options();
  options.SetCriticalTable("TABA.2KX");
  EXPECT_TRUE(options.LoadSection("QUIL"));  // the file's section is found whatever its case
  EXPECT_EQ(options.ProgramIndex(), -1);
  EXPECT_EQ(options.GetTablePath(), "/nowhere");  // not validated
  EXPECT_TRUE(dialogs.requests.empty());
  shared.optionsEdit = [](FakeSharedDialogs::OptionsValues& v) { v.dataPath = "/changed"; };
  EXPECT_TRUE(options.EditOptions(false));
  ASSERT_EQ(shared.options.size(), 1u);
  EXPECT_EQ(shared.options[0].program, "QUIL");
  EXPECT_EQ(shared.options[0].filled, FakeSharedDialogs::OptionsValues{});  // nothing shown
  EXPECT_EQ(options.GetDataPath(), "/q/data");                              // nothing read back
}

TEST_F(OptionsTest, SectionWithOnlyLastFileOpenedGetsNoDefaults) {
  WriteText(Ini(), "[OmniVOREL]\r\nLastFileOpened=/d/ABCDEFG.DBF\r\n");
  TVorelOptions options = Options();
  EXPECT_TRUE(options.LoadSection("OmniVOREL"));
  EXPECT_EQ(options.GetDataPath(), "");
  EXPECT_EQ(options.GetBackupPath(), "");
  EXPECT_EQ(options.GetQDWPath(), "");
  EXPECT_EQ(options.GetLastFileOpened(), "/d/ABCDEFG.DBF");
  // Only the table folder check speaks: the section names no table folder.
  EXPECT_EQ(dialogs.Texts(), (Lines{"Critical OmniVOREL table BBD.DBF missing.", "Table Path reset to default."}));
}

TEST_F(OptionsTest, GettersReadStoredTextsWithTheirDefaults) {
  WriteText(Ini(),
            "[OmniVOREL]\r\nTablePath=" + Folder() + "tables\r\n"
            "DictionaryActive=false\r\nAIBackgroundColor=12x\r\nLogFile=Empty\r\nExternals=all\r\n"
            "LastFileOpened=Empty\r\nCoderStatActive=Y\r\nUseAliasLookup=yes\r\nMultipleCauseActive=1\r\n"
            "AutoOpenLastFileOpened=\r\n");
  fs::rename(dir / "Tables", dir / "tables");
  TVorelOptions options = Options();
  EXPECT_TRUE(options.LoadSection("OmniVOREL"));
  EXPECT_TRUE(dialogs.requests.empty());
  EXPECT_TRUE(options.GetDictionaryActive());
  EXPECT_EQ(options.GetAIBackgroundColor(), 7629762);
  EXPECT_EQ(options.GetLogFile(), "");
  EXPECT_EQ(options.GetExternals(), "all");
  EXPECT_EQ(options.GetLastFileOpened(), "");
  EXPECT_TRUE(options.GetCoderStatActive());
  EXPECT_FALSE(options.GetUseAliasLookup());
  EXPECT_TRUE(options.GetMultipleCauseActive());
  EXPECT_FALSE(options.Value("AutoOpenLastFileOpened"));  // an empty value is absent
  EXPECT_FALSE(options.GetAutoOpenLastFileOpened());

  for (auto [text, color] : {std::pair{"255", 255}, {"-1", -1}, {"", 7629762}, {"99999999999", 7629762}}) {
    options.SetValueByKind("AIBackgroundColor", text, 's');
    EXPECT_EQ(options.GetAIBackgroundColor(), color) << text;
  }
  EXPECT_FALSE(options.IsChanged());
  options.SetLastFileOpened("");
  EXPECT_TRUE(options.IsChanged());
  EXPECT_EQ(options.Value("LastFileOpened"), "Empty");
  options.SetValueByKind("Externals", "none", 'x');  // an unknown kind stores nothing
  EXPECT_EQ(options.GetExternals(), "all");
}

TEST(OptionsText, StrToBoolAndBoolToStr) {
  const std::pair<const char*, bool> cases[] = {
      {"true", true},  {"True", true}, {"T", true},  {"y", true},   {"1", true},   {"TRUE", true},
      {"yes", false},  {"on", false},  {"0", false}, {"", false},   {"2", false},  {"false", false},
  };
  for (auto [text, value] : cases) EXPECT_EQ(TVorelOptions::StrToBool(text), value) << text;
  EXPECT_EQ(TVorelOptions::BoolToStr(true), "true");
  EXPECT_EQ(TVorelOptions::BoolToStr(false), "false");
}

TEST_F(OptionsTest, WriteKeyOnlyRewritesANameTheFileHolds) {
  const std::string text = "[OmniVOREL]\r\nDataPath=/old\r\nTablePath=" + Folder() + "Tables\r\n[Quil]\r\nDataPath=/q\r\n";
  WriteText(Ini(), text);
  TVorelOptions options = Options();
  ASSERT_TRUE(options.LoadSection("OmniVOREL"));
  EXPECT_TRUE(options.WriteKey("DataPath", "/new", "UseAppName"));
  EXPECT_EQ(options.GetDataPath(), "/new");
  EXPECT_EQ(FileBytes(Ini()), "[OmniVOREL]\r\nDataPath=/new\r\nTablePath=" + Folder() + "Tables\r\n[Quil]\r\nDataPath=/q\r\n");
  const std::string before = FileBytes(Ini());
  EXPECT_FALSE(options.WriteKey("BackupPath", "/b", "UseAppName"));
  EXPECT_EQ(options.GetBackupPath(), "");
  EXPECT_EQ(FileBytes(Ini()), before);
}

TEST_F(OptionsTest, RoundTripKeepsOtherSectionsByteForByte) {
  const std::string other =
      "; written by hand\n"
      "[VOREL200]\n"
      "  DataPath = /v200/data  \n"
      "MultipleCauseActive=true\n"
      "\n";
  WriteText(Ini(), other + "[OmniVOREL]\r\nDataPath=/omni\r\nTablePath=" + Folder() + "Tables\r\n\r\n[Quil]\r\nX=1");
  TVorelOptions options = Options();
  ASSERT_TRUE(options.LoadSection("OmniVOREL"));
  options.SetLastFileOpened("/omni/ABCDEFG.DBF");
  ASSERT_TRUE(options.SaveSection());
  EXPECT_EQ(FileBytes(Ini()), other + "[OmniVOREL]\r\nDataPath=/omni\r\nTablePath=" + Folder() +
                                 "Tables\r\nLastFileOpened=/omni/ABCDEFG.DBF\r\n\r\n[Quil]\r\nX=1");
}

// A settings file saved by an editor that starts it with a UTF-8 byte-order mark: its first
// section is found, and writing it back keeps the mark and adds no second section.
TEST_F(OptionsTest, ASettingsFileWithAByteOrderMarkIsReadAndWrittenBackWhole) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string section = "[OmniVOREL]\r\nDataPath=/omni\r\nTablePath=" + Folder() + "Tables\r\n";
  for (const char* first : {"[OmniVOREL]", "; settings\r\n[OmniVOREL]"}) {
    SCOPED_TRACE(first);
    const std::string before = std::string(first) == "[OmniVOREL]" ? "" : "; settings\r\n";
    WriteText(Ini(), bom + before + section + "\r\n[Quil]\r\nX=1\r\n");
    dialogs.requests.clear();
    TVorelOptions options = Options();
    ASSERT_TRUE(options.LoadSection("OmniVOREL"));
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(options.GetDataPath(), "/omni");
    options.SetLastFileOpened("/omni/ABCDEFG.DBF");
    ASSERT_TRUE(options.SaveSection());
    EXPECT_EQ(FileBytes(Ini()), bom + before + section + "LastFileOpened=/omni/ABCDEFG.DBF\r\n\r\n[Quil]\r\nX=1\r\n");
  }
}

TEST_F(OptionsTest, UnwritableSettingsFileIsReported) {
  // Both forms fail for every user, root included: a folder where the file should be, and a
  // settings file whose folder is a plain file.
  fs::create_directory(dir / "AsFolder");
  fs::create_directory(dir / "AsFolder" / "PLOX2003.INI");
  WriteText(dir / "NotAFolder", "");
  for (const fs::path& settings : {dir / "AsFolder" / "PLOX2003.ini", dir / "NotAFolder" / "PLOX2003.ini"}) {
    SCOPED_TRACE(settings.string());
    dialogs.requests.clear();
    TVorelOptions options(settings, dir.path());
    EXPECT_FALSE(options.LoadSection("OmniVOREL"));
    dialogs.requests.clear();
    EXPECT_FALSE(options.SaveSection());
    EXPECT_EQ(dialogs.Texts(), Lines{"Unable to write to INI file."});
    EXPECT_EQ(options.GetDataPath(), Folder() + "Data");  // the values in memory keep serving
  }
}

TEST_F(OptionsTest, ReadOnlySettingsFileIsReportedForOrdinaryUsers) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files; UnwritableSettingsFileIsReported covers root";
  const std::string text = "[OmniVOREL]\r\nDataPath=/d\r\n";
  WriteText(Ini(), text);
  ::chmod(Ini().c_str(), 0444);
  TVorelOptions options = Options();
  options.LoadSection("OmniVOREL");
  options.SetLastFileOpened("X");
  dialogs.requests.clear();
  EXPECT_FALSE(options.SaveSection());
  EXPECT_EQ(dialogs.Texts(), Lines{"Unable to write to INI file."});
  EXPECT_EQ(FileBytes(Ini()), text);
}

TEST_F(OptionsTest, ASettingsFileThatCannotBeReadIsNeverWrittenOver) {
  PLOX_SKIP_UNDER_ADDRESS_SANITIZER("the read runs under a limit on the growth of the address space");
  // Another program's section and a long comment: more than the child may hold in memory.
  const std::string text = "[Quil]\r\nDataPath=/q\r\n;" + std::string(32u << 20, 'c') + "\r\n[OmniVOREL]\r\nDataPath=/d\r\n";
  WriteText(Ini(), text);
  const int rc = InChild([&] {
    if (!LimitAddressSpaceGrowth(8u << 20)) return 3;
    TVorelOptions options = Options();
    if (options.LoadSection("OmniVOREL")) return 1;  // it cannot have been read
    options.SetLastFileOpened("X");
    if (options.SaveSection()) return 2;
    return dialogs.Texts().back() == "Unable to write to INI file." ? 0 : 4;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(FileBytes(Ini()) == text);
}

TEST_F(OptionsTest, EditOptionsFillsReadsAndChecksTheTablePath) {
  TVorelOptions options = Options();
  options.LoadSection("OmniVOREL");  // defaults
  fs::create_directory(dir / "Empty");
  shared.optionsEdit = [&](FakeSharedDialogs::OptionsValues& v) {
    v.tablePath = (dir / "Empty").string();
    v.coderStatActive = true;
    v.aiBackgroundColor = 255;
    v.backupPath = "";
  };
  dialogs.requests.clear();
  EXPECT_TRUE(options.EditOptions(true));
  ASSERT_EQ(shared.options.size(), 1u);
  const auto& shown = shared.options[0];
  EXPECT_EQ(shown.program, "OmniVOREL");
  EXPECT_FALSE(shown.dataPathEnabled);
  EXPECT_EQ(shown.filled.dataPath, Folder() + "Data");
  EXPECT_EQ(shown.filled.qdwPath, Folder());
  EXPECT_EQ(shown.filled.aiBackgroundColor, 7629762);
  EXPECT_TRUE(options.IsChanged());
  EXPECT_EQ(dialogs.Texts(), (Lines{"Critical OmniVOREL table BBD.DBF missing.", "Table Path reset to default."}));
  EXPECT_EQ(options.GetTablePath(), Folder() + "Tables");
  EXPECT_EQ(options.Value("CoderStatActive"), "true");
  EXPECT_EQ(options.GetAIBackgroundColor(), 255);
  EXPECT_FALSE(options.Value("BackupPath"));  // an empty edit removes the key

  shared.optionsResult = mrCancel;
  EXPECT_FALSE(options.EditOptions(false));
  EXPECT_TRUE(shared.options[1].dataPathEnabled);
  EXPECT_FALSE(options.IsChanged());
}

TEST_F(OptionsTest, ConverterKeepsAStoredFolderOfTheOlderTables) {
  fs::remove(dir / "Tables" / "CVTERN.2K8");
  WriteText(dir / "Tables" / "CVTERN.W99", "");
  fs::create_directory(dir / "New");
  WriteText(dir / "New" / "cvtern.2k8", "");
  struct Case {
    std::string chosen;
    std::string stored;
    size_t messages;
  };
  const Case cases[] = {
      {(dir / "New").string(), (dir / "New").string(), 0},
      {(dir / "Nowhere").string(), Folder() + "Tables", 0},  // stored folder holds CVTERN.W99
  };
  for (const Case& c : cases) {
    TVorelOptions options = Options();
    options.LoadSection("VOREL200");
    dialogs.requests.clear();
    shared.optionsEdit = [&](FakeSharedDialogs::OptionsValues& v) { v.tablePath = c.chosen; };
    EXPECT_TRUE(options.EditOptions(false));
    EXPECT_EQ(options.GetTablePath(), c.stored);
    EXPECT_EQ(dialogs.requests.size(), c.messages);
  }
}

}  // namespace
}  // namespace plox
