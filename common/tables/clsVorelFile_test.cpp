// The record-file class: what each file kind opens, every message and result of opening, the
// conversion of an older certificate table, and the open modes seen from another process.
#include "common/tables/clsVorelFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/platform/paths.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::BuildTable;
using tables_testing::CertFieldsWithout;
using tables_testing::FieldsOf;
using tables_testing::FileBytes;
using tables_testing::FolderContents;
using tables_testing::InChild;
using tables_testing::NewerCertFields;
using tables_testing::Rows;
using tables_testing::SampleCert;
using tables_testing::TagsOf;
using tables_testing::WriteText;

class VorelFileTest : public tables_testing::TableTest {
 protected:
  std::vector<std::string> Messages() const { return dialogs.Texts(); }

  // A certificate table of the older layout with three rows, the second marked deleted.
  void BuildOlderTable(const std::string& name, const std::string& memoOfRowTwo = "SECOND LINE IB") {
    std::vector<xbase::Field4Info> fields = CertFieldsWithout(NewerCertFields());
    auto row = [&](const std::string& number, const std::string& lineIa, const std::string& lineIb) {
      std::vector<std::string> values;
      for (const auto& f : fields) {
        std::string v;
        if (f.name == "CERT_NMB") v = number;
        if (f.name == "DESCR_LIN1") v = lineIa;
        if (f.name == "DESCR_LIN2") v = lineIb;
        if (f.name == "ATTR_BYTE") v = "17";
        if (f.name == "AGE") v = "1045";
        if (f.name == "REJECTS") v = "T";
        if (f.name == "VRL100") v = "11/000123";
        values.push_back(v);
      }
      return values;
    };
    Rows rows = {row("000001", "FIRST", "FIRST LINE IB"), row("000002", "SECOND", memoOfRowTwo),
                 row("000003", "THIRD", "THIRD LINE IB")};
    rows[1].insert(rows[1].begin(), "*");
    BuildTable(data() / name, fields, rows, TagsOf<OMNVOREL_TBL>());
  }
};

