/*
 * Checks the zip layer end to end: what ZipArchiveWriter writes is read back, unpacked and
 * compared with the input bytes, and folders are compared before and after to show that failures
 * leave nothing behind. Archives the writer would not produce come from a Python script kept here
 * as text, which the fixture stores as make.py and runs in a child process; tests that need it
 * skip themselves when the interpreter is missing. Failing writes are played through by
 * SweepWriteFaults, which is given functions to restore the folder, run the operation and list the
 * files.
 */
#include "common/platform/zip_archive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "common/platform/atomic_file.h"
#include "common/platform/child_process.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_fault_sweep.h"

namespace plox {
namespace {

namespace fs = std::filesystem;

// The assertion ends this helper alone; the calling test records the failure and goes on.
void Put(const fs::path& path, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(path, bytes)); }

// Every file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& item : fs::directory_iterator(folder)) out[item.path().filename().string()] = FileBytes(item.path());
  return out;
}

// Repeatable bytes that shrink when packed, but not to nothing: indexes 0, 7, 14 and so on take a
// byte from the generator, the others a letter by position, so index 1 is B and index 27 is B
// again. Unsigned arithmetic wraps by definition, so a seed gives the same bytes on each run.
std::string Pattern(std::size_t size, unsigned seed) {
  std::string out(size, '\0');
  unsigned x = seed;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    out[i] = static_cast<char>((i % 7 == 0) ? (x >> 16) : 'A' + (i % 26));
  }
  return out;
}

const char* kPython = "/usr/bin/python3";

// Makes archives with Python's zipfile: ordinary ones and hostile ones the layer must refuse.
const char* kMaker = R"PY(
import sys, zipfile, struct
kind, path = sys.argv[1], sys.argv[2]
def plain(names, method=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path, "w", method) as z:
        for n in names:
            z.writestr(n, ("content of " + n) * 50)
if kind == "good":
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("NY090001.DBF", b"table bytes" * 1000)
        z.writestr("NY090001.EBK", b"")
    with zipfile.ZipFile(path, "a", zipfile.ZIP_STORED) as z:
        z.writestr("stored.txt", b"stored bytes")
elif kind == "dotdot": plain(["ok.dbf", "../evil.dbf"])
elif kind == "parent": plain([".."])
elif kind == "absolute": plain(["/tmp/evil.dbf"])
elif kind == "subfolder": plain(["sub/evil.dbf"])
elif kind == "backslash": plain(["sub\\evil.dbf"])
elif kind == "drive": plain(["C:evil.dbf"])
elif kind == "folder":
    with zipfile.ZipFile(path, "w") as z:
        i = zipfile.ZipInfo("folder")
        i.external_attr = (0o040755 << 16) | 0x10
        z.writestr(i, b"")
elif kind == "symlink":
    with zipfile.ZipFile(path, "w") as z:
        i = zipfile.ZipInfo("link.dbf")
        i.create_system = 3
        i.external_attr = 0o120777 << 16
        z.writestr(i, b"/etc/passwd")
elif kind == "case": plain(["NY09.DBF", "ny09.dbf"])
elif kind == "bzip2": plain(["ok.dbf"], zipfile.ZIP_BZIP2)
elif kind == "encrypted":
    plain(["ok.dbf"])
    data = bytearray(open(path, "rb").read())
    # the general-purpose flag's bit 0, in the local header and in the central directory
    data[6] |= 1
    c = data.rfind(b"PK\x01\x02")
    data[c + 8] |= 1
    open(path, "wb").write(bytes(data))
elif kind in ("crc", "size", "truncated"):
    plain(["a.dbf", "b.dbf"], zipfile.ZIP_DEFLATED if kind == "size" else zipfile.ZIP_STORED)
    data = bytearray(open(path, "rb").read())
    if kind == "truncated":
        data = data[: len(data) // 2]
    else:
        c = data.rfind(b"PK\x01\x02")   # b.dbf's directory entry, the last
        if kind == "crc":
            data[c + 16] ^= 0xFF
            l = data.rfind(b"PK\x03\x04")
            data[l + 14] ^= 0xFF
        else:
            # the unpacked size, in both headers, smaller than the bytes
            l = data.rfind(b"PK\x03\x04")
            for at in (c + 24, l + 22):
                size = struct.unpack_from("<I", data, at)[0]
                struct.pack_into("<I", data, at, size - 5)
    open(path, "wb").write(bytes(data))
elif kind == "list":
    with zipfile.ZipFile(path) as z:
        assert z.testzip() is None
        for i in z.infolist():
            print(i.filename, i.file_size)
)PY";

