/*
 * Exercises the backup dialog's operations object against real folders on disk, with the operator
 * replaced by planned answers and a record of the messages shown. A fixture lays out a data folder
 * and a backup folder, fills the object's fields in the order its modes need, and runs Start or
 * one of the archive operations. The outcome is judged by comparing folder contents byte for byte
 * before and after, by unpacking the archives written, and by the exact sequence of texts.
 * Failures are provoked through the object's seams, injected write faults, damaged archives, a
 * child process that ends abruptly, and end-of-session requests.
 */
#include "common/dialogs/BackupOperations.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <system_error>
#include <utility>

#include "common/base/ProgramEnd.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/removable_drives.h"
#include "common/platform/test_folder.h"
#include "common/platform/write_faults.h"
#include "common/xbase/xbase.h"

namespace plox {
namespace {

namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;
using Texts = std::vector<std::string>;

// The ASSERT returns from this helper alone, so a failed write marks the test as failed but does
// not stop the test body that called it.
void Put(const fs::path& path, const std::string& bytes) { ASSERT_TRUE(WriteFileAtomically(path, bytes)); }

// Maps each regular file's name to its bytes. Two snapshots are equal only when names and contents
// both agree, so a stray temporary file, a changed letter case or a single altered byte shows up.
// Subfolders are skipped.
Files Snapshot(const fs::path& folder) {
  Files out;
  for (const auto& item : fs::directory_iterator(folder)) {
    if (item.is_regular_file()) out[item.path().filename().string()] = FileBytes(item.path());
  }
  return out;
}

// An archive's entries with their bytes, unpacked into a scratch folder.
Files ArchiveContents(const fs::path& archive) {
  // The empty name list passed to the unpacker selects every entry. The temporary files have to be
  // read before DiscardUnpacked is called on them. The EXPECTs do not stop the function, so an
  // unreadable archive gives a failed test and probably an empty map.
  Files out;
  std::vector<ZipEntry> entries;
  EXPECT_TRUE(ReadZipDirectory(archive, entries));
  TestFolder scratch;
  std::vector<UnpackedEntry> unpacked;
  EXPECT_TRUE(UnpackZipEntries(archive, {}, scratch.path(), unpacked));
  for (const UnpackedEntry& entry : unpacked) out[entry.name] = FileBytes(entry.tempPath);
  DiscardUnpacked(unpacked);
  return out;
}

// Each test gets its own folder tree. Backup, Central and Restore return a fully set-up object by
// value, and a test then adjusts it or replaces its seams before running it.
class BackupOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data());
    fs::create_directories(backup());
    for (const char* drive : {"usb0", "usb1"}) fs::create_directories(folder_ / drive);
    // The lambda captures the fixture and reads `drives` at each call, so a test changes the set
    // of removable drives by assigning to that member, before it sets the mode whose list it wants
    // to check.
    SetRemovableFolderSource([this] { return drives; });
  }
  // The source installed in SetUp holds a pointer to this fixture, so it has to be taken out
  // before the fixture is destroyed.
  void TearDown() override { SetRemovableFolderSource({}); }

  fs::path data() const { return folder_ / "data"; }
  fs::path backup() const { return folder_ / "backup"; }

  // A batch ABCDEFG with its additional-information table, the archives a data folder may hold,
  // and another batch.
  void PutBatch() {
    // Five of these files are the batch proper (.DBF, .CDX, .HDR, the A table and .EEL). The .ZIP,
    // .EFB and .QBK files share the batch's name but are archives, which a backup leaves out and
    // the removal of originals keeps. OTHER01.DBF catches a match that is too wide.
    Put(data() / "ABCDEFG.DBF", "main table");
    Put(data() / "ABCDEFG.CDX", "main index");
    Put(data() / "ABCDEFG.HDR", "NY0012009");
    Put(data() / "ABCDEFGA.DBF", "additional table");
    Put(data() / "ABCDEFG.EEL", "action log");
    Put(data() / "ABCDEFG.ZIP", "an old shipment");
    Put(data() / "ABCDEFG.EFB", "a special backup");
    Put(data() / "ABCDEFG.QBK", "a coding backup");
    Put(data() / "OTHER01.DBF", "another batch");
  }

  // A dialog filled as the data-entry program's backup fills it.
  TBackupOperations Backup(const std::string& kind) {
    // BackupPath is set before the mode, because the list of targets that follows from
    // SetBackupMode contains that folder. FileName starts with the table's kind; the run replaces
    // it, so ABCDEFG.DBF with Kind .EBK ends as ABCDEFG.EBK.
    TBackupOperations ops;
    ops.BackupPath = backup().string();
    ops.SetFileName("ABCDEFG.DBF");
    ops.SourcePath = data().string();
    ops.SetTargetPath(backup().string());
    ops.Kind = kind;
    ops.SetBackupMode();
    return ops;
  }
  TBackupOperations Central(const std::string& kind, const std::string& zorn = "NY09001") {
    // Two names are in play here: FileName holds the central-office name that the archive and its
    // entries get, while BatchFileName holds the name the files carry on disk.
    TBackupOperations ops;
    ops.BackupPath = backup().string();
    ops.SetFileName(zorn);
    ops.SourcePath = data().string();
    ops.SetTargetPath(backup().string());
    ops.Kind = kind;
    ops.BatchFileName = "ABCDEFG.DBF";
    ops.SetCentralBackupMode();
    return ops;
  }
  // A restore over the data folder that chooses `archive` (empty: the choice is cancelled).
  TBackupOperations Restore(const fs::path& archive, TFileCmDlgInfo* seen = nullptr) {
    TBackupOperations ops;
    ops.BackupPath = backup().string();
    ops.SourcePath = backup().string();
    // The target must be set before SetRestoreMode: SetTargetPath is ignored in mode 2, and a new
    // object starts in mode 0, where the path is still accepted. Swapping the two lines would
    // leave the restore without its target folder.
    ops.SetTargetPath(data().string());
    ops.Kind = "*.EBK";
    ops.SetRestoreMode();
    // `archive` is captured by value because the object is returned and runs after this function
    // has ended. `seen` is a plain pointer, so the caller's variable must outlive the run.
    ops.SetOpenDialog([archive, seen](TFileCmDlgInfo& info) {
      if (seen != nullptr) *seen = info;
      if (archive.empty()) return false;
      info.FileName = archive.string();
      return true;
    });
    return ops;
  }
  void MakeArchive(const fs::path& archive, const Files& entries) {
    // The inputs only name files in this scratch folder, so the archive has to be written while
    // `source` is still in scope.
    TestFolder source;
    std::vector<ZipInput> inputs;
    for (const auto& [name, bytes] : entries) {
      Put(source / name, bytes);
      inputs.push_back({name, source / name});
    }
    ASSERT_TRUE(WriteZipArchive(archive, inputs));
  }

  TestFolder folder_;
  std::vector<fs::path> drives;
  FakeUserDialogs dialogs_;
  // Declared after dialogs_ because it takes a reference to it: members are built in order of
  // declaration and destroyed in reverse, so the replacement of the dialogs ends before the fake
  // itself goes.
  ScopedUserDialogs scoped_{dialogs_};
};

