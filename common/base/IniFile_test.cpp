#include "common/base/IniFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

const std::string kFile =
    "; suite settings\r\n"
    "[VOREL200]\r\n"
    "DataPath = /data/v200 \r\n"
    "Odd line without equals\r\n"
    "\r\n"
    "[OmniVOREL]\r\n"
    "DataPath=/data/omni\r\n"
    "tablepath=\"/data/tables\"\r\n"
    "Empty=\r\n"
    "DataPath=/second/ignored\r\n"
    "; a comment in the section\r\n"
    "\r\n"
    "[Quil]\n"
    "DataPath=/data/quil";  // bare LF above, no final line break here

TEST(IniFile, ParsesAndGivesBackTheSameBytes) {
  IniFile ini = IniFile::Parse(kFile);
  EXPECT_EQ(ini.Bytes(), kFile);
  auto values = ini.SectionValues("omnivorel");
  ASSERT_EQ(values.size(), 2u);  // empty value left out, repeated name counts once
  EXPECT_EQ(values[0], (std::pair<std::string, std::string>("DataPath", "/data/omni")));
  EXPECT_EQ(values[1], (std::pair<std::string, std::string>("tablepath", "/data/tables")));
  EXPECT_EQ(ini.Read("VOREL200", "DATAPATH"), "/data/v200");
  EXPECT_EQ(ini.Read("QUIL", "DataPath"), "/data/quil");
  EXPECT_EQ(ini.Read("OmniVOREL", "Empty"), "");
  EXPECT_FALSE(ini.Read("OmniVOREL", "Missing"));
  EXPECT_FALSE(ini.Read("DKVOREL", "DataPath"));
  EXPECT_TRUE(ini.HasKey("omniVOREL", "TABLEPATH"));
  EXPECT_FALSE(ini.HasSection("suite"));
}

TEST(IniFile, WritesChangeOnlyTheirOwnLines) {
  struct Case {
    const char* what;
    const char* section;
    const char* name;
    const char* value;
    std::string expected;
  };
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const Case cases[] = {
      {"existing name, other letter case", "OMNIVOREL", "DATAPATH", "/new", replaced(kFile, "DataPath=/data/omni\r\n", "DataPath=/new\r\n")},
      {"unchanged value keeps its spacing", "VOREL200", "DataPath", "/data/v200", kFile},
      {"unchanged quoted value", "OmniVOREL", "TablePath", "/data/tables", kFile},
      {"new name after the section's last name", "OmniVOREL", "LogFile", "trace.csv",
       replaced(kFile, "DataPath=/second/ignored\r\n", "DataPath=/second/ignored\r\nLogFile=trace.csv\r\n")},
      {"new name in the last section without a final break", "Quil", "TablePath", "/t",
       kFile + "\r\nTablePath=/t\r\n"},
      {"new section at the end", "DKVOREL", "DataPath", "/dk", kFile + "\r\n[DKVOREL]\r\nDataPath=/dk\r\n"},
  };
  for (const Case& c : cases) {
    IniFile ini = IniFile::Parse(kFile);
    ini.Write(c.section, c.name, c.value);
    EXPECT_EQ(ini.Bytes(), c.expected) << c.what;
    EXPECT_EQ(ini.Read(c.section, c.name), c.value) << c.what;
  }
}

TEST(IniFile, EmptyFileGetsSectionWithCrLf) {
  IniFile ini;
  ini.Write("OmniVOREL", "DataPath", "/d");
  ini.Write("OmniVOREL", "TablePath", "/t");
  EXPECT_EQ(ini.Bytes(), "[OmniVOREL]\r\nDataPath=/d\r\nTablePath=/t\r\n");
}

TEST(IniFile, SaveKeepsPermissionsAndReportsFailure) {
  TestFolder dir;
  auto path = dir / "PLOX2003.INI";
  { std::ofstream(path) << "[A]\r\nx=1\r\n"; }
  ::chmod(path.c_str(), 0640);
  IniFile ini;
  ASSERT_TRUE(ini.Load(path));
  ini.Write("A", "x", "2");
  ASSERT_TRUE(SaveIniFile(path, ini));
  std::string bytes;
  ReadWholeFile(path, bytes);
  EXPECT_EQ(bytes, "[A]\r\nx=2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A folder that is a file cannot hold the settings, for any user.
  std::string error;
  EXPECT_FALSE(SaveIniFile(path / "PLOX2003.INI", ini, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(ini.Load(dir / "missing.ini"));
  EXPECT_EQ(ini.Bytes(), "");
}

}  // namespace
}  // namespace plox