// Lays out folder_ with three items at the top: make.py, `in` for source files and `target` for
// output. A test that counts what is left there must include them.
class ZipArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Put(folder_ / "make.py", kMaker);
    fs::create_directory(folder_ / "in");
    fs::create_directory(folder_ / "target");
  }
  bool HavePython() const { return access(kPython, X_OK) == 0; }
  // Runs the maker; for "list" its output goes to `out`.
  bool Make(const std::string& kind, const fs::path& path) {
    // The first argument is the child's argv[0]. Python sees the script as sys.argv[0], so `kind`
    // and `path` arrive as sys.argv[1] and sys.argv[2].
    ChildResult r = RunChildProcess(kPython, {"python3", (folder_ / "make.py").string(), kind, path.string()});
    // A failed assert in the script ends Python with a non-zero status, so a bad check comes back
    // as false.
    return r.started && r.exitStatus == 0;
  }
  TestFolder folder_;
};

TEST_F(ZipArchiveTest, RoundTripKeepsNamesAndBytesAndLeavesOnlyTheUnpackedTemporaries) {
  // The sizes reach different paths of the streaming code: 700 KiB is 716800 bytes, which fills
  // two blocks of 262144 and part of a third, and the empty file has no bytes to take at all.
  std::map<std::string, std::string> files = {
      {"NY090001.DBF", Pattern(700 * 1024, 1)}, {"NY090001A.DBF", "small"}, {"empty.txt", ""}};
  std::vector<ZipInput> inputs;
  for (const auto& [name, bytes] : files) {
    Put(folder_ / "in" / name, bytes);
    inputs.push_back({name, folder_ / "in" / name});
  }
  fs::path archive = folder_ / "NY090001.EBK";
  std::string error;
  ASSERT_TRUE(WriteZipArchive(archive, inputs, &error)) << error;
  // nothing but the archive beside it
  std::vector<std::string> beside;
  for (const auto& item : fs::directory_iterator(folder_.path()))
    if (item.is_regular_file()) beside.push_back(item.path().filename().string());
  EXPECT_EQ(beside.size(), 2u);  // make.py and the archive

  std::vector<ZipEntry> entries;
  ASSERT_TRUE(ReadZipDirectory(archive, entries, &error)) << error;
  ASSERT_EQ(entries.size(), files.size());
  for (const ZipEntry& e : entries) {
    ASSERT_TRUE(files.count(e.name)) << e.name;
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    ASSERT_TRUE(FileCrc32(folder_ / "in" / e.name, crc, size));
    EXPECT_EQ(e.size, size);
    EXPECT_EQ(e.crc, crc);
    EXPECT_TRUE(e.regularFile);
  }
  EXPECT_EQ(CheckZipEntries(entries), "");

  std::vector<UnpackedEntry> unpacked;
  // Asked for in lower case to show that names match without regard to case; NY090001A.DBF is left
  // out and must not appear.
  ASSERT_TRUE(UnpackZipEntries(archive, {"ny090001.dbf", "empty.txt"}, folder_ / "target", unpacked, &error)) << error;
  ASSERT_EQ(unpacked.size(), 2u);
  for (const UnpackedEntry& u : unpacked) {
    EXPECT_EQ(u.tempPath.parent_path(), folder_ / "target");
    EXPECT_TRUE(u.tempPath.string().ends_with(".tmp$"));
    // u.name must be the archive's spelling, not the requested one, or the lookup in `files` would
    // come back empty.
    EXPECT_EQ(FileBytes(u.tempPath), files[u.name]) << u.name;
  }
  DiscardUnpacked(unpacked);
  EXPECT_TRUE(Snapshot(folder_ / "target").empty());

  // an archive of no files is still an archive
  ASSERT_TRUE(WriteZipArchive(folder_ / "none.zip", {}, &error)) << error;
  // `entries` still holds the three from before, so the read must replace them rather than add to
  // them.
  ASSERT_TRUE(ReadZipDirectory(folder_ / "none.zip", entries, &error)) << error;
  EXPECT_TRUE(entries.empty());
}