TEST_F(VorelFileTest, AMissingCertificateTableIsCreatedAndItsHeaderRead) {
  {
    TVorelFile f(code, "NEWBATC.DBF", data(), kMainFile);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.Count(kCountLive), 0);
    EXPECT_FALSE(f.HeaderComplete());  // no header file
    EXPECT_EQ(f.HeaderFileName(), "NEWBATC.HDR");
    EXPECT_TRUE(FindFileNoCase(data(), "NEWBATC.CDX"));
    EXPECT_TRUE(FindFileNoCase(data(), "NEWBATC.FPT"));
  }
  WriteHeader("NEWBATC.HDR");
  {
    TVorelFile f(code, "NEWBATC.DBF", data(), kMainFile);
    EXPECT_TRUE(f.HeaderComplete());
    EXPECT_EQ(f.Header().lot, "0042");
    EXPECT_EQ(f.Header().numericState, "51");  // from the state table (FIPS for 2003)
  }
  WriteHeader("NEWBATC.HDR", " ");  // a blank lot
  {
    TVorelFile f(code, "NEWBATC.DBF", data(), kMainFile);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_FALSE(f.HeaderComplete());
  }
  // A name without ".DBF" gets ".HDR" appended to the whole name.
  TVorelFile g(code, "OTHER01", data(), kMainFile);
  EXPECT_TRUE(g.IsOpen());
  EXPECT_EQ(g.HeaderFileName(), "OTHER01.HDR");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(VorelFileTest, OpeningShowsItsMessagesAndAnswersItsResults) {
  BuildTable(data() / "DICTLIKE.DBF", FieldsOf<DICT_TBL>(), {});
  BuildTable(data() / "OLDLAY1.DBF", CertFieldsWithout(NewerCertFields()), {});
  BuildTable(data() / "CERTS01.DBF", FieldsOf<OMNVOREL_TBL>(), {}, TagsOf<OMNVOREL_TBL>());
  struct Case {
    int kind;
    const char* name;
    bool viaOpen;        // TVorelFile::Open on a non-opening object, else the opening constructor
    int result;          // Open's result (constructor: unused)
    bool open;
    std::vector<std::string> messages;
  };
  const std::string notVorel(TVorelFile::kNotVorelMessage);
  const std::string special(TVorelFile::kSpecialFileMessage);
  const std::string notDos(TVorelFile::kNotDosMessage);
  const std::string wrongType(TVorelFile::kWrongTypeMessage);
  const Case cases[] = {
      {kMainFile, "VRLTIME.DBF", false, 0, false, {special}},
      {kMainFile, "MASTTIME.DBF", true, -1, false, {special}},
      {kMainFileQuiet, "VRLTIME.DBF", false, 0, false, {}},
      {kMainFileQuiet, "VRLTIME.DBF", true, -1, false, {}},
      {kMainFile, "DICTLIKE.DBF", false, 0, false, {notVorel}},
      {kMainFile, "DICTLIKE.DBF", true, kFieldMissing, false, {notVorel}},
      {kMainFileQuiet, "DICTLIKE.DBF", false, 0, false, {}},
      {kMainFileQuiet, "DICTLIKE.DBF", true, -1, false, {}},
      {kMainFile, "OLDLAY1.DBF", true, kOlderCertLayout, false, {}},
      {kMainFileQuiet, "OLDLAY1.DBF", false, 0, false, {}},
      {kMainFile, "CERTS01.DBF", true, 0, true, {}},
      {kDosFile, "VRLTIME.DBF", false, 0, false, {notDos}},
      {kDosFile, "CERTS01.DBF", false, 0, false, {notDos}},
      {kDosFile, "CERTS01.DBF", true, -1, false, {notDos}},
      {kDictFile, "CERTS01.DBF", false, 0, false, {wrongType}},
      {kBbdFile, "CERTS01.DBF", true, -1, false, {wrongType}},
      {kDictFile, "DICTLIKE", true, 0, true, {}},          // ".DBF" is tried
      {kRuleFile, "NOSUCH", true, -1, false, {}},           // nothing is created
      {kMainFile, "../CERTS01.DBF", true, -1, false, {}},   // never leaves its folder
      {18, "CERTS01.DBF", false, 0, false, {}},             // a kind without a table
      {18, "CERTS01.DBF", true, 0, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + c.name + (c.viaOpen ? " Open" : " constructor"));
    dialogs.requests.clear();
    xbase::Code4 context;  // each its own: an open of BBD leaves a context read-only
    if (c.viaOpen) {
      TVorelFile f(context, data(), c.kind);
      EXPECT_EQ(f.Open(c.name), c.result);
      EXPECT_EQ(f.IsOpen(), c.open);
    } else {
      TVorelFile f(context, c.name, data(), c.kind);
      EXPECT_EQ(f.IsOpen(), c.open);
    }
    EXPECT_EQ(Messages(), c.messages);
    // After a message the context's error code is cleared, so that the context stays usable.
    if (!c.messages.empty()) {
      EXPECT_EQ(xbase::code4errorCode(context), 0);
    }
  }
  EXPECT_FALSE(FindFileNoCase(data(), "NOSUCH.DBF"));
  EXPECT_FALSE(FindFileNoCase(data(), "VRLTIME.DBF"));
  // The opening constructor creates a dictionary table that Open would not.
  TVorelFile created(code, "NOSUCH", data(), kRuleFile);
  EXPECT_TRUE(created.IsOpen());
  EXPECT_TRUE(FindFileNoCase(data(), "NOSUCH.DBF"));
}

TEST_F(VorelFileTest, ABatchHeldExclusivelyCannotBeOpenedByAnotherProcess) {
  TVorelFile held(code, "BATCH01.DBF", data(), kMainFile);
  ASSERT_TRUE(held.IsOpen());
  const int child = InChild([&] {
    FakeUserDialogs childDialogs;
    ScopedUserDialogs scoped(childDialogs);
    xbase::Code4 other;
    TVorelFile f(other, data(), kMainFile);
    const int rc = f.Open("BATCH01.DBF");
    TVorelFile g(other, "BATCH01.DBF", data(), kMainFile);
    const std::vector<std::string> want(2, std::string(TVorelFile::kCannotOpenMessage));
    if (f.IsOpen() || g.IsOpen() || childDialogs.Texts() != want) return 1;
    return rc;
  });
  EXPECT_EQ(child, xbase::e4open);

  // The key-text table is opened shared and read-only: another program reads it as well.
  BuildTable(tables() / "BBD.DBF", FieldsOf<BBD_TBL>(), {{"000001", "1", "0", "CANCER"}}, TagsOf<BBD_TBL>());
  xbase::Code4 dictionaries;
  TVorelFile bbd(dictionaries, "BBD.DBF", tables(), kBbdFile);
  ASSERT_TRUE(bbd.IsOpen());
  EXPECT_EQ(InChild([&] {
              xbase::Code4 other;
              TVorelFile f(other, "BBD.DBF", tables(), kBbdFile);
              BbdEntry e;
              return f.IsOpen() && f.LookupKeyText(e, "CANCER") == 0 ? 0 : 1;
            }),
            0);
}

