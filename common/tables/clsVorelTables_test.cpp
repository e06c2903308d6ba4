// The table layouts and their open routines: every layout is created empty with its index,
// read back by an independent reader, refused when a field is missing, and re-indexed when its
// index is gone.
#include "common/tables/clsVorelTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

#include "common/platform/paths.h"
#include "common/platform/test_folder.h"
#include "common/tables/tables_test_support.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using tables_testing::BuildTable;
using tables_testing::CertFieldsWithout;
using tables_testing::FieldsOf;
using tables_testing::FileBytes;
using tables_testing::InChild;
using tables_testing::NewerCertFields;
using tables_testing::TagsOf;
using xbase::Code4;

class TablesTest : public tables_testing::TableTest {};

// A layout with its open routine.
struct Layout {
  const char* file;
  std::function<std::unique_ptr<VorelTable>()> make;
  std::function<int(VorelTable&, Code4&, const std::string&)> open;
};

template <class T>
Layout Make(const char* file) {
  return {file, [] { return std::make_unique<T>(); },
          [](VorelTable& t, Code4& c, const std::string& name) { return static_cast<T&>(t).Open(c, name); }};
}

std::vector<Layout> Layouts() {
  return {
      {"CERTS01.DBF", [] { return std::make_unique<OMNVOREL_TBL>(); },
       [](VorelTable& t, Code4& c, const std::string& name) { return static_cast<OMNVOREL_TBL&>(t).Open(c, name, true); }},
      Make<DKVOREL_TBL>("DOSBATCH.DBF"),
      Make<BBD_TBL>("BBD.DBF"),
      Make<STATE_TBL>("STATE.DBF"),
      Make<EXT_ERN_TBL>("EXT_ERN.DBF"),
      Make<DICT_TBL>("DICT.DBF"),
      Make<ERN_TBL>("ERN.DBF"),
      Make<THESAUR_TBL>("THESAUR.DBF"),
      Make<RULE_TBL>("RULEDATA.DBF"),
      Make<VRLTIME_TBL>("VRLTIME.DBF"),
  };
}


TEST_F(TablesTest, EveryLayoutIsCreatedEmptyWithItsTags) {
  for (const Layout& layout : Layouts()) {
    SCOPED_TRACE(layout.file);
    Code4 c;  // a context each: the read-only dictionaries do not touch the others
    std::unique_ptr<VorelTable> t = layout.make();
    ASSERT_EQ(layout.open(*t, c, (data() / layout.file).string()), 0);
    ASSERT_TRUE(t->IsOpen());
    EXPECT_EQ(xbase::d4recCount(t->data), 0);
    const auto fields = t->Fields();
    ASSERT_EQ(xbase::d4numFields(t->data), static_cast<int>(fields.size()));
    bool memo = false;
    for (size_t i = 0; i < fields.size(); ++i) {
      xbase::Field4* f = xbase::d4fieldJ(t->data, static_cast<int>(i + 1));
      EXPECT_EQ(xbase::f4name(f), fields[i].name);
      EXPECT_EQ(xbase::f4type(f), fields[i].type) << fields[i].name;
      EXPECT_EQ(xbase::f4len(f), fields[i].len) << fields[i].name;
      memo = memo || fields[i].type == 'M';
    }
    for (const auto& tag : t->Tags()) {
      xbase::Tag4* handle = xbase::d4tag(t->data, tag.name);
      ASSERT_NE(handle, nullptr) << tag.name;
      EXPECT_EQ(xbase::t4expr(handle), tag.expression);
      EXPECT_EQ(xbase::t4filter(handle), tag.filter);
    }
    const std::string stem = fs::path(layout.file).stem().string();
    EXPECT_TRUE(FindFileNoCase(data(), stem + ".CDX"));
    EXPECT_EQ(FindFileNoCase(data(), stem + ".FPT").has_value(), memo);
    t->Close();
  }
}

// Prints each table's fields as python3-dbf reads them: name, type, length, decimals.
const char kFieldScript[] = R"PY(
import sys
try:
    import dbf
except ImportError:
    sys.exit(3)
for path in sys.argv[1:]:
    t = dbf.Table(path)
    t.open(dbf.READ_ONLY)
    for name in t.field_names:
        info = t.field_info(name)
        kind = info[0] if isinstance(info[0], str) else chr(info[0])
        print('%s %s %s %d %d' % (path.rsplit('/', 1)[-1], name.upper(), kind, info[1], info[2]))
    t.close()
)PY";