TEST_F(ZipArchiveTest, TheTargetIsUntouchedUntilCommitAndAfterAnyFailure) {
  fs::path archive = folder_ / "NY090001.EBK";
  Put(archive, "previous archive");
  Put(folder_ / "in" / "a.dbf", "aaaa");
  {
    ZipArchiveWriter writer(archive);
    ASSERT_TRUE(writer.Write({{"a.dbf", folder_ / "in" / "a.dbf"}})) << writer.Error();
    EXPECT_TRUE(writer.TempPath().string().ends_with(".tmp$"));
    EXPECT_EQ(FileBytes(archive), "previous archive");
    // not committed: the destructor removes the temporary file
  }
  // The count would be 5 if the temporary file had stayed.
  EXPECT_EQ(Snapshot(folder_.path()).size(), 4u);  // make.py, in, target and the archive
  EXPECT_EQ(FileBytes(archive), "previous archive");

  // a file that cannot be read fails the whole archive
  std::string error;
  // The first input is good, so the failure comes with one entry already added.
  EXPECT_FALSE(WriteZipArchive(archive, {{"a.dbf", folder_ / "in" / "a.dbf"}, {"b.dbf", folder_ / "in" / "missing"}},
                               &error));
  EXPECT_NE(error.find("missing"), std::string::npos) << error;
  EXPECT_FALSE(WriteZipArchive(archive, {{"../a.dbf", folder_ / "in" / "a.dbf"}}, &error));
  EXPECT_EQ(Snapshot(folder_.path()).size(), 4u);  // make.py, in, target and the archive
  EXPECT_EQ(FileBytes(archive), "previous archive");

  // a folder that cannot be written to
  EXPECT_FALSE(WriteZipArchive(folder_ / "no such folder" / "x.zip", {{"a.dbf", folder_ / "in" / "a.dbf"}}, &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(ZipArchiveTest, AChildEndingInsideTheWriteLeavesThePreviousArchive) {
  fs::path archive = folder_ / "NY090001.EBK";
  Put(archive, "previous archive");
  Put(folder_ / "in" / "a.dbf", Pattern(300 * 1024, 3));
  // _exit skips destructors, so the writer cannot remove its file, much as if the process had been
  // killed after packing.
  int status = InChild([&] {
    ZipArchiveWriter writer(archive);
    if (!writer.Write({{"a.dbf", folder_ / "in" / "a.dbf"}})) return 1;
    ::_exit(7);  // ends before Commit, with the temporary archive complete
  });
  // A 7 shows that Write succeeded; its failure would have given 1.
  EXPECT_EQ(status, 7);
  EXPECT_EQ(FileBytes(archive), "previous archive");
  // at most the temporary file, under its own name
  for (const auto& [name, bytes] : Snapshot(folder_.path()))
    if (name.starts_with("NY090001.EBK") && name != "NY090001.EBK") {
      EXPECT_TRUE(name.ends_with(".tmp$")) << name;
    }
}

// The archive's bytes, the unpacked files and the final rename are write points: each fails in
// turn, once and as a drive that fills, and leaves the previous archive, or the folder the
// entries are unpacked into, as it was, with no temporary file.
TEST_F(ZipArchiveTest, EveryWriteOfAnArchiveAndOfAnUnpackFailsInTurn) {
  const fs::path archive = folder_ / "target" / "NY090001.EBK";
  const std::vector<ZipInput> inputs = {{"NY090001.DBF", folder_ / "in" / "NY090001.DBF"},
                                        {"NY090001.FPT", folder_ / "in" / "NY090001.FPT"},
                                        {"NY090001.HDR", folder_ / "in" / "NY090001.HDR"}};
  for (const WriteFaultMode mode : {WriteFaultMode::kOnce, WriteFaultMode::kFullDrive}) {
    WriteFaultSweep write;
    write.mode = mode;
    // Rebuilds the starting state from nothing, old archive included, so that leftovers of one run
    // cannot pass into another.
    write.restore = [&] {
      fs::remove_all(folder_ / "target");
      fs::create_directory(folder_ / "target");
      Put(folder_ / "in" / "NY090001.DBF", Pattern(600 * 1024, 5));
      Put(folder_ / "in" / "NY090001.FPT", Pattern(3000, 6));
      Put(folder_ / "in" / "NY090001.HDR", "header");
      Put(archive, "previous archive");
    };
    write.run = [&] { return WriteZipArchive(archive, inputs); };
    write.files = [&] { return ReadFolderFiles(folder_ / "target"); };
    const WriteFaultSweepResult written = SweepWriteFaults(write);
    EXPECT_GT(written.points, 3u);
    // A failed write after which WriteZipArchive still returned true would make the first number
    // smaller, which would mean that an error was swallowed.
    EXPECT_EQ(written.failedRuns, written.points) << "every write of the archive is needed";
    for (const std::string& problem : written.problems) ADD_FAILURE() << problem;

    WriteFaultSweep unpack;
    unpack.mode = mode;
    std::vector<UnpackedEntry> unpacked;
    // write.restore removes `target` with `out` inside it, so the archive is written anew and
    // `out` created again.
    unpack.restore = [&] {
      write.restore();
      ASSERT_TRUE(WriteZipArchive(archive, inputs));
      fs::create_directory(folder_ / "target" / "out");
    };
    unpack.run = [&] {
      const bool done = UnpackZipEntries(archive, {}, folder_ / "target" / "out", unpacked);
      // A failed unpack must hand back an empty list, since the files it named are gone.
      EXPECT_TRUE(done || unpacked.empty());
      // Done after a success too, so that `out` ends empty either way and whatever is found there
      // is a leftover.
      DiscardUnpacked(unpacked);
      return done;
    };
    unpack.files = [&] { return ReadFolderFiles(folder_ / "target" / "out"); };
    const WriteFaultSweepResult read = SweepWriteFaults(unpack);
    EXPECT_GT(read.points, 3u);
    for (const std::string& problem : read.problems) ADD_FAILURE() << problem;
  }
}

// Asked whether to go on at each entry's start, a write or an unpack told to stop leaves nothing
// and says how many entries it had done.
TEST_F(ZipArchiveTest, AWriteOrAnUnpackToldToStopLeavesNothing) {
  std::vector<ZipInput> inputs;
  for (const char* name : {"A.DBF", "B.DBF", "C.DBF", "D.DBF"}) {
    Put(folder_ / "in" / name, Pattern(40 * 1024, static_cast<unsigned>(name[0])));
    inputs.push_back({name, folder_ / "in" / name});
  }
  const fs::path archive = folder_ / "target" / "NY090001.EBK";
  Put(archive, "previous archive");
  // The rounds stop at different entries, from before the first to before the last.
  for (std::size_t stopAt = 0; stopAt < inputs.size(); ++stopAt) {
    SCOPED_TRACE(stopAt);
    std::vector<std::size_t> asked;
    ZipArchiveWriter writer(archive);
    // With stopAt 2 the answers are true for 0 and 1 and false for 2, so two entries are done when
    // the write stops.
    const bool written = writer.Write(inputs, [&](std::size_t done) {
      asked.push_back(done);
      return done < stopAt;
    });
    EXPECT_FALSE(written);
    EXPECT_TRUE(writer.Stopped());
    EXPECT_EQ(writer.StoppedAfter(), stopAt);
    EXPECT_EQ(asked.back(), stopAt);
    // Sorted rather than strictly rising, as the question may be put more than once with the same
    // count.
    EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
    const auto left = Snapshot(folder_ / "target");
    // The old archive alone; a leftover temporary file would make it 2.
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(FileBytes(archive), "previous archive");
  }
  ZipArchiveWriter writer(archive);
  ASSERT_TRUE(writer.Write(inputs, [](std::size_t) { return true; })) << writer.Error();
  ASSERT_TRUE(writer.Commit());
  EXPECT_FALSE(writer.Stopped());

  fs::create_directory(folder_ / "target" / "out");
  // For the unpack the question comes before an entry is opened: at stopAt 3 three temporary files
  // exist and must go again.
  for (std::size_t stopAt = 0; stopAt < inputs.size(); ++stopAt) {
    SCOPED_TRACE(stopAt);
    std::vector<UnpackedEntry> unpacked;
    bool stopped = false;
    std::string error;
    EXPECT_FALSE(UnpackZipEntries(archive, {}, folder_ / "target" / "out", unpacked, &error,
                                  [&](std::size_t done) { return done < stopAt; }, &stopped));
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(unpacked.empty());
    EXPECT_TRUE(Snapshot(folder_ / "target" / "out").empty());
  }
}

TEST(ZipEntryNames, PlainNamesOnly) {
  // A name such as ..x passes because dots are refused only as the whole name. The one with a NUL
  // needs its length of 3, as a bare literal would end after the a and count as plain.
  struct Case {
    std::string name;
    bool plain;
  } cases[] = {{"NY090001.DBF", true}, {"a b.txt", true}, {"..x", true}, {"", false}, {".", false}, {"..", false},
               {"../x", false}, {"/x", false}, {"a/b", false}, {"a\\b", false}, {"C:x", false},
               {std::string("a\0b", 3), false}, {"a\nb", false}};
  for (const Case& c : cases) EXPECT_EQ(IsPlainEntryName(c.name), c.plain) << c.name;

  // The other fields keep their defaults, a stored and unencrypted regular file, so the repeated
  // name is the one ground for refusal.
  std::vector<ZipEntry> twice = {{"A.DBF"}, {"b.dbf"}, {"a.dbf"}};
  EXPECT_NE(CheckZipEntries(twice).find("\"a.dbf\""), std::string::npos);
}

TEST_F(ZipArchiveTest, HostileArchivesAreRefusedWholeAndNothingIsWritten) {
  if (!HavePython()) GTEST_SKIP() << "no system Python";
  Put(folder_ / "target" / "NY090001.DBF", "the old batch");
  const auto before = Snapshot(folder_ / "target");
  // The kinds up to encrypted fail the directory check, before a file is created. crc and size
  // pass it and fail in UnpackOne at b.dbf, so a.dbf has been unpacked by then and has to be
  // removed. In size, b.dbf holds 16 characters 50 times, 800 bytes, while its headers say 795,
  // and the size check refuses it. truncated loses the end of the file, where a zip keeps its
  // directory, and cannot be opened.
  struct Case {
    const char* kind;
    const char* named;  // a text the refusal must hold
  } cases[] = {{"dotdot", "../evil.dbf"}, {"parent", "\"..\""}, {"absolute", "/tmp/evil.dbf"},
               {"subfolder", "sub/evil.dbf"}, {"backslash", "sub\\evil.dbf"}, {"drive", "C:evil.dbf"},
               {"folder", "not a file"}, {"symlink", "link.dbf"}, {"case", "ny09.dbf"},
               {"bzip2", "unknown method"}, {"encrypted", "encrypted"}, {"crc", "CRC"}, {"size", "b.dbf"},
               {"truncated", "archive"}};
  for (const Case& c : cases) {
    fs::path archive = folder_ / (std::string(c.kind) + ".zip");
    ASSERT_TRUE(Make(c.kind, archive)) << c.kind;
    std::vector<UnpackedEntry> unpacked;
    std::string error;
    EXPECT_FALSE(UnpackZipEntries(archive, {}, folder_ / "target", unpacked, &error)) << c.kind;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.kind << ": " << error;
    EXPECT_TRUE(unpacked.empty());
    EXPECT_EQ(Snapshot(folder_ / "target"), before) << c.kind;
    EXPECT_FALSE(fs::exists(folder_ / "evil.dbf"));
    // Judged by content as well, because a file of that name in the shared /tmp need not come from
    // this test.
    EXPECT_FALSE(fs::exists("/tmp/evil.dbf") && FileBytes("/tmp/evil.dbf").starts_with("content of"));
  }
}

TEST_F(ZipArchiveTest, ArchivesOfPythonsZipfileAreReadAndOursAreReadByIt) {
  if (!HavePython()) GTEST_SKIP() << "no system Python";
  fs::path theirs = folder_ / "theirs.zip";
  ASSERT_TRUE(Make("good", theirs));
  std::vector<UnpackedEntry> unpacked;
  std::string error;
  // The script writes two deflated entries, one of them empty, and then appends a stored one, so
  // both ways through UnpackOne are taken.
  ASSERT_TRUE(UnpackZipEntries(theirs, {}, folder_ / "target", unpacked, &error)) << error;
  std::map<std::string, std::string> got;
  for (const UnpackedEntry& u : unpacked) got[u.name] = FileBytes(u.tempPath);
  std::string table;
  for (int i = 0; i < 1000; ++i) table += "table bytes";
  EXPECT_EQ(got, (std::map<std::string, std::string>{
                     {"NY090001.DBF", table}, {"NY090001.EBK", ""}, {"stored.txt", "stored bytes"}}));
  DiscardUnpacked(unpacked);

  Put(folder_ / "in" / "a.dbf", Pattern(100 * 1024, 5));
  fs::path ours = folder_ / "ours.zip";
  ASSERT_TRUE(WriteZipArchive(ours, {{"a.dbf", folder_ / "in" / "a.dbf"}}, &error)) << error;
  EXPECT_TRUE(Make("list", ours));  // zipfile reads it and every CRC checks
}

}  // namespace
}  // namespace plox
