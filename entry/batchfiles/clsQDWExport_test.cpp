#include "entry/batchfiles/clsQDWExport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"

namespace plox {
namespace {

HeaderRecord Header2009NY() {
  HeaderRecord h;
  h.dataYear = "2009";
  h.alphaState = "NY";
  return h;
}

CertRecord Cert(const char* number) {
  CertRecord r;
  r.certNumber = number;
  return r;
}

std::string Read(const std::filesystem::path& p) {
  std::string bytes;
  EXPECT_TRUE(ReadWholeFile(p, bytes)) << p;
  return bytes;
}

std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

TEST(XmlTree, EscapeReplacesTheFiveSpecialCharactersAndKeepsEverythingElse) {
  EXPECT_EQ(XMLBase::Escape("FALL FROM ROOF"), "FALL FROM ROOF");
  EXPECT_EQ(XMLBase::Escape("A&B<C>D\"E'F\\G"), "A&amp;B&lt;C&gt;D&quot;E&apos;F\\G");
  EXPECT_EQ(XMLBase::Escape("&&"), "&amp;&amp;");
  EXPECT_EQ(XMLBase::Escape(""), "");
  // 8-bit bytes pass through unchanged
  EXPECT_EQ(XMLBase::Escape("CAF\xC9 & BAR"), "CAF\xC9 &amp; BAR");
}

TEST(XmlTree, SerializePutsChildrenBeforeTheTextAndEndsEachElementWithALineEnd) {
  XElement row("ROW");
  row.AddAttribute(XAttr("CERT", "A\"B"));
  row.AddAttribute(XAttr("N", "2"));
  XElement child("CODIA", "X<Y");
  child.AddChild(XElement("INNER", "I"));
  row.AddChild(child);
  EXPECT_EQ(row.Serialize(), "<ROW CERT=\"A&quot;B\" N=\"2\"><CODIA><INNER>I</INNER>\nX&lt;Y</CODIA>\n</ROW>\n");
  EXPECT_EQ(XElement("E").Serialize(), "<E></E>\n");
}

TEST(XmlTree, AddChildStoresADeepCopy) {
  XElement row("ROW");
  XElement child("A", "1");
  child.AddChild(XElement("B", "2"));
  row.AddChild(child);
  child.AddChild(XElement("C", "3"));  // later changes of the original do not reach the copy
  ASSERT_EQ(row.Children().size(), 1u);
  EXPECT_EQ(row.Children()[0].Children().size(), 1u);
  XElement copy = row.Clone();
  EXPECT_EQ(copy.Serialize(), row.Serialize());
}

TEST(QdwExport, ExternalsSettingReadsItsFirstThreeLettersWithoutCase) {
  struct Case {
    const char* text;
    int mode;
  } cases[] = {{"all", 2}, {"ALL", 2}, {"Allow", 2}, {"on", 1}, {"On", 1}, {"on ", 0}, {"one", 0},
               {"off", 0}, {"", 0},    {"a", 0},     {"o", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseExternalsSetting(c.text), c.mode) << "'" << c.text << "'";
}

TEST(QdwExport, CleanTextRemovesControlsCutsAt250AndDropsTrailingBlanks) {
  EXPECT_EQ(TQDWExport::CleanText("ROAD\tSIDE"), "ROADSIDE");
  EXPECT_EQ(TQDWExport::CleanText("A\nB\aC\bD\fE\rF\vG"), "ABCDEFG");
  EXPECT_EQ(TQDWExport::CleanText("   "), "");
  EXPECT_EQ(TQDWExport::CleanText("\t\r\n"), "");
  EXPECT_EQ(TQDWExport::CleanText("  LEADING KEPT  "), "  LEADING KEPT");
  std::string x260(260, 'X');
  EXPECT_EQ(TQDWExport::CleanText(x260), std::string(250, 'X'));
  // only characters from 251 on are not blank: nothing is left
  std::string tail = std::string(250, ' ') + "TAIL";
  EXPECT_EQ(TQDWExport::CleanText(tail), "");
  // removed controls close up before the cut
  std::string tabs = std::string(10, '\t') + std::string(250, 'Y') + "Z";
  EXPECT_EQ(TQDWExport::CleanText(tabs), std::string(250, 'Y'));
}

class QdwFileTest : public ::testing::Test {
 protected:
  std::filesystem::path Path() const { return dir_ / "BATCH01.QDW"; }
  TestFolder dir_;
};

TEST_F(QdwFileTest, WritesHeaderRowsAndFooterWithCrLf) {
  TQDWExport qdw;
  EXPECT_FALSE(qdw.IsOpen());
  ASSERT_EQ(qdw.Open(Path()), 1);
  EXPECT_TRUE(qdw.IsOpen());

  CertRecord all = Cert("000123");
  const char* texts[5] = {"HIT BY CAR", "MULTIPLE INJURIES", "C TEXT", "D TEXT", "ALCOHOL"};
  const char* ints[5] = {"MINUTES", "1 HOUR", "2 DAYS", "3 YEARS", "PART II INTERVAL"};
  for (int i = 0; i < 5; ++i) {
    all.lines[i].text = texts[i];
    all.lines[i].duration = ints[i];
  }
  all.injuryDescription = "PEDESTRIAN STRUCK BY CAR & TRUCK";
  all.placeOfInjury = "ROAD\tSIDE";
  all.transportInjury = "PEDESTRIAN";
  qdw.WriteCertificate(all, Header2009NY());
  qdw.WriteCertificate(Cert("000124"), Header2009NY());
  CertRecord partly = Cert("000125");
  partly.lines[1].text = "O'NEIL \"QUOTE\" <X>";
  partly.lines[3].duration = "5 MIN";
  qdw.WriteCertificate(partly, Header2009NY());
  EXPECT_TRUE(qdw.Close());
  EXPECT_FALSE(qdw.IsOpen());

  EXPECT_EQ(Read(Path()),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<ROWS>\r\n"
            "<ROW CERT=\"2009NY000123\"><CODIA>HIT BY CAR</CODIA>\r\n"
            "<INTIA>MINUTES</INTIA>\r\n"
            "<CODIB>MULTIPLE INJURIES</CODIB>\r\n"
            "<INTIB>1 HOUR</INTIB>\r\n"
            "<CODIC>C TEXT</CODIC>\r\n"
            "<INTIC>2 DAYS</INTIC>\r\n"
            "<CODID>D TEXT</CODID>\r\n"
            "<INTID>3 YEARS</INTID>\r\n"
            "<CODII>ALCOHOL</CODII>\r\n"
            "<LINJURY>PEDESTRIAN STRUCK BY CAR &amp; TRUCK</LINJURY>\r\n"
            "<INJPLL>ROADSIDE</INJPLL>\r\n"
            "<TRANSPL>PEDESTRIAN</TRANSPL>\r\n"
            "</ROW>\r\n"
            "<ROW CERT=\"2009NY000124\"></ROW>\r\n"
            "<ROW CERT=\"2009NY000125\"><CODIB>O&apos;NEIL &quot;QUOTE&quot; &lt;X&gt;</CODIB>\r\n"
            "<INTID>5 MIN</INTID>\r\n"
            "</ROW>\r\n"
            "</ROWS>\r\n");
}

TEST_F(QdwFileTest, AnEmptyRunStillGivesAWholeFile) {
  TQDWExport qdw;
  ASSERT_EQ(qdw.Open(Path()), 1);
  ASSERT_TRUE(qdw.Close());
  EXPECT_EQ(Read(Path()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROWS>\r\n</ROWS>\r\n");
  EXPECT_FALSE(qdw.Close());  // closing again does nothing
}

TEST_F(QdwFileTest, NothingIsWrittenWhileClosed) {
  TQDWExport qdw;
  qdw.WriteCertificate(Cert("000001"), Header2009NY());
  qdw.WriteText("stray");
  EXPECT_TRUE(FilesIn(dir_.path()).empty());
  EXPECT_FALSE(qdw.Close());
}

TEST_F(QdwFileTest, ASecondOpenWhileOpenChangesNothing) {
  TQDWExport qdw;
  ASSERT_EQ(qdw.Open(Path()), 1);
  EXPECT_EQ(qdw.Open(dir_ / "OTHER.QDW"), 0);
  EXPECT_EQ(qdw.FileName(), Path());
  qdw.WriteCertificate(Cert("000001"), Header2009NY());
  ASSERT_TRUE(qdw.Close());
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"BATCH01.QDW"});
  EXPECT_NE(Read(Path()).find("2009NY000001"), std::string::npos);
}

TEST_F(QdwFileTest, TheFileTakesItsNameOnlyWhenClosedAndAnUnclosedRunLeavesTheOldFile) {
  ASSERT_TRUE(WriteFileAtomically(Path(), "OLD"));
  {
    TQDWExport qdw;
    ASSERT_EQ(qdw.Open(Path()), 1);
    qdw.WriteCertificate(Cert("000001"), Header2009NY());
    EXPECT_EQ(Read(Path()), "OLD");  // still being written under a temporary name
  }  // destroyed without Close
  EXPECT_EQ(Read(Path()), "OLD");
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"BATCH01.QDW"});

  TQDWExport qdw;
  ASSERT_EQ(qdw.Open(Path()), 1);
  ASSERT_TRUE(qdw.Close());
  EXPECT_EQ(Read(Path()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ROWS>\r\n</ROWS>\r\n");  // replaced
}

TEST_F(QdwFileTest, AFileThatCannotBeCreatedIsReported) {
  TQDWExport qdw;
  EXPECT_EQ(qdw.Open(dir_ / "NO_SUCH_FOLDER" / "BATCH01.QDW"), 0);
  EXPECT_FALSE(qdw.IsOpen());
  EXPECT_FALSE(qdw.Error().empty());
  qdw.WriteCertificate(Cert("000001"), Header2009NY());
  EXPECT_FALSE(qdw.Close());

  if (::geteuid() != 0) {  // a folder without write permission (root writes anyway)
    std::filesystem::path locked = dir_ / "LOCKED";
    std::filesystem::create_directory(locked);
    ::chmod(locked.c_str(), 0555);
    TQDWExport again;
    EXPECT_EQ(again.Open(locked / "BATCH01.QDW"), 0);
    EXPECT_FALSE(again.Error().empty());
    ::chmod(locked.c_str(), 0755);
  }
}

}  // namespace
}  // namespace plox