TEST_F(TablesTest, AnIndependentReaderSeesTheLayouts) {
  std::vector<std::string> args = {"/usr/bin/python3", "-c", kFieldScript};
  std::ostringstream want;
  for (const Layout& layout : Layouts()) {
    // The DOS-era table's 361-wide VRL100 is a long character field, which FoxPro itself never
    // writes and python3-dbf does not read; our engine reads it back in its own tests.
    if (layout.file == std::string("DOSBATCH.DBF")) continue;
    Code4 c;
    std::unique_ptr<VorelTable> t = layout.make();
    ASSERT_EQ(layout.open(*t, c, (data() / layout.file).string()), 0) << layout.file;
    for (const auto& f : t->Fields()) want << layout.file << ' ' << f.name << ' ' << f.type << ' ' << f.len << " 0\n";
    t->Close();
    args.push_back((data() / layout.file).string());
  }
  if (!fs::exists(args[0])) GTEST_SKIP() << "no /usr/bin/python3";
  const fs::path out = data() / "fields.txt";
  const int rc = tables_testing::InChild([&] {
    std::FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (f == nullptr) return 98;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return 97;
  });
  if (rc == 3) GTEST_SKIP() << "python3-dbf is not installed";
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(FileBytes(out), want.str());
}

TEST_F(TablesTest, ACertificateTableWithAFieldMissingIsRefusedAndClosed) {
  struct Case {
    std::vector<std::string> missing;
    bool bindFields;
    int result;
  };
  const Case cases[] = {
      {{"TOB_USE"}, true, kOlderCertLayout},
      {NewerCertFields(), true, kOlderCertLayout},  // the older layout itself
      {{"AUXFILE"}, true, kOlderCertLayout},
      {{"CERT_NMB"}, true, kFieldMissing},
      {{"VRL100", "TOB_USE"}, true, kFieldMissing},  // the first missing in layout order decides
      {{"D_OF_SUR", "VRL100"}, true, kOlderCertLayout},
      {{"ACTIVITY", "TOB_USE"}, true, kFieldMissing},
      {NewerCertFields(), false, 0},  // fields not bound: the older table opens, tags bound
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path path = data() / ("OLD" + std::to_string(++n) + ".DBF");
    BuildTable(path, CertFieldsWithout(c.missing), {});
    SCOPED_TRACE(path.filename().string());
    OMNVOREL_TBL t;
    EXPECT_EQ(t.Open(code, path.string(), c.bindFields), c.result);
    EXPECT_EQ(t.IsOpen(), c.result == 0);
    // A table without the key field gets no index of ours.
    if (std::find(c.missing.begin(), c.missing.end(), "CERT_NMB") != c.missing.end()) {
      EXPECT_FALSE(FindFileNoCase(data(), path.stem().string() + ".CDX"));
    }
    if (c.result == 0) {
      EXPECT_NE(t.CERT_TAG, nullptr);
      EXPECT_NE(t.REJ_TAG, nullptr);
      EXPECT_EQ(t.ACTIVITY, nullptr);
    }
    t.Close();
  }
}

TEST_F(TablesTest, AMissingOrDamagedIndexIsBuiltAgain) {
  const fs::path certs = data() / "BATCH01.DBF";
  BuildTable(certs, FieldsOf<OMNVOREL_TBL>(),
             {{"", "0", "1045", "000002", "", "", "", "", "TWO", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
               "", "", "", "", "", "F", "", "", "", "", "", "", "", "", "", ""},
              {"", "0", "1045", "000001", "", "", "", "", "ONE", "", "", "", "", "", "", "", "", "", "", "", "", "", "",
               "", "", "", "", "", "F", "", "", "", "", "", "", "", "", "", ""}});
  const fs::path dict = data() / "DICT.DBF";
  BuildTable(dict, FieldsOf<DICT_TBL>(), {{"OR_", "OR", "0", "0", "0", "0"}, {"AND", "AND", "0", "0", "0", "0"}},
             TagsOf<DICT_TBL>());
  for (const char* damage : {"missing", "garbage"}) {
    SCOPED_TRACE(damage);
    for (const char* stem : {"BATCH01", "DICT"}) {
      const fs::path cdx = data() / (std::string(stem) + ".CDX");
      if (std::string(damage) == "missing") {
        fs::remove(cdx);
      } else {
        tables_testing::WriteText(cdx, std::string(1024, 'x'));
      }
    }
    OMNVOREL_TBL t;
    ASSERT_EQ(t.Open(code, certs.string(), true), 0);
    xbase::d4tagSelect(t.data, t.CERT_TAG);
    ASSERT_EQ(xbase::d4top(t.data), 0);
    EXPECT_EQ(xbase::f4str(t.CERT_NMB), "000001 ");
    EXPECT_EQ(xbase::d4seek(t.data, "000002"), 0);
    t.Close();
    DICT_TBL d;
    ASSERT_EQ(d.Open(code, dict.string()), 0);
    xbase::d4tagSelect(d.data, d.SUBDICT_TAG);
    EXPECT_EQ(xbase::d4seek(d.data, "OR_"), 0);
    d.Close();
  }
}