TEST_F(VorelFileTest, ABatchAnotherProcessHasOpenIsReportedLocked) {
  { TVorelFile made(code, "BATCH01.DBF", data(), kMainFile); }
  // Another program reads the batch (shared): the exclusive open is refused by its lock.
  xbase::Code4 reader;
  reader.readOnly = 1;
  reader.autoOpen = 0;
  ASSERT_NE(xbase::d4open(reader, (data() / "BATCH01.DBF").string()), nullptr);
  const int child = InChild([&] {
    FakeUserDialogs childDialogs;
    ScopedUserDialogs scoped(childDialogs);
    xbase::Code4 other;
    TVorelFile f(other, data(), kMainFile);
    const int rc = f.Open("BATCH01.DBF");
    return !f.IsOpen() && childDialogs.Texts() == std::vector<std::string>{std::string(TVorelFile::kLockedMessage)} ? rc : 1;
  });
  EXPECT_EQ(child, xbase::r4locked);
}

TEST_F(VorelFileTest, AnOlderTableIsConvertedWithItsRowsAndOnlyItsOwnFilesGo) {
  BuildOlderTable("BATCH01.DBF");
  WriteHeader("BATCH01.HDR");
  for (const char* other : {"BATCH01.EEL", "batch01.10n", "BATCH01", "BATCH012.EEL", "OTHER01.EEL", "BATCH01A.EEL"})
    WriteText(data() / other, "keep?");
  BuildTable(data() / "BATCH01A.DBF", FieldsOf<OMNVOREL_TBL>(), {}, TagsOf<OMNVOREL_TBL>());
  dialogs.Plan(mrYes);
  {
    TVorelFile f(code, "BATCH01.DBF", data(), kMainFile);
    ASSERT_TRUE(f.IsOpen());
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].text,
              "The file you have selected: BATCH01.DBF, contains an OLD version\n"
              "of the OmniVOREL database format (2002.03 or earlier). Do you wish to convert the\n"
              "database to the NEW format?\n\n"
              "Note: As part of the conversion process, ALL file types associated with\n"
              "BATCH01.DBF(in it's current folder) will be deleted, leaving only\n"
              "the essential database files (.DBF,.CDX, .FPT) and the header file (.HDR).");
    EXPECT_EQ(dialogs.requests[0].buttons, mbYes | mbNo);
    EXPECT_EQ(dialogs.requests[1].text, "BATCH01.DBF conversion successful! Now checking for Additional Information");
    ASSERT_EQ(dialogs.busy.size(), 2u);
    EXPECT_TRUE(dialogs.busy[0].shown);
    EXPECT_EQ(dialogs.busy[0].caption, TVorelFile::kConvertCaption);
    EXPECT_EQ(dialogs.busy[0].text, TVorelFile::kConvertBusyText);
    EXPECT_FALSE(dialogs.busy[1].shown);
    EXPECT_TRUE(f.HeaderComplete());

    // Rows, memo texts and the deleted mark came across; the newer fields are blank.
    EXPECT_EQ(f.Count(kCountAll), 3);
    EXPECT_EQ(f.Count(kCountLive), 2);
    EXPECT_EQ(f.Count(kCountDeleted), 1);
    CertRecord r;
    ASSERT_EQ(f.Seek(r, "000003"), 0);
    EXPECT_EQ(r.lines[0].text.View().substr(0, 5), "THIRD");
    EXPECT_EQ(r.lines[1].text, "THIRD LINE IB");
    EXPECT_EQ(r.flags, 17);
    EXPECT_EQ(r.age, "45");
    EXPECT_EQ(r.codedEntity, "11/000123");
    EXPECT_TRUE(r.tobaccoUse.Empty() || r.tobaccoUse == " ");
    EXPECT_TRUE(xbase::f4true(f.MainTable()->REJECTS));
    ASSERT_EQ(f.SelectTag(2), true);
    ASSERT_EQ(f.First(r), 0);
    EXPECT_EQ(r.certNumber, "000002");
    EXPECT_EQ(r.lines[1].text, "SECOND LINE IB");
  }
  for (const char* gone : {"BATCH01.EEL", "batch01.10n", "BATCH01"}) EXPECT_FALSE(fs::exists(data() / gone)) << gone;
  for (const char* kept : {"BATCH01.HDR", "BATCH012.EEL", "OTHER01.EEL", "BATCH01A.EEL", "BATCH01A.DBF", "BATCH01.FPT"})
    EXPECT_TRUE(fs::exists(data() / kept)) << kept;
  for (const auto& [name, bytes] : FolderContents(data())) EXPECT_EQ(name.find('$'), std::string::npos) << name;

  // The owner then builds the additional-information object; with no table to convert, the
  // non-opening constructor reports it once.
  EXPECT_TRUE(TVorelFile::AdditionalInfoCheckPending());
  dialogs.requests.clear();
  { TVorelFile ai(code, data(), kMainFile); }
  { TVorelFile again(code, data(), kMainFile); }
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string(TVorelFile::kNothingToConvertMessage)});
  EXPECT_FALSE(TVorelFile::AdditionalInfoCheckPending());
}

