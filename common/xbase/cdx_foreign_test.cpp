// CDX files and other programs: the index FoxPro wrote for rooms.dbf is read as FoxPro left it,
// and Debian's independent reader (index_dump of libdbd-xbase-perl) lists the same keys in the
// same order as we do, for FoxPro's file and for files we write. The comparisons with index_dump
// are skipped when it is not installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "common/platform/test_folder.h"
#include "common/xbase/cdx.h"
#include "common/xbase/cdx_testutil.h"
#include "common/xbase/xbase.h"

namespace xbase {
namespace {

using cdxtest::AsDumped;
using cdxtest::Entries;
using cdxtest::MakeTag;
using cdxtest::Walk;

std::filesystem::path Rooms() {
  return std::filesystem::path(PLOX_SOURCE_DIR) / "common/xbase/testdata/foreign/rooms.cdx";
}

// Every tag of the file as index_dump lists it.
void ExpectDumpAgrees(const std::filesystem::path& cdx, CdxFile& file) {
  const auto dump = cdxtest::FindIndexDump();
  ASSERT_TRUE(dump.has_value());
  for (int i = 0; i < file.TagCount(); ++i) {
    const CdxTag& tag = *file.TagAt(i);
    const bool numeric = tag.KeyType() == 'N' || tag.KeyType() == 'D';
    const auto theirs = cdxtest::IndexDump(*dump, cdx, tag.Name(), numeric ? "num" : "char");
    ASSERT_TRUE(theirs.has_value()) << "index_dump failed on " << tag.Name();
    EXPECT_EQ(*theirs, AsDumped(Walk(tag), tag.KeyType())) << tag.Name();
  }
}

#define SKIP_WITHOUT_INDEX_DUMP()                                                        \
  if (!cdxtest::FindIndexDump())                                                         \
  GTEST_SKIP() << "index_dump (Debian package libdbd-xbase-perl) is not installed; the " \
                  "comparison with an independent reader is skipped"

TEST(CdxForeign, ReadsTheIndexFoxProWrote) {
  plox::TestFolder dir;
  std::filesystem::copy_file(Rooms(), dir / "rooms.cdx");
  CdxFile f;
  ASSERT_EQ(f.Open(dir / "rooms.cdx", true), 0) << f.ErrorText();
  struct Want {
    const char* name;
    const char* expression;
    const char* filter;
    size_t count;
  };
  const Want want[] = {
      {"ROOMNAME", "roomname", "", 42},
      {"FACILITY", "facility", "", 42},
      {"AUDIO", "roomname", "TRIM(UPPER(facility))==\"AUDIO\"", 13},
      {"MAIN", "roomname", "TRIM(UPPER(facility))==\"MAIN\"", 21},
      {"FILM", "roomname", "TRIM(UPPER(facility))==\"FILM\"", 6},
  };
  ASSERT_EQ(f.TagCount(), 5);
  for (const Want& w : want) {
    const CdxTag* t = f.FindTag(w.name);
    ASSERT_NE(t, nullptr) << w.name;
    EXPECT_EQ(t->Expression(), w.expression) << w.name;
    EXPECT_EQ(t->Filter(), w.filter) << w.name;
    EXPECT_EQ(t->Count(), w.count) << w.name;
    EXPECT_EQ(t->KeyLength(), 10) << w.name;
    EXPECT_FALSE(t->Unique()) << w.name;
    EXPECT_FALSE(t->Descending()) << w.name;
  }
  // A few entries as FoxPro stored them: the FACILITY tag groups the rows by facility in row
  // order, and a seek finds the first of them.
  CdxCursor c(*f.FindTag("FACILITY"));
  ASSERT_EQ(c.Seek("Film"), r4found);
  EXPECT_EQ(c.RecNo(), 29u);
  ASSERT_TRUE(c.Next());
  EXPECT_EQ(c.RecNo(), 30u);
  CdxCursor r(*f.FindTag("ROOMNAME"));
  ASSERT_EQ(r.Seek("Mix"), r4found);
  EXPECT_EQ(r.Key(), "Mix A     ");
  EXPECT_EQ(r.RecNo(), 18u);
}

TEST(CdxForeign, IndependentReaderAgreesOnFoxProsIndex) {
  SKIP_WITHOUT_INDEX_DUMP();
  CdxFile f;
  ASSERT_EQ(f.Open(Rooms(), true), 0) << f.ErrorText();
  ExpectDumpAgrees(Rooms(), f);
}

TEST(CdxForeign, ChangesToFoxProsIndexStayReadable) {
  plox::TestFolder dir;
  const auto path = dir / "rooms.cdx";
  std::filesystem::copy_file(Rooms(), path);
  std::map<std::string, Entries> expected;
  {
    CdxFile f;
    ASSERT_EQ(f.Open(path, false), 0) << f.ErrorText();
    std::mt19937 rng(3);
    for (int i = 0; i < f.TagCount(); ++i) {
      CdxTag& t = *f.TagAt(i);
      const Entries before = Walk(t);
      ASSERT_EQ(t.Remove(before[1].first, before[1].second), 0);
      for (uint32_t r = 43; r < 400; ++r)
        ASSERT_EQ(t.Insert(PadCharKey("Room " + std::to_string(rng() % 500), 10), r), 0);
      expected[t.Name()] = Walk(t);
    }
    ASSERT_EQ(f.Close(), 0) << f.ErrorText();
  }
  CdxFile g;
  ASSERT_EQ(g.Open(path, true), 0) << g.ErrorText();
  for (int i = 0; i < g.TagCount(); ++i) {
    EXPECT_EQ(Walk(*g.TagAt(i)), expected[g.TagAt(i)->Name()]);
    std::string why;
    EXPECT_TRUE(g.TagAt(i)->CheckStructure(&why)) << why;
  }
  if (cdxtest::FindIndexDump()) ExpectDumpAgrees(path, g);
}

TEST(CdxForeign, IndependentReaderAgreesOnEveryKindOfTagWeWrite) {
  SKIP_WITHOUT_INDEX_DUMP();
  const std::vector<CdxTagInfo> tagList = {
      MakeTag("CERT", "cert_nmb", 7, 'C'),
      MakeTag("KEYTXT", "KEYTXT", 80, 'C', false, false, ".NOT.DELETED()"),
      MakeTag("ERN", "ern", 8, 'N'),
      MakeTag("SUBDICT", "SUBDICT", 33, 'C', true),
      MakeTag("NAMEDOWN", "name", 12, 'C', false, true),
      MakeTag("DATE", "birth", 8, 'D'),
  };
  plox::TestFolder dir;
  const auto path = dir / "kinds.cdx";
  CdxFile f;
  ASSERT_EQ(f.Create(path, tagList, false), 0) << f.ErrorText();
  std::mt19937 rng(21);
  const char* words[] = {"HEART", "HEART FAILURE", "FAILURE", "CARDIAC ARREST", "ACUTE", "", "A"};
  for (int i = 0; i < f.TagCount(); ++i) {
    CdxTag& t = *f.TagAt(i);
    CdxKeyList keys(t.KeyLength());
    for (uint32_t r = 1; r <= 6000; ++r) {
      std::string key;
      switch (t.KeyType()) {
        case 'N':
          key = EncodeNumericKey((static_cast<int>(rng() % 200001) - 100000) / 16.0);
          break;
        case 'D':
          key = EncodeDateKey(2415021 + static_cast<long>(rng() % 60000));
          break;
        default:
          key = PadCharKey(std::string(words[rng() % 7]) + " " + std::to_string(rng() % 900),
                           t.KeyLength());
      }
      ASSERT_TRUE(keys.Add(key, r));
    }
    const int rc = t.Build(keys);
    ASSERT_TRUE(rc == 0 || (t.Unique() && rc == r4unique));
  }
  ASSERT_EQ(f.Close(), 0);
  CdxFile g;
  ASSERT_EQ(g.Open(path, true,
                   [&](const CdxTagInfo& s) {
                     for (const auto& x : tagList)
                       if (x.name == s.name) return x.keyType;
                     return 'C';
                   }),
            0)
      << g.ErrorText();
  ExpectDumpAgrees(path, g);
}

}  // namespace
}  // namespace xbase