TEST_F(BackupOperationsTest, TheTargetListAndTheChoiceOfATarget) {
  // One row gives the mode, the number of removable drives, the expected list and the index
  // selected at first. In modes 0 and 1 the backup folder is preselected, behind the drives; in
  // mode 3 the first entry is. Mode 3 also lacks the entry for another location.
  struct Case {
    int mode;
    int driveCount;
    Texts targets;
    int selected;
  };
  const std::string b = backup().string();
  const Case cases[] = {
      {0, 0, {b, kSelectOtherLocation}, 0},
      {1, 2, {"A: FLOPPY", "B: FLOPPY", b, kSelectOtherLocation}, 2},
      {3, 0, {b}, 0},
      {3, 2, {"A: FLOPPY", "B: FLOPPY", b}, 0},
      // Z: is never examined.
      {0, 26, {}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", drives " << c.driveCount);
    drives.clear();
    // These folders are not created, so the list has to follow from what the source reports and
    // not from whether a folder exists.
    for (int i = 0; i < c.driveCount; ++i) drives.push_back(folder_ / ("drive" + std::to_string(i)));
    TBackupOperations ops;
    ops.BackupPath = b;
    if (c.mode == 0) ops.SetBackupMode();
    if (c.mode == 1) ops.SetCentralBackupMode();
    if (c.mode == 3) ops.SetFloppyChoiceMode();
    // With 26 drives the row's empty list is not used. A: to Y: give 25 entries, the backup folder
    // is at index 25 and the entry for another location at 26, which makes 27.
    if (c.driveCount == 26) {
      ASSERT_EQ(ops.Targets().size(), 27u);
      EXPECT_EQ(ops.Targets()[24], "Y: FLOPPY");
      EXPECT_EQ(ops.Targets()[25], b);
    } else {
      EXPECT_EQ(ops.Targets(), c.targets);
    }
    EXPECT_EQ(ops.Selected(), c.selected);
  }

  // A click on a drive makes it the target, which names the drive's folder.
  drives = {folder_ / "usb0", folder_ / "usb1"};
  TBackupOperations ops;
  ops.BackupPath = b;
  ops.SetTargetPath(b);
  ops.SetBackupMode();
  ops.Click(1);
  EXPECT_EQ(ops.TargetPath, "B:");
  EXPECT_EQ(ops.TargetFolder(), folder_ / "usb1");
  ops.Click(2);
  EXPECT_EQ(ops.TargetPath, b);
  // In modes 2 and 3 the target stays what it was.
  ops.SetFloppyChoiceMode();
  ops.SetTargetPath("elsewhere");
  // The click moves the selection but must not touch TargetPath, which still holds the folder
  // chosen in mode 0.
  ops.Click(1);
  EXPECT_EQ(ops.TargetPath, b);
  ops.SetRestoreMode();
  ops.SetTargetPath("elsewhere");
  EXPECT_EQ(ops.TargetPath, b);
}