TEST_F(VorelFileTest, AnAdditionalInformationTableConvertsWithoutAQuestion) {
  BuildOlderTable("BATCH01A.DBF");
  TVorelFile f(code, "BATCH01A.DBF", data(), kMainFile);
  EXPECT_TRUE(f.IsOpen());
  EXPECT_EQ(Messages(), std::vector<std::string>{"BATCH01A.DBF conversion successful!"});
  EXPECT_FALSE(TVorelFile::AdditionalInfoCheckPending());
  EXPECT_EQ(f.Count(kCountAll), 3);
}

TEST_F(VorelFileTest, AConversionRefusedOrFailedLeavesTheOriginalAsItWas) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    int answer;
    std::string lastMessage;
  };
  const Case cases[] = {
      {"the coder says No", [] {}, mrNo,
       "BATCH01.DBF did NOT convert. File can not be used with this version of OmniVOREL."},
      {"a memo text of row 2 cannot be read, half-way through the copy",
       [this] {
         // Row 2's DESCR_LIN2 points far past the end of the memo file.
         std::string bytes = FileBytes(data() / "BATCH01.DBF");
         const auto le16 = [&](size_t at) {
           return static_cast<size_t>(static_cast<unsigned char>(bytes[at])) |
                  (static_cast<size_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
         };
         size_t offset = 1;  // after the deleted mark
         for (const auto& f : CertFieldsWithout(NewerCertFields())) {
           if (f.name == "DESCR_LIN2") break;
           offset += static_cast<size_t>(f.len);
         }
         const size_t at = le16(8) + le16(10) + offset;
         ASSERT_NE(bytes.substr(at, 10).find_first_not_of(' '), std::string::npos);
         bytes.replace(at, 10, "    999999");
         WriteText(data() / "BATCH01.DBF", bytes);
       },
       mrYes, "BATCH01.DBF had a problem with the conversion. File may be unuseable."},
      {"an earlier conversion left its backup behind",
       [this] { WriteText(data() / "BATCH01$BK.DBF", "the only copy?"); }, mrYes,
       "BATCH01.DBF had a problem with the conversion. File may be unuseable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(data()))
      if (e.is_regular_file()) fs::remove(e.path());
    BuildOlderTable("BATCH01.DBF");
    WriteText(data() / "BATCH01.EEL", "log");
    c.prepare();
    const auto before = FolderContents(data());
    dialogs.requests.clear();
    dialogs.busy.clear();
    dialogs.Plan(c.answer);
    {
      TVorelFile f(code, "BATCH01.DBF", data(), kMainFile);
      EXPECT_FALSE(f.IsOpen());
    }
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), c.lastMessage);
    EXPECT_EQ(FolderContents(data()), before);
    EXPECT_FALSE(TVorelFile::AdditionalInfoCheckPending());
  }
}

}  // namespace
}  // namespace plox
