// Writes that fail once (a passing fault at each I/O point in turn) while a certificate table is
// changed: what its flush and close answer afterwards, and what its files then hold. A flush or a
// close that answers success leaves files whose next open finds nothing to repair, with every tag
// as the rows give it; a flush that fails takes back the change it was given, so that nothing it
// answered as not written reaches the files later.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/platform/test_folder.h"
#include "common/xbase/xbase.h"
#include "common/xbase/xbase_internal.h"
#include "common/xbase/xbase_testing.h"

namespace xbase {
namespace {

namespace fs = std::filesystem;
using testing::AppendCertificate;
using testing::CertificateFields;
using testing::CertificateTags;
using testing::RightTrim;
using testing::WalkTag;

struct Settings {
  const char* name;
  int optimize;
  int optimizeWrite;
};
const Settings kSettings[] = {{"written through", 0, 0}, {"buffered", 1, 1}};

void Quiet(Code4& c) { c.errorSink = [](int, const std::string&) {}; }

// Six certificates in number order; 000300 rejected, 000500 deleted.
void MakeFixture(const fs::path& folder) {
  Code4 c;
  Quiet(c);
  Data4* d = d4create(c, (folder / "CERT01").string(), CertificateFields(), CertificateTags());
  ASSERT_NE(d, nullptr);
  for (const char* cert : {"000100", "000200", "000300", "000400", "000500", "000600"}) {
    const std::string n = cert;
    ASSERT_EQ(AppendCertificate(d, n, n == "000300", n == "000500"), 0);
  }
  ASSERT_EQ(d4close(d), 0);
}

void CopyFiles(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(from)) {
    fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
  }
}

Data4* Open(Code4& c, const fs::path& folder, const Settings& s) {
  Quiet(c);
  c.exclusive = 1;
  c.optimize = s.optimize;
  c.optimizeWrite = s.optimizeWrite;
  Data4* d = d4open(c, (folder / "CERT01").string());
  if (d != nullptr) code4optAll(c);
  return d;
}

// Every tag against what a build from the stored rows gives (the lowest row of each number, in
// number order); empty when they agree.
std::string TagsAgainstRows(Data4* d) {
  struct Row {
    std::string cert;
    bool deleted;
    bool rejected;
  };
  std::vector<Row> rows;
  d4tagSelect(d, nullptr);
  for (long n = 1; n <= d4recCount(d); ++n) {
    if (d4go(d, n) != 0) return "row " + std::to_string(n) + " cannot be read";
    rows.push_back({RightTrim(f4str(d4field(d, "CERT_NMB"))), d4deleted(d), f4true(d4field(d, "REJECTS"))});
  }
  const std::map<std::string, std::function<bool(const Row&)>> filters = {
      {"CERT_TAG", [](const Row& r) { return !r.deleted; }},
      {"DEL_TAG", [](const Row& r) { return r.deleted; }},
      {"REJ_TAG", [](const Row& r) { return !r.deleted && r.rejected; }},
  };
  std::string out;
  for (const auto& [name, in] : filters) {
    std::map<std::string, long> lowest;
    for (size_t i = 0; i < rows.size(); ++i) {
      if (in(rows[i])) lowest.emplace(rows[i].cert, static_cast<long>(i) + 1);
    }
    std::vector<std::string> expected;
    for (const auto& [cert, n] : lowest) expected.push_back(cert + ":" + std::to_string(n));
    Tag4* tag = d4tag(d, name);
    if (tag == nullptr) return "no tag " + name;
    const std::vector<std::string> walk = WalkTag(d, tag, "CERT_NMB");
    if (walk != expected) out += name + " walks " + ::testing::PrintToString(walk) + ", the rows give " +
                                 ::testing::PrintToString(expected) + "; ";
  }
  return out;
}

// The table in `folder` as the next run opens it: with its index, and nothing that a writer
// stopped in the middle would have left. Empty when so, else what is wrong.
std::string OpensWhole(const fs::path& folder) {
  Code4 c;
  Data4* d = Open(c, folder, kSettings[0]);
  if (d == nullptr) return "it does not open (" + std::to_string(code4errorCode(c)) + ")";
  std::string out;
  if (code4errorCode(c) != 0) out += "it opens with error " + std::to_string(code4errorCode(c)) + "; ";
  if (d4openFindings(d).Any()) out += "its open repairs what a writer left; ";
  out += TagsAgainstRows(d);
  d4close(d);
  return out;
}

struct Change {
  const char* name;
  std::function<void(Data4*)> run;
};

int Seek(Data4* d, const char* cert) {
  d4tagSelect(d, d4tag(d, "CERT_TAG"));
  return d4seek(d, cert);
}

// The changes the table layer makes, each stored by the move after it, a flush or a pack.
const std::vector<Change>& Changes() {
  static const std::vector<Change> changes = {
      {"a new number stored by the move",
       [](Data4* d) {
         Seek(d, "000200");
         f4assign(d4field(d, "CERT_NMB"), "000250");
         d4skip(d, 1);
       }},
      {"a new number stored by the flush",
       [](Data4* d) {
         Seek(d, "000200");
         f4assign(d4field(d, "CERT_NMB"), "000250");
         d4flush(d);
       }},
      {"a reject accepted, stored by the move",
       [](Data4* d) {
         Seek(d, "000300");
         f4assign(d4field(d, "REJECTS"), "F");
         d4skip(d, 1);
       }},
      {"a cause line stored by the move",
       [](Data4* d) {
         Seek(d, "000400");
         f4assign(d4field(d, "DESCR_LIN1"), "PNEUMONIA");
         d4skip(d, 1);
       }},
      {"two certificates deleted and packed",
       [](Data4* d) {
         Seek(d, "000100");
         d4delete(d);
         Seek(d, "000400");
         d4delete(d);
         d4pack(d);
       }},
  };
  return changes;
}

// A write that fails once, anywhere in a change, writes nothing; the change is then told as
// failed (or done when the failure came after it). The flush and the close that follow, with
// nothing failing any more, write everything the table holds and answer success, and the files
// they leave open as they are, every tag as the rows give it: an index mark whose sync failed is
// taken away again, and an index that missed nothing when a row write failed is not taken for
// one out of step (which a flush never passes off as written).
TEST(FailedWrites, AfterAPassingFaultTheFlushAndCloseWriteEverythingAndLeaveNothingToRepair) {
  plox::TestFolder dir(plox::TestFolder::InMemory{});
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  ASSERT_NO_FATAL_FAILURE(MakeFixture(fixture));
  for (const Settings& s : kSettings) {
    for (const Change& change : Changes()) {
      SCOPED_TRACE(std::string(s.name) + ": " + change.name);
      long points = 0;
      {
        const fs::path dry = dir / "dry";
        CopyFiles(fixture, dry);
        Code4 c;
        Data4* d = Open(c, dry, s);
        ASSERT_NE(d, nullptr);
        fault4Arm(0, Fault4::kNone);
        change.run(d);
        points = fault4Points();
        ASSERT_EQ(d4close(d), 0);
        fs::remove_all(dry);
      }
      for (long k = 1; k <= points; ++k) {
        SCOPED_TRACE("write point " + std::to_string(k) + " of " + std::to_string(points));
        const fs::path run = dir / "run";
        const fs::path snapshot = dir / "snapshot";
        CopyFiles(fixture, run);
        Code4 c;
        Data4* d = Open(c, run, s);
        ASSERT_NE(d, nullptr);
        fault4Arm(k, Fault4::kFail);
        change.run(d);
        fault4Disarm();
        const int flushed = d4flush(d);
        EXPECT_EQ(flushed, 0);
        if (flushed == 0) {
          // A program stopped right after this flush leaves these files.
          CopyFiles(run, snapshot);
          EXPECT_EQ(OpensWhole(snapshot), "") << "after the flush that answered success";
        }
        const int closed = d4close(d);
        EXPECT_EQ(closed, 0);
        if (closed == 0) {
          EXPECT_EQ(OpensWhole(run), "") << "after the close that answered success";
        }
        fs::remove_all(run);
        fs::remove_all(snapshot);
      }
    }
  }
}


// A row whose new number the index cannot take (another program changed the row in the table
// file, not in the index): the row is in the file, its index does not match it. Every flush and
// the close say that not everything was written, rather than writing that index or answering
// success over it; the next open finds it damaged, and it is built again from the rows.
TEST(FailedWrites, AnIndexThatCouldNotFollowARowIsToldByEveryFlushAndTheClose) {
  for (const Settings& s : kSettings) {
    SCOPED_TRACE(s.name);
    plox::TestFolder dir;
    ASSERT_NO_FATAL_FAILURE(MakeFixture(dir.path()));
    std::string table = testing::FileBytes(dir / "CERT01.DBF");
    table.replace(table.find("000200"), 6, "000900");
    testing::WriteBytes(dir / "CERT01.DBF", table);
    Code4 c;
    Data4* d = Open(c, dir.path(), s);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4go(d, 2), 0);
    ASSERT_EQ(f4assign(d4field(d, "CERT_NMB"), "000250"), 0);
    EXPECT_EQ(d4go(d, 1), e4index);
    EXPECT_EQ(d4flush(d), e4index);
    EXPECT_EQ(d4flush(d), e4index);
    EXPECT_NE(d4close(d), 0);

    Code4 again;
    Quiet(again);
    EXPECT_EQ(d4open(again, (dir / "CERT01").string()), nullptr);
    EXPECT_EQ(code4errorCode(again), e4index);
    code4errorCode(again, 0);
    again.autoOpen = 0;
    d = d4open(again, (dir / "CERT01").string());
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d4reindex(d), 0);
    EXPECT_EQ(TagsAgainstRows(d), "");
    // The row took its new number: the move stored it, and answered only that the index could
    // not follow.
    ASSERT_EQ(d4go(d, 2), 0);
    EXPECT_EQ(RightTrim(f4str(d4field(d, "CERT_NMB"))), "000250");
    EXPECT_EQ(d4close(d), 0);
  }
}