TEST_F(BackupOperationsTest, StartAndDoubleClickInEachMode) {
  drives = {folder_ / "usb0"};
  // Mode 3: a drive gives its letter's code, the backup folder Cancel with the message.
  TBackupOperations floppy;
  floppy.BackupPath = backup().string();
  floppy.SetFloppyChoiceMode();
  // The modal result carries the choice itself: the character code of the drive letter, not mrOk.
  // A caller in this mode has to compare with mrCancel before using it as a letter.
  EXPECT_EQ(floppy.Start(), 'A');
  floppy.Click(1);
  EXPECT_EQ(floppy.Start(), mrCancel);
  EXPECT_EQ(floppy.DoubleClick(0), 'A');
  EXPECT_EQ(dialogs_.Texts(), Texts{kNoFloppyText});

  // "SELECT OTHER LOCATION" and a cancelled chooser: from a double click the dialog stays open,
  // from Start it closes; nothing is written either way.
  PutBatch();
  TBackupOperations ops = Backup(".EBK");
  std::string startedAt;
  ops.SetFolderChooser([&startedAt](const std::string& start) {
    startedAt = start;
    return std::string();
  });
  // The entry for another location is the last one. With one drive the list is the drive, the
  // backup folder and this entry, so the index is 2.
  const int select = static_cast<int>(ops.Targets().size()) - 1;
  EXPECT_EQ(ops.DoubleClick(select), mrNone);
  EXPECT_EQ(startedAt, backup().string());
  ops.Click(select);
  // mrOk here means only that the dialog closes. The chooser was cancelled and no archive was
  // written, so a caller cannot read success from the result of Start.
  EXPECT_EQ(ops.Start(), mrOk);
  EXPECT_TRUE(fs::is_empty(backup()));
  EXPECT_EQ(ops.DoubleClick(99), mrNone);

  // A chosen folder becomes the target and the backup runs.
  ops.SetFolderChooser([this](const std::string&) { return (folder_ / "usb0").string(); });
  EXPECT_EQ(ops.DoubleClick(select), mrOk);
  EXPECT_TRUE(fs::exists(folder_ / "usb0" / "ABCDEFG.EBK"));
  // The missing-path message appears twice, once for the double click and once for Start. The
  // out-of-range double click adds no text.
  EXPECT_EQ(dialogs_.Texts(), (Texts{kNoFloppyText, kNoBackupPathText, kNoBackupPathText, kBackupSuccessfulText}));
}

TEST_F(BackupOperationsTest, GoldenEntryListsOfEveryKind) {
  PutBatch();
  Put(data() / "ABCDEFG.10N", "conversion file");
  Put(data() / "ABCDEFG.OBX", "coded output");
  // The batch's .ZIP, .EFB and .QBK files are left out of this list on purpose, and so is the
  // other batch.
  const Files batch = {{"ABCDEFG.CDX", "main index"},   {"ABCDEFG.DBF", "main table"},
                       {"ABCDEFG.EEL", "action log"},   {"ABCDEFG.HDR", "NY0012009"},
                       {"ABCDEFGA.DBF", "additional table"}, {"ABCDEFG.10N", "conversion file"},
                       {"ABCDEFG.OBX", "coded output"}};
  // The seven-letter batch name is exchanged and the rest is carried over, so ABCDEFGA.DBF becomes
  // NY09001A.DBF. Unlike a mode-0 backup, a shipment does take the .QBK file.
  const Files zornBatch = {{"NY09001.CDX", "main index"},   {"NY09001.DBF", "main table"},
                           {"NY09001.EEL", "action log"},   {"NY09001.HDR", "NY0012009"},
                           {"NY09001A.DBF", "additional table"}, {"NY09001.10N", "conversion file"},
                           {"NY09001.OBX", "coded output"}, {"NY09001.QBK", "a coding backup"}};
  struct Case {
    int mode;
    std::string kind;
    std::string archive;
    Files entries;
  };
  const Case cases[] = {
      {0, ".EBK", "ABCDEFG.EBK", batch},
      {0, ".EFB", "ABCDEFG.EFB", batch},
      {0, ".QBK", "ABCDEFG.QBK", batch},
      // A shipment takes every file of the batch but the kinds that never enter an archive.
      {1, ".OMN", "NY09001.OMN", zornBatch},
      {1, ".QBK", "NY09001.QBK", zornBatch},
      {1, ".ZIP", "NY09001.ZIP", {{"NY09001.10N", "conversion file"}, {"NY09001.OBX", "coded output"}}},
  };
  // Taken once before the loop, so that the comparison after it covers all six runs together. Each
  // run writes an archive of a different name, which is why no replace question appears among the
  // texts.
  const Files before = Snapshot(data());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TBackupOperations ops = c.mode == 0 ? Backup(c.kind) : Central(c.kind);
    EXPECT_EQ(ops.Start(), mrOk);
    EXPECT_EQ(ArchiveContents(backup() / c.archive), c.entries);
    EXPECT_EQ(ops.FileName, c.archive);
  }
  // The batch's files carry their own names and bytes after the shipments.
  EXPECT_EQ(Snapshot(data()), before);
  EXPECT_EQ(dialogs_.Texts(), (Texts{kBackupSuccessfulText, kSpecialBackupSuccessfulText, kBackupSuccessfulText,
                                     kZornSuccessfulText, kZornSuccessfulText, kZornSuccessfulText}));
}