TEST_F(TablesTest, ARepeatedCertificateNumberIsReportedWhileTheIndexIsBuilt) {
  std::vector<std::string> row(OMNVOREL_TBL::kFieldCount, "");
  row[3] = "000007";
  const fs::path path = data() / "TWICE01.DBF";
  BuildTable(path, FieldsOf<OMNVOREL_TBL>(), {row, row});
  OMNVOREL_TBL t;
  EXPECT_EQ(t.Open(code, path.string(), true), xbase::r4unique);
  EXPECT_TRUE(t.IsOpen());
  EXPECT_EQ(xbase::d4recCount(t.data), 2);
}

TEST_F(TablesTest, TheDosEraTableChecksOnlyItsFirstNineFields) {
  auto without = [](const std::string& name) {
    std::vector<xbase::Field4Info> fields;
    for (const auto& f : tables_testing::DosFixtureFields())
      if (f.name != name) fields.push_back(f);
    return fields;
  };
  BuildTable(data() / "NOPART.DBF", without("PART_NMB1"), {});
  BuildTable(data() / "NOPRES.DBF", without("PRESENT"), {});
  DKVOREL_TBL a;
  EXPECT_EQ(a.Open(code, (data() / "NOPART.DBF").string()), kFieldMissing);
  EXPECT_FALSE(a.IsOpen());
  DKVOREL_TBL b;
  EXPECT_EQ(b.Open(code, (data() / "NOPRES.DBF").string()), 0);
  EXPECT_EQ(b.PRESENT, nullptr);
  EXPECT_NE(b.lines[19].MOD, nullptr);
  EXPECT_NE(b.REJ_TAG, nullptr);
}