// What a row reads after `change` (its number, its cause line and its note), as the table layer
// reads them.
std::string RowText(Data4* d) {
  return RightTrim(f4str(d4field(d, "CERT_NMB"))) + "|" + RightTrim(f4str(d4field(d, "DESCR_LIN1"))) + "|" +
         f4memoStr(d4field(d, "VRL100"));
}

// The save of the certificate form: a change of the row it stands on, then a flush. A flush that
// fails (a passing fault at each of its write points in turn) answers that the change could not
// be written, and it takes the change back: the row reads as it was, and no later move, flush or
// close puts the change in the file, which then holds the row as it was, found by its old number
// only. A flush that succeeds has written the change.
TEST(FailedWrites, AFlushThatFailsTakesItsChangeBackAndNoLaterWriteStoresIt) {
  struct Edit {
    const char* name;
    const char* field;
    std::string value;
  };
  const Edit edits[] = {
      {"a cause line", "DESCR_LIN1", "PNEUMONIA"},
      {"a new number", "CERT_NMB", "000250"},
      {"a note that fits its old blocks", "VRL100", "coded"},
      {"a note that needs new blocks", "VRL100", std::string(300, 'n')},
  };
  plox::TestFolder dir(plox::TestFolder::InMemory{});
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  ASSERT_NO_FATAL_FAILURE(MakeFixture(fixture));
  for (const Settings& s : kSettings) {
    for (const Edit& edit : edits) {
      SCOPED_TRACE(std::string(s.name) + ": " + edit.name);
      const auto save = [&](Data4* d) {
        Seek(d, "000200");
        if (std::string(edit.field) == "VRL100") {
          f4memoAssign(d4field(d, edit.field), edit.value);
        } else {
          f4assign(d4field(d, edit.field), edit.value);
        }
        return d4flush(d);
      };
      std::string before;
      std::string after;
      long points = 0;
      {
        const fs::path dry = dir / "dry";
        CopyFiles(fixture, dry);
        Code4 c;
        Data4* d = Open(c, dry, s);
        ASSERT_NE(d, nullptr);
        Seek(d, "000200");
        before = RowText(d);
        fault4Arm(0, Fault4::kNone);
        ASSERT_EQ(save(d), 0);
        points = fault4Points();
        after = RowText(d);
        ASSERT_EQ(d4close(d), 0);
        fs::remove_all(dry);
      }
      ASSERT_NE(before, after);
      ASSERT_GT(points, 0);
      for (long k = 1; k <= points; ++k) {
        SCOPED_TRACE("write point " + std::to_string(k) + " of " + std::to_string(points));
        const fs::path run = dir / "run";
        CopyFiles(fixture, run);
        Code4 c;
        Data4* d = Open(c, run, s);
        ASSERT_NE(d, nullptr);
        fault4Arm(k, Fault4::kFail);
        const int saved = save(d);
        fault4Disarm();
        const std::string stored = saved == 0 ? after : before;
        EXPECT_EQ(RowText(d), stored) << "as the flush left the row (it answered " << saved << ")";
        // The coder goes on to the next certificate and saves it; the batch closes.
        EXPECT_EQ(d4skip(d, 1), 0);
        EXPECT_EQ(f4assign(d4field(d, "DURATION1"), "2 DAYS"), 0);
        EXPECT_EQ(d4flush(d), 0);
        EXPECT_EQ(d4close(d), 0);
        EXPECT_EQ(OpensWhole(run), "");
        Code4 again;
        d = Open(again, run, s);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d4go(d, 2), 0);
        EXPECT_EQ(RowText(d), stored) << "as the files hold it";
        const std::string number = stored.substr(0, stored.find('|'));
        for (const char* cert : {"000200", "000250"}) {
          EXPECT_EQ(Seek(d, cert) == 0 && d4recNo(d) == 2, number == cert) << cert;
        }
        d4close(d);
        fs::remove_all(run);
      }
    }
  }
}