TEST_F(BackupOperationsTest, ShipmentNamesAndTheFilesTheyReplace) {
  PutBatch();
  // Files that already bear the central-office name go first; the batch's own stay.
  Put(data() / "NY09001.TXT", "a straggler");
  TBackupOperations ops = Central(".OMN");
  EXPECT_TRUE(ops.RunCentralBackup());
  EXPECT_FALSE(fs::exists(data() / "NY09001.TXT"));
  EXPECT_TRUE(fs::exists(data() / "ABCDEFG.DBF"));
  // The straggler must not slip into the archive either: it already bears the shipment's name and
  // could be taken for one of the batch's files.
  EXPECT_EQ(ArchiveContents(backup() / "NY09001.OMN").count("NY09001.TXT"), 0u);

  // A batch whose name is its central-office name ships under its own names.
  TBackupOperations own = Central(".OMN", "ABCDEFG");
  EXPECT_TRUE(own.RunCentralBackup());
  EXPECT_EQ(ArchiveContents(backup() / "ABCDEFG.OMN").count("ABCDEFGA.DBF"), 1u);

  // Names that address no single batch, and two files that would share a name, are refused with
  // nothing written.
  Put(data() / "ABCDEFGB.DBF", "a second eight-letter table");
  // The first two names are refused for their form, six characters and an inner blank. NY09002 has
  // the same form as the accepted NY09001, so what stops it is the added ABCDEFGB.DBF, which would
  // share an entry name with ABCDEFGA.DBF.
  for (const std::string& zorn : {std::string("NY0901"), std::string("NY09 01"), std::string("NY09002")}) {
    SCOPED_TRACE(zorn);
    dialogs_.requests.clear();
    TBackupOperations refused = Central(".OMN", zorn);
    EXPECT_FALSE(refused.RunCentralBackup());
    EXPECT_EQ(dialogs_.Texts(), (Texts{kRenameFailedText, kBackupAbortedText}));
    EXPECT_FALSE(fs::exists(backup() / (zorn + ".OMN")));
  }
  // A .ZIP shipment of a batch with neither file writes an empty archive and succeeds.
  dialogs_.requests.clear();
  // The batch has no .10N or .OBX file here, the two kinds that a .ZIP shipment takes. The
  // clashing eight-letter tables are still on disk but are not among its entries, so they do not
  // cause a refusal.
  TBackupOperations zip = Central(".ZIP");
  EXPECT_TRUE(zip.RunCentralBackup());
  EXPECT_TRUE(ArchiveContents(backup() / "NY09001.ZIP").empty());
  EXPECT_EQ(dialogs_.Texts(), Texts{kZornSuccessfulText});
}

TEST_F(BackupOperationsTest, AReplacedArchiveBecomesTheRecoveryCopy) {
  PutBatch();
  // Neither old file is a real zip archive. Replacing only moves the previous one and never needs
  // to read it.
  Put(backup() / "ABCDEFG.EBK", "previous archive");
  Put(backup() / "ABCDEFG.EB$", "older archive");
  // No: nothing changes.
  dialogs_.Plan(mrNo);
  TBackupOperations refused = Backup(".EBK");
  EXPECT_FALSE(refused.RunBackup());
  EXPECT_EQ(Snapshot(backup()), (Files{{"ABCDEFG.EBK", "previous archive"}, {"ABCDEFG.EB$", "older archive"}}));
  EXPECT_EQ(dialogs_.Texts(), (Texts{kReplaceArchiveQuestion, kBackupAbortedText}));
  // Yes: the previous archive becomes the recovery copy, the older one goes.
  dialogs_.requests.clear();
  dialogs_.Plan(mrYes);
  TBackupOperations ops = Backup(".EBK");
  EXPECT_TRUE(ops.RunBackup());
  EXPECT_EQ(FileBytes(backup() / "ABCDEFG.EB$"), "previous archive");
  EXPECT_EQ(ArchiveContents(backup() / "ABCDEFG.EBK").at("ABCDEFG.DBF"), "main table");
  // Exactly the new archive and its recovery copy remain, which also shows that no temporary file
  // was left behind.
  EXPECT_EQ(Snapshot(backup()).size(), 2u);
  EXPECT_EQ(dialogs_.Texts(), (Texts{kReplaceArchiveQuestion, kBackupSuccessfulText}));
}