TEST_F(TablesTest, ADictionaryHeldByAnotherProgramIsNeitherOpenedNorReplaced) {
  const fs::path path = data() / "DICT.DBF";
  BuildTable(path, FieldsOf<DICT_TBL>(), {{"OR_", "OR", "0", "0", "0", "0"}}, TagsOf<DICT_TBL>());
  DICT_TBL held;
  ASSERT_EQ(held.Open(code, path.string()), 0);  // exclusive
  const std::string before = FileBytes(path);
  const int child = InChild([&] {
    Code4 other;
    DICT_TBL t;
    const int rc = t.Open(other, path.string());
    return rc != 0 && !t.IsOpen() ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
  held.Close();
  EXPECT_EQ(FileBytes(path), before);
}

TEST_F(TablesTest, AfterTheKeyTextTableTheContextOpensReadOnly) {
  BuildTable(data() / "BBD.DBF", FieldsOf<BBD_TBL>(), {{"000001", "1", "0", "CANCER"}}, TagsOf<BBD_TBL>());
  BuildTable(data() / "RULEDATA.DBF", FieldsOf<RULE_TBL>(), {{"A900", "B"}}, TagsOf<RULE_TBL>());
  BBD_TBL bbd;
  ASSERT_EQ(bbd.Open(code, (data() / "BBD.DBF").string()), 0);
  EXPECT_EQ(code.readOnly, 1);
  EXPECT_EQ(code.exclusive, 0);
  RULE_TBL rule;
  ASSERT_EQ(rule.Open(code, (data() / "RULEDATA.DBF").string()), 0);
  EXPECT_EQ(code.readOnly, 1);
  ASSERT_EQ(xbase::d4top(rule.data), 0);
  EXPECT_NE(xbase::f4assign(rule.RULE, "changed"), 0);
}

// The names of a folder's entries.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(TablesTest, ATableOpenedReadOnlyWithoutItsIndexGetsItThroughAShortWritableOpen) {
  const fs::path folder = data() / "Dictionary";
  fs::create_directory(folder);
  // Tables as another tool writes them: rows, no index. The key text is there twice; the tag
  // keeps the first row.
  BuildTable(folder / "BBD.DBF", FieldsOf<BBD_TBL>(),
             {{"000001", "1", "0", "CANCER"}, {"000002", "1", "0", "CANCER"}, {"000003", "6", "0", "FALL"}});
  BuildTable(folder / "ERN.DBF", FieldsOf<ERN_TBL>(), {{"113872", "MYOCARDIAL INFARCTION"}});
  BuildTable(folder / "DICT.DBF", FieldsOf<DICT_TBL>(), {{"OR_", "OR", "0", "0", "0", "0"}});
  ASSERT_FALSE(fs::exists(folder / "BBD.CDX"));

  BBD_TBL bbd;
  ASSERT_EQ(bbd.Open(code, (folder / "BBD.DBF").string()), 0) << bbd.OpenProblem();
  ERN_TBL ern;
  ASSERT_EQ(ern.Open(code, (folder / "ERN.DBF").string()), 0) << ern.OpenProblem();
  DICT_TBL dict;  // exclusive, but in a context that the key-text table left read-only
  ASSERT_EQ(dict.Open(code, (folder / "DICT.DBF").string()), 0) << dict.OpenProblem();
  EXPECT_EQ(code.readOnly, 1);  // the tables stand open as their mode says
  EXPECT_EQ(code.exclusive, 1);
  EXPECT_EQ(code4errorCode(code), 0);
  EXPECT_TRUE(reports.empty());

  xbase::d4tagSelect(bbd.data, bbd.KEYTXT_TAG);
  ASSERT_EQ(xbase::d4seek(bbd.data, "CANCER"), 0);
  EXPECT_EQ(xbase::f4str(bbd.ERN), "000001");
  EXPECT_EQ(xbase::t4count(bbd.KEYTXT_TAG), 2);
  EXPECT_NE(xbase::f4assign(bbd.ERN, "999999"), 0);  // still read-only
  xbase::d4tagSelect(ern.data, ern.ERN_TAG);
  EXPECT_EQ(xbase::d4seek(ern.data, "113872"), 0);
  xbase::d4tagSelect(dict.data, dict.SUBDICT_TAG);
  EXPECT_EQ(xbase::d4seek(dict.data, "OR_"), 0);
  EXPECT_EQ(Entries(folder), (std::vector<std::string>{"BBD.CDX", "BBD.DBF", "DICT.CDX", "DICT.DBF", "ERN.CDX",
                                                       "ERN.DBF"}));
}

TEST_F(TablesTest, AMissingIndexThatCannotBeBuiltFailsTheOpenWithTheReason) {
  const fs::path folder = data() / "Dictionary";
  fs::create_directory(folder);
  BuildTable(folder / "BBD.DBF", FieldsOf<BBD_TBL>(), {{"000001", "1", "0", "CANCER"}});
  BuildTable(folder / "DICT.DBF", FieldsOf<DICT_TBL>(), {{"OR_", "OR", "0", "0", "0", "0"}});
  const std::vector<std::string> before = Entries(folder);

  // A folder that cannot be written, of tables that can.
  for (const char* name : {"BBD.DBF", "DICT.DBF"}) fs::permissions(folder / name, fs::perms(0666));
  fs::permissions(dir.path(), fs::perms(0755));
  fs::permissions(folder, fs::perms(0555));
  const fs::path problems = tables() / "problems.txt";
  fs::permissions(tables(), fs::perms(0777));
  const int child = InChild([&] {
    if (!BecomeOrdinaryUser()) return 3;
    std::ofstream out(problems);
    Code4 c;
    BBD_TBL bbd;
    const int bbdRc = bbd.Open(c, (folder / "BBD.DBF").string());
    out << bbd.OpenProblem() << "\n";
    Code4 d;
    DICT_TBL dict;
    const int dictRc = dict.Open(d, (folder / "DICT.DBF").string());
    out << dict.OpenProblem() << "\n";
    return bbdRc != 0 && !bbd.IsOpen() && dictRc != 0 && !dict.IsOpen() ? 0 : 1;
  });
  fs::permissions(folder, fs::perms(0755));
  ASSERT_NE(child, 3) << "could not become an ordinary user";
  EXPECT_EQ(child, 0);
  const std::string text = FileBytes(problems);
  EXPECT_NE(text.find("its index BBD.CDX could not be built ("), std::string::npos) << text;
  EXPECT_NE(text.find("its index DICT.CDX could not be built ("), std::string::npos) << text;
  EXPECT_NE(text.find("Permission denied"), std::string::npos) << text;
  EXPECT_EQ(Entries(folder), before);

  // A table another program holds open: the writable open is refused.
  Code4 other;
  other.exclusive = 0;
  other.readOnly = 1;
  other.autoOpen = 0;
  xbase::Data4* held = xbase::d4open(other, (folder / "BBD.DBF").string());
  ASSERT_NE(held, nullptr);
  const int blocked = InChild([&] {
    Code4 c;
    BBD_TBL bbd;
    const int rc = bbd.Open(c, (folder / "BBD.DBF").string());
    return rc != 0 && bbd.OpenProblem().find("could not be opened for writing") != std::string::npos ? 0 : 1;
  });
  EXPECT_EQ(blocked, 0);
  xbase::d4close(held);
  EXPECT_EQ(Entries(folder), before);
}

}  // namespace
}  // namespace plox