// The save of a new certificate in the form: the number sought (not there), the row appended,
// then a flush; a change of another row held back by the move before it. The drive fails at each
// write point of the save in turn, once or from there on as a full drive does; then there is room
// again, and the coder saves the certificate again, goes on to the next one, or closes the batch.
// A save answered as not written leaves no row behind: the table does not count it, no tag finds
// it, and no later flush or close writes it, so that a saved-again certificate is stored once and
// a given-up one not at all. The change held back before the save is written all the same.
TEST(FailedWrites, AFailedFlushTakesBackTheAppendItWasToWriteAndNoLaterWriteStoresIt) {
  struct Then {
    const char* name;
    std::function<void(Data4*)> run;  // nothing fails any more
    bool savedAgain;                   // the new certificate is saved again
    bool next;                         // 000800 is saved after it
  };
  const Then thens[] = {
      {"the certificate is saved again",
       [](Data4* d) {
         // The form looks for the number first: a number found would be a rewrite.
         EXPECT_NE(Seek(d, "000700"), 0);
         EXPECT_EQ(AppendCertificate(d, "000700"), 0);
         EXPECT_EQ(d4flush(d), 0);
         EXPECT_EQ(d4close(d), 0);
       },
       true, false},
      {"the next certificate is saved",
       [](Data4* d) {
         EXPECT_NE(Seek(d, "000800"), 0);
         EXPECT_EQ(AppendCertificate(d, "000800"), 0);
         EXPECT_EQ(d4flush(d), 0);
         EXPECT_EQ(d4close(d), 0);
       },
       false, true},
      {"the batch is closed", [](Data4* d) { EXPECT_EQ(d4close(d), 0); }, false, false},
  };
  const struct {
    const char* name;
    Fault4 mode;
  } faults[] = {{"a write failing once", Fault4::kFail}, {"a full drive", Fault4::kFailFrom}};
  const auto earlierMove = [](Data4* d) {
    Seek(d, "000400");
    f4assign(d4field(d, "DESCR_LIN1"), "PNEUMONIA");
    Seek(d, "000100");
  };
  // The save: whether it answered that the certificate was written.
  const auto save = [](Data4* d) {
    if (Seek(d, "000700") == 0) return false;
    return AppendCertificate(d, "000700") == 0 && d4flush(d) == 0;
  };
  plox::TestFolder dir(plox::TestFolder::InMemory{});
  const fs::path fixture = dir / "fixture";
  fs::create_directories(fixture);
  ASSERT_NO_FATAL_FAILURE(MakeFixture(fixture));
  for (const Settings& s : kSettings) {
    long points = 0;
    {
      const fs::path dry = dir / "dry";
      CopyFiles(fixture, dry);
      Code4 c;
      Data4* d = Open(c, dry, s);
      ASSERT_NE(d, nullptr);
      earlierMove(d);
      fault4Arm(0, Fault4::kNone);
      ASSERT_TRUE(save(d));
      points = fault4Points();
      ASSERT_EQ(d4close(d), 0);
      fs::remove_all(dry);
    }
    ASSERT_GT(points, 0);
    for (const auto& fault : faults) {
      for (const Then& then : thens) {
        for (long k = 1; k <= points; ++k) {
          SCOPED_TRACE(std::string(s.name) + ", " + fault.name + " at write " + std::to_string(k) + " of " +
                       std::to_string(points) + ", then " + then.name);
          const fs::path run = dir / "run";
          CopyFiles(fixture, run);
          Code4 c;
          Data4* d = Open(c, run, s);
          ASSERT_NE(d, nullptr);
          earlierMove(d);
          fault4Arm(k, fault.mode);
          const bool saved = save(d);
          fault4Disarm();
          EXPECT_EQ(d4recCount(d), saved ? 7 : 6);
          EXPECT_EQ(Seek(d, "000700") == 0, saved) << "the table finds the certificate by its number";
          then.run(d);
          EXPECT_EQ(OpensWhole(run), "");
          Code4 again;
          d = Open(again, run, s);
          ASSERT_NE(d, nullptr);
          std::vector<std::string> numbers = {"000100", "000200", "000300", "000400", "000600"};
          if (saved || then.savedAgain) numbers.push_back("000700");
          if (then.next) numbers.push_back("000800");
          std::vector<std::string> found;
          for (const std::string& row : WalkTag(d, d4tag(d, "CERT_TAG"), "CERT_NMB")) {
            found.push_back(row.substr(0, row.find(':')));
          }
          EXPECT_EQ(found, numbers) << "as the files hold them";
          EXPECT_EQ(d4recCount(d), static_cast<long>(numbers.size()) + 1);  // 000500 is deleted
          if (Seek(d, "000700") == 0) {
            EXPECT_EQ(f4memoStr(d4field(d, "VRL100")), "coded 000700");
          }
          ASSERT_EQ(Seek(d, "000400"), 0);
          EXPECT_EQ(RightTrim(f4str(d4field(d, "DESCR_LIN1"))), "PNEUMONIA") << "the change held back before";
          d4close(d);
          fs::remove_all(run);
        }
      }
    }
  }
}

}  // namespace
}  // namespace xbase