TEST_F(BackupOperationsTest, AnInterruptedBackupLeavesThePreviousArchives) {
  PutBatch();
  Put(backup() / "ABCDEFG.EFB", "previous archive");
  Put(backup() / "ABCDEFG.EF$", "older archive");
  const Files before = Snapshot(backup());
  // A write that fails part way.
  dialogs_.Plan(mrYes);
  TBackupOperations ops = Backup(".EFB");
  // The entries really are written before failure is reported, so there is a temporary file to
  // clean up. The unchanged snapshot below shows that it was removed and that neither old archive
  // had been moved.
  ops.SetArchiveWriteStep([](ZipArchiveWriter& writer, const std::vector<ZipInput>& inputs) {
    writer.Write(inputs);
    return false;
  });
  EXPECT_FALSE(ops.RunBackup());
  EXPECT_EQ(Snapshot(backup()), before);
  EXPECT_EQ(dialogs_.Texts(), (Texts{kReplaceArchiveQuestion, kDiskSpaceText, kSpecialBackupFailedText}));
  EXPECT_EQ(ops.Failed, 1);

  // A program that ends inside the archive's write.
  const int status = InChild([this] {
    FakeUserDialogs yes;
    yes.Plan(mrYes);
    ScopedUserDialogs scoped(yes);
    TBackupOperations child = Backup(".EFB");
    child.SetArchiveWriteStep([](ZipArchiveWriter& writer, const std::vector<ZipInput>& inputs) {
      writer.Write(inputs);
      ::_exit(7);
      return true;
    });
    child.RunBackup();
    return 0;
  });
  // Status 7 proves that the child got as far as the write step; a run that stopped earlier would
  // have returned 0.
  EXPECT_EQ(status, 7);
  Files after = Snapshot(backup());
  // The abrupt exit runs no cleanup, so a leftover file with the temporary ending is accepted
  // here. Everything under a final name must be as it was.
  std::erase_if(after, [](const auto& item) { return item.first.ends_with(".tmp$"); });
  EXPECT_EQ(after, before);
}

TEST_F(BackupOperationsTest, OriginalsAreRemovedOnlyWhenTheArchiveReadsBack) {
  PutBatch();
  // The archive does not hold the table as it is on disk now: nothing is removed.
  dialogs_.Plan(mrYes);
  TBackupOperations changed = Backup(".EBK");
  changed.RemoveFilesChecked = true;
  changed.SetArchiveWriteStep([this](ZipArchiveWriter& writer, const std::vector<ZipInput>& inputs) {
    // The file is changed after it has been packed: the archive holds the 10 bytes of "main table"
    // while the disk holds 17 other bytes, so size and CRC disagree at the check before removal.
    const bool written = writer.Write(inputs);
    Put(data() / "ABCDEFG.DBF", "changed meanwhile");
    return written;
  });
  const Files before = Snapshot(data());
  EXPECT_TRUE(changed.RunBackup());
  // Only the number of files is compared, because the table's bytes were deliberately changed
  // during the run. RunBackup is still true: the backup itself stands even when the removal is
  // withheld.
  EXPECT_EQ(Snapshot(data()).size(), before.size());
  ASSERT_EQ(dialogs_.Texts().size(), 2u);
  EXPECT_EQ(dialogs_.Texts()[0], kRemoveOriginalsQuestion);

  // Read back whole: the batch's files go, its archives and the other batch stay.
  dialogs_.requests.clear();
  dialogs_.Plan(mrYes);  // replace the archive
  dialogs_.Plan(mrYes);  // remove the originals
  TBackupOperations ops = Backup(".EBK");
  ops.RemoveFilesChecked = true;
  EXPECT_TRUE(ops.RunBackup());
  EXPECT_EQ(Snapshot(data()), (Files{{"ABCDEFG.ZIP", "an old shipment"},
                                     {"ABCDEFG.EFB", "a special backup"},
                                     {"ABCDEFG.QBK", "a coding backup"},
                                     {"OTHER01.DBF", "another batch"}}));
  // No separate success text follows, since the question about the originals already announces it.
  EXPECT_EQ(dialogs_.Texts(), (Texts{kReplaceArchiveQuestion, kRemoveOriginalsQuestion}));
}

// An original that cannot be removed after the backup stays, and the operator is told which one
// and that the archive holds it; the others go all the same.
TEST_F(BackupOperationsTest, AnOriginalThatCannotBeRemovedIsNamed) {
  const Files kept = {{"ABCDEFG.ZIP", "an old shipment"},
                      {"ABCDEFG.EFB", "a special backup"},
                      {"ABCDEFG.QBK", "a coding backup"},
                      {"OTHER01.DBF", "another batch"}};
  // Rebuilds both folders and runs one backup with removal. With 0 it only counts the remove
  // calls; with n it makes the nth of them fail once with EACCES. It returns the count, which must
  // be read before the faults are disarmed.
  const auto run = [&](unsigned long long failing) {
    fs::remove_all(data());
    fs::remove_all(backup());
    fs::create_directories(data());
    fs::create_directories(backup());
    PutBatch();
    dialogs_.requests.clear();
    dialogs_.Plan(mrYes);  // remove the originals
    TBackupOperations ops = Backup(".EBK");
    ops.RemoveFilesChecked = true;
    if (failing == 0) {
      CountWriteCallsOf(WriteOp::kRemove);
    } else {
      ArmWriteFaultAt(WriteOp::kRemove, failing, WriteFaultMode::kOnce, EACCES);
    }
    EXPECT_TRUE(ops.RunBackup());
    const unsigned long long seen = WriteCallsSeen();
    DisarmWriteFaults();
    return seen;
  };
  const unsigned long long removals = run(0);
  ASSERT_EQ(Snapshot(data()), kept);
  ASSERT_EQ(removals, 5u) << "one removal for each original";
  // The clean run gives the number of removals, here 5, and each one is then made to fail in turn,
  // so the result cannot depend on which original is stuck.
  for (unsigned long long n = 1; n <= removals; ++n) {
    SCOPED_TRACE("removal " + std::to_string(n) + " failing");
    run(n);
    Files left = Snapshot(data());
    // Taking away the files that stay in any case leaves just the original whose removal failed.
    // Its name is read from the folder because the order of removal is not fixed by the test.
    for (const auto& [name, bytes] : kept) left.erase(name);
    ASSERT_EQ(left.size(), 1u) << "the original that could not be removed stays, the others go";
    const std::string name = left.begin()->first;
    EXPECT_EQ(dialogs_.Texts(), (Texts{kRemoveOriginalsQuestion,
                                       "The original file " + (data() / name).string() + " (" +
                                           std::error_code(EACCES, std::generic_category()).message() +
                                           ") could not be removed. The archive " + (backup() / "ABCDEFG.EBK").string() +
                                           " holds it."}));
  }
}

TEST_F(BackupOperationsTest, TheRestoreQuestionAndTheFilesItLeaves) {
  // Each file's content is its own kind, so a file that was overwritten rather than kept is
  // noticed, not just one that was deleted.
  Files kArchiveKinds;
  for (const char* kind : {".QBK", ".EBK", ".EFB", ".DBK", ".QB$", ".EB$", ".EF$", ".DB$", ".OMN", ".OM$", ".ZIP", ".ZI$"})
    kArchiveKinds[std::string("ABCDEFG") + kind] = kind;
  kArchiveKinds["ABCDEFG.DBF.tmp$"] = "being written";
  const Files archive = {{"ABCDEFG.DBF", "restored table"}, {"ABCDEFGA.DBF", "restored additional"},
                         {"ABCDEFG.ZIP", "never restored"}};
  MakeArchive(backup() / "ABCDEFG.EBK", archive);
  struct Case {
    const char* what;
    Files before;
    int answer;
    bool result;
    Files after;
    bool asked;
  };
  const Files restored = {{"ABCDEFG.DBF", "restored table"}, {"ABCDEFGA.DBF", "restored additional"}};
  // `files` is taken by value, so the shared maps stay unchanged. map::insert does not replace an
  // existing key, so on a clash the entry from the first argument wins.
  auto with = [](Files files, const Files& more) {
    files.insert(more.begin(), more.end());
    return files;
  };
  const Case cases[] = {
      {"nothing there", {}, mrOk, true, restored, false},
      {"a file of another name", {{"OTHER01.DBF", "x"}}, mrOk, true, with(restored, {{"OTHER01.DBF", "x"}}), false},
      {"another letter case, Cancel", {{"abcdefg.dbf", "old"}}, mrCancel, false, {{"abcdefg.dbf", "old"}}, true},
      // OK: the whole old batch goes, but for its archives.
      {"another letter case, OK",
       {{"abcdefg.dbf", "old"}, {"ABCDEFG.EEL", "old log"}, {"ABCDEFG.EBK", "an archive"}, {"ABCDEFG.OMN", "a shipment"}},
       mrOk,
       true,
       with(restored, {{"ABCDEFG.EBK", "an archive"}, {"ABCDEFG.OMN", "a shipment"}}),
       true},
      // Every kind of archive and recovery copy beside the batch stays, and a file still being
      // written.
      {"OK beside every kind a restore never deletes",
       with({{"ABCDEFG.DBF", "old"}}, kArchiveKinds),
       mrOk,
       true,
       with(restored, kArchiveKinds),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    for (const auto& [name, bytes] : c.before) Put(data() / name, bytes);
    dialogs_.requests.clear();
    // An answer is planned for every row, even those where no question is expected. In those rows
    // it stays unused and is cleared below, or it would answer a question of the next row.
    dialogs_.Plan(c.answer);
    TBackupOperations ops = Restore(backup() / "ABCDEFG.EBK");
    EXPECT_EQ(ops.RunRestore(), c.result);
    EXPECT_EQ(Snapshot(data()), c.after);
    if (c.asked) {
      ASSERT_EQ(dialogs_.requests.size(), 1u);
      EXPECT_EQ(dialogs_.requests[0].text, "Overwrite ABCDEFG?");
      EXPECT_EQ(dialogs_.requests[0].caption, kConfirmationCaption);
      EXPECT_EQ(ops.OverwriteAnswer, c.answer == mrOk ? 2 : 1);
    } else {
      EXPECT_TRUE(dialogs_.requests.empty());
      dialogs_.planned.clear();
    }
    // After a restore FileName is the full path picked in the open-file dialog, even when the
    // overwrite question was declined; after a backup it is a bare name.
    EXPECT_EQ(ops.FileName, (backup() / "ABCDEFG.EBK").string());
  }
}

// The end of the session (here a close of the program confirmed while the restore ran) that
// closes the overwrite question as Esc would: nothing is replaced, and the stop is said; a
// restore that it stops at its second file leaves no file of the archive behind.
TEST_F(BackupOperationsTest, TheEndOfTheSessionStopsTheRestore) {
  MakeArchive(backup() / "ABCDEFG.EBK", {{"ABCDEFG.DBF", "restored table"}, {"ABCDEFG.CDX", "restored index"},
                                        {"ABCDEFG.FPT", "restored texts"}});
  const Files old = {{"ABCDEFG.DBF", "old table"}, {"ABCDEFG.EER", "old listing"}};
  struct Case {
    const char* what;
    int answer;
    long endAtFile;  // -1: before the question is answered
    std::string howFar;
  };
  for (const Case& c : {Case{"the question closed", mrCancel, -1, "0 of 3 files"},
                        Case{"at the second file", mrOk, 1, "1 of 3 files"}}) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    fs::create_directories(data());
    for (const auto& [name, bytes] : old) Put(data() / name, bytes);
    dialogs_.requests.clear();
    dialogs_.Plan(c.answer);
    // The request is already standing when the overwrite question comes up, and the planned
    // mrCancel plays the question being closed by it.
    if (c.endAtFile < 0) RequestProgramEnd();
    TBackupOperations ops = Restore(backup() / "ABCDEFG.EBK");
    ops.SetFileHook([&](std::size_t done) {
      // The hook gets the number of files already done, so 1 means the start of the second file.
      // That matches the expected "1 of 3 files".
      if (static_cast<long>(done) == c.endAtFile) RequestProgramEnd();
    });
    EXPECT_FALSE(ops.RunRestore());
    // Withdrawn before the checks, because a failing ASSERT leaves the test at once and would
    // otherwise leave the request standing for whatever runs next.
    ClearProgramEndRequest();
    EXPECT_EQ(ops.StoppedAfter(), c.howFar);
    // The overwrite question comes first and the message about the stop second, in both rows.
    ASSERT_EQ(dialogs_.requests.size(), 2u);
    EXPECT_EQ(dialogs_.requests[1].text, "The restore of ABCDEFG.EBK was stopped by the end of the session after " +
                                             c.howFar + "; nothing in " + data().string() + " was replaced.");
    EXPECT_EQ(Snapshot(data()), old);
  }
}

TEST_F(BackupOperationsTest, AFailingRestoreLeavesTheOldBatch) {
  const Files old = {{"ABCDEFG.DBF", "old table"}, {"ABCDEFGA.DBF", "old additional"}};
  for (const auto& [name, bytes] : old) Put(data() / name, bytes);
  // A broken entry found after OK.
  const fs::path broken = backup() / "BROKEN1.EBK";
  MakeArchive(broken, {{"ABCDEFG.DBF", "new table"}, {"ABCDEFGA.DBF", "new additional"}});
  std::string bytes = FileBytes(broken);
  // In the zip format the CRC-32 is at offset 16 of a central directory record and at offset 14 of
  // a local header. The same bit flip in both keeps the two records in agreement, so the damage
  // shows only when the data is unpacked. rfind picks the last entry, so another one unpacks
  // before it.
  const size_t central = bytes.rfind(std::string("PK\x01\x02", 4));
  const size_t local = bytes.rfind(std::string("PK\x03\x04", 4));
  bytes[central + 16] ^= 0x5A;
  bytes[local + 14] ^= 0x5A;
  Put(broken, bytes);
  // A hostile name.
  const fs::path hostile = backup() / "HOSTILE.EBK";
  {
    TestFolder source;
    Put(source / "x", "evil");
    ASSERT_TRUE(WriteZipArchive(hostile, {{"ABCDEFG.DBF", source / "x"}}));
    std::string raw = FileBytes(hostile);
    // The name appears in the local header and again in the central directory, so every occurrence
    // is replaced. Both names are 11 characters long, which keeps the stored lengths and offsets
    // valid.
    for (size_t at = raw.find("ABCDEFG.DBF"); at != std::string::npos; at = raw.find("ABCDEFG.DBF", at + 1)) {
      raw.replace(at, 11, "../EVIL.DBF");
    }
    Put(hostile, raw);
  }
  for (const fs::path& archive : {broken, hostile, backup() / "MISSING.EBK"}) {
    SCOPED_TRACE(archive.filename().string());
    dialogs_.requests.clear();
    dialogs_.planned.clear();
    dialogs_.Plan(mrOk);
    // The three archives fail at different points: the broken one while unpacking, the hostile one
    // at the check of its names, the missing one on opening. The old batch must be untouched in
    // each case.
    TBackupOperations ops = Restore(archive);
    EXPECT_FALSE(ops.RunRestore());
    EXPECT_EQ(Snapshot(data()), old);
    // This is where "../EVIL.DBF" would land if it were joined to the data folder.
    EXPECT_FALSE(fs::exists(folder_ / "EVIL.DBF"));
  }

  // A batch another program holds is not replaced.
  fs::remove(data() / "ABCDEFG.DBF");
  // The old table is removed first so that d4create can make a real one in its place, which is
  // then held exclusively until d4close.
  xbase::Code4 code;
  code.exclusive = 1;
  xbase::Data4* held = xbase::d4create(code, (data() / "ABCDEFG.DBF").string(), {{"NAME", 'C', 10}});
  ASSERT_NE(held, nullptr);
  const Files heldFiles = Snapshot(data());
  MakeArchive(backup() / "ABCDEFG.EBK", {{"ABCDEFG.DBF", "new table"}});
  dialogs_.requests.clear();
  dialogs_.planned.clear();
  TBackupOperations ops = Restore(backup() / "ABCDEFG.EBK");
  EXPECT_FALSE(ops.RunRestore());
  EXPECT_EQ(Snapshot(data()), heldFiles);
  // A single message means that the held table was reported without the overwrite question being
  // asked first.
  ASSERT_EQ(dialogs_.requests.size(), 1u);
  EXPECT_NE(dialogs_.requests[0].text.find("ABCDEFG"), std::string::npos) << dialogs_.requests[0].text;
  xbase::d4close(held);

  // Held shared by another program (a reader such as the coding front end's record viewer).
  xbase::Code4 reader;
  // Opened only after the exclusive handle is closed. Even a shared reader has to block the
  // restore.
  xbase::Data4* shared = xbase::d4open(reader, (data() / "ABCDEFG.DBF").string());
  ASSERT_NE(shared, nullptr);
  dialogs_.requests.clear();
  TBackupOperations again = Restore(backup() / "ABCDEFG.EBK");
  EXPECT_FALSE(again.RunRestore());
  EXPECT_EQ(Snapshot(data()), heldFiles);
  xbase::d4close(shared);
}

TEST_F(BackupOperationsTest, TheRestoreDialogAndItsFilters) {
  TFileCmDlgInfo seen;
  TBackupOperations cancelled = Restore({}, &seen);
  // Cancelling the choice of an archive is not a failure: the restore returns true and FileName
  // stays empty. A caller that needs to know whether anything was restored must look at more than
  // the result.
  EXPECT_TRUE(cancelled.RunRestore());
  EXPECT_TRUE(cancelled.FileName.empty());
  EXPECT_EQ(seen.Title, kRestoreTitle);
  EXPECT_EQ(seen.InitialDir, backup().string());
  // The filter is a chain of description and mask pairs separated by "|"; the last pair joins
  // three recovery masks with ";".
  EXPECT_EQ(seen.Filter,
            "OmniVorel Backup (*.EBK)|*.EBK|OmniVorel Backup (*.OMN)|*.OMN|OmniVorel Backup (*.EFB)|*.EFB|Backup "
            "Recovery (*.EB$),(*.OM$),(*.EF$)|*.EB$;*.OM$;*.EF$");
  EXPECT_EQ(RestoreFilter("*.QBK"),
            "Quil Backup (*.QBK)|*.QBK|Quil Backup (*.ZIP)|*.ZIP|Backup Recovery (*.QB$),(*.ZI$)|*.QB$;*.ZI$");
  EXPECT_EQ(RestoreFilter("*.DBK"),
            "DKVorel Backup (*.DBK)|*.DBK|DKVorel Backup (*.ZIP)|*.ZIP|Backup Recovery (*.DB$),(*.ZI$)|*.DB$;*.ZI$");
  EXPECT_EQ(RestoreFilter("*.XYZ"), "*.XYZ");
  EXPECT_EQ(RecoveryPath("/b/NY09001.OMN"), fs::path("/b/NY09001.OM$"));
  // The match ignores letter case and covers the whole kind: a dot, one character and BK. ".BAK2"
  // does not have that shape.
  EXPECT_TRUE(IsExcludedFromBackup(".dbk"));
  EXPECT_FALSE(IsExcludedFromBackup(".BAK2"));
  EXPECT_EQ(WithKind("NY09001", ".OMN"), "NY09001.OMN");
  EXPECT_EQ(WithKind("ABCDEFG.DBF", ".EBK"), "ABCDEFG.EBK");
}

}  // namespace
}  // namespace plox
