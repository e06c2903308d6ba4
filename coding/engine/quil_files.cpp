#include "coding/engine/quil_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "coding/engine/code_tables.h"
#include "coding/engine/oblonix_stage.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/text_lines.h"
#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/platform/write_faults.h"

namespace plox::quil {

namespace {

// The buffer of the files written here.
constexpr size_t kFileBuffer = 64 * 1024;

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Moves `from` to `to` (a file of that name is replaced); true, and nothing done, when `from`
// does not exist.
bool MoveReplacing(const fs::path& from, const fs::path& to) {
  if (!Exists(from)) return true;
  std::error_code ec;
  io::Rename(from, to, ec);
  return !ec;
}

// The merges of a rerun (below) without the removal of the earlier files.
bool MergeOin();
bool MergeQms();
void RemoveRerunFile(const char* name);

bool LessNoCase(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(UpperAnsi(a[i]));
    const unsigned char y = static_cast<unsigned char>(UpperAnsi(b[i]));
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

// The certificate number of a record line (6 characters at offset 6, fewer on a short line).
std::string_view Certificate(const std::string& line) {
  return line.size() > 6 ? std::string_view(line).substr(6, 6) : std::string_view();
}

}  // namespace

void SetRunFileNames(const std::string& inputPath, const std::string& tableFolder) {
  RunFileSet& f = Engine().files;
  const size_t slash = inputPath.find_last_of('/');
  f.dataFolder = slash == std::string::npos ? std::string() : inputPath.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
  const size_t dot = file.find_last_of('.');
  f.baseName = dot == std::string::npos ? file : file.substr(0, dot);
  f.tableFolder = tableFolder;
  f.inputName = f.baseName + ".QIN";
  f.messageName = f.baseName + ".QMS";
  f.rejectName = f.baseName + ".QRJ";
  f.oinName = f.baseName + ".OIN";
  f.statsName = f.baseName + ".QST";
  f.vrjName = f.baseName + ".VRJ";
  f.obxName = f.baseName + ".OBX";
  f.ostName = f.baseName + ".OST";
  f.inputPath = f.dataFolder + f.inputName;
  ResetCodeTableCache();
}

const std::string& GetTablePath() { return Engine().files.tableFolder; }
const RunFileSet& RunFiles() { return Engine().files; }
const StageOutcome& LastStageOutcome() { return Engine().lastOutcome; }

void RunQuilInput() {
  Engine().rejectMode = false;
  RunQuilStage(Engine().files.dataFolder, Engine().files.inputName);
}

bool RunQuilRejects() {
  QuilEngine& e = Engine();
  const RunFileSet& f = e.files;
  e.rejectMode = true;
  const std::pair<std::string, const char*> kept[] = {{f.oinName, kTempOin}, {f.rejectName, kTempQrj}, {f.messageName, kTempQms}};
  // The batch's files as they were before the rerun, from their "TEMP$$$" names; a file that was
  // not there goes again. False when one could not be put back (said).
  auto putBack = [&](size_t count) {
    bool back = true;
    for (size_t i = 0; i < count; ++i) {
      const auto& [name, temp] = kept[i];
      std::error_code ec;
      if (Exists(f.InData(temp))) io::Rename(f.InData(temp), f.InData(name), ec);
      else io::Remove(f.InData(name), ec);
      if (ec) back = ShowEngineError(3, f.InData(temp).string());
    }
    return back;
  };
  // Each earlier "TEMP$$$" file is replaced; a file that is not there leaves none, so that no
  // file of an earlier rerun is read as this one's.
  for (size_t i = 0; i < std::size(kept); ++i) {
    const auto& [name, temp] = kept[i];
    std::error_code ec;
    const bool moved = Exists(f.InData(name)) ? MoveReplacing(f.InData(name), f.InData(temp))
                                              : (io::Remove(f.InData(temp), ec), !ec);
    if (!moved) {
      ShowEngineError(3, f.InData(name).string());
      putBack(i);
      e.lastOutcome = {StageEnd::kNotStarted, StopCause::kWriteFailure};
      return false;
    }
  }
  RunQuilStage(f.dataFolder, f.inputName);
  if (e.lastOutcome.WorkedToEnd() && Exists(f.InData(f.oinName))) {
    // The earlier files go only once both merges stand: until then either can be put back.
    if (MergeOin() && MergeQms()) {
      RemoveRerunFile(kTempOin);
      RemoveRerunFile(kTempQms);
      return QrjFileHasRecords();
    }
    // A merge that could not be written: the rerun counts as stopped by a failed write.
    ShowEngineMessage(kOutOfDiskMessage);
    e.lastOutcome = {StageEnd::kStopped, StopCause::kWriteFailure};
  }
  // The rerun did not get through: the batch's files are put back as they were before it.
  putBack(std::size(kept));
  return false;
}

int RunOblonix(bool trace) {
  const OblonixStage& stage = InstalledOblonixStage();
  const fs::path input = Engine().files.InData(Engine().files.oinName);
  return stage ? stage(input, trace) : RunOblonixStage(input, trace);
}

bool QrjFileHasRecords() {
  std::error_code ec;
  const fs::path qrj = ExistingFile(Engine().files.InData(Engine().files.rejectName));
  const auto size = fs::file_size(qrj, ec);
  return !ec && size != 0;
}

namespace {

// Writes the merge of a rerun's output file (read where the rerun left it) with the earlier file
// kept under `earlier`, through a temporary file renamed over the output. False when the merge
// could not be written: the output is then the rerun's own. The earlier file stays either way.
bool MergeRerunFile(const fs::path& output, const fs::path& earlier,
                    const std::function<bool(LineReader&, LineReader&, AtomicFile&)>& merge) {
  AtomicFile out(output);
  if (!out.OpenBuffered(kFileBuffer)) return false;
  LineReader fresh(output);
  LineReader old(earlier);
  // A file that is not there reads as empty, as a file that could not be read to its end does not.
  auto readWhole = [](LineReader& in) { return !in.IsOpen() || std::ferror(in.Stream()) == 0; };
  const bool written = merge(fresh, old, out) && readWhole(fresh) && readWhole(old);
  fresh.Close();
  old.Close();
  return written && out.Commit();
}

// What is left of a rerun's files once its merges stand; a file that cannot be removed stays
// beside the batch under its "TEMP$$$" name, which the next rerun replaces.
void RemoveRerunFile(const char* name) {
  std::error_code ec;
  fs::remove(Engine().files.InData(name), ec);
}

bool MergeOin() {
  const RunFileSet& f = Engine().files;
  return MergeRerunFile(f.InData(f.oinName), f.InData(kTempOin), [](LineReader& fresh, LineReader& old, AtomicFile& out) {
    auto put = [&](const std::string& line) { return out.Write(Fit(line, kOinLength) + "\r\n"); };
    std::string n, o;
    bool haveNew = fresh.Next(n);
    bool haveOld = old.Next(o);
    while (haveOld) {
      if (haveNew && Certificate(n) <= Certificate(o)) {
        if (!put(n)) return false;
        haveNew = fresh.Next(n);
      } else {
        if (!put(o)) return false;
        haveOld = old.Next(o);
      }
    }
    for (; haveNew; haveNew = fresh.Next(n))
      if (!put(n)) return false;
    return true;
  });
}

bool MergeQms() {
  const RunFileSet& f = Engine().files;
  return MergeRerunFile(f.InData(f.messageName), f.InData(kTempQms), [](LineReader& fresh, LineReader& old, AtomicFile& out) {
    auto put = [&](const std::string& line) { return out.Write(Fit(line, kQmsLength) + "\r\n"); };
    std::string n, o;
    bool haveNew = fresh.Next(n);
    bool haveOld = old.Next(o);
    while (haveOld) {
      if (!haveNew || Certificate(o) != Certificate(n)) {
        if (!put(o)) return false;
        haveOld = old.Next(o);
        continue;
      }
      // The rerun's lines of this certificate stand where its old lines stood.
      const std::string certificate(Certificate(n));
      while (haveNew && Certificate(n) == certificate) {
        if (!put(n)) return false;
        haveNew = fresh.Next(n);
      }
      while (haveOld && Certificate(o) == certificate) haveOld = old.Next(o);
    }
    for (; haveNew; haveNew = fresh.Next(n))
      if (!put(n)) return false;
    return true;
  });
}

}  // namespace

bool MergeOinAfterRejectRun() {
  if (!MergeOin()) return false;
  RemoveRerunFile(kTempOin);
  return true;
}

bool MergeQmsAfterRejectRun() {
  if (!MergeQms()) return false;
  RemoveRerunFile(kTempQms);
  return true;
}

bool MakeBakCopy(const fs::path& path) {
  const fs::path bak = ReplaceKind(path, ".BAK");
  std::error_code ec;
  if (Exists(bak) && !io::Remove(bak, ec)) return ShowEngineError(2, bak.string());
  io::Rename(path, bak, ec);
  if (ec) return ShowEngineError(3, path.string());
  // From here on a failure puts the file back under its own name.
  auto fail = [&](const fs::path& name) {
    std::error_code back;
    io::Rename(bak, path, back);
    return ShowEngineError(5, name.string());
  };
  AtomicFile out(path);
  if (!out.OpenBuffered(kFileBuffer)) return fail(path);
  LineReader in(bak);
  if (!in.IsOpen()) return fail(bak);
  std::string line;
  bool written = true;
  while (written && in.Next(line)) {
    if (line.size() >= 7 && line[6] >= '0' && line[6] <= '9') {
      line += "\r\n";
      written = out.Write(line);
    }
  }
  if (!written || std::ferror(in.Stream()) || !out.Commit()) return fail(path);
  return true;
}

namespace {

// The sort of a file's lines: up to kSortRunBytes of lines are sorted in memory; a larger file is
// sorted in runs of that size, each kept in a file of its own beside the file, which are then
// merged (kMergeWays at a time; SetSortLimits changes both), so that the memory stays the same whatever the file's size.
// Equal lines keep their order, in a run and across runs.
constexpr size_t kSortRunBytes = 8u << 20;
constexpr size_t kMergeWays = 64;
size_t sortRunBytes = kSortRunBytes;
size_t mergeWays = kMergeWays;

// A run of sorted lines, one "\n" after each, in a file of the folder that has no name: it is
// unlinked as soon as it is created, so that nothing of it is left whatever happens.
class SortRun {
 public:
  explicit SortRun(std::FILE* file) : file_(file) {}
  ~SortRun() {
    if (file_ != nullptr) std::fclose(file_);
    ::free(buffer_);
  }
  SortRun(const SortRun&) = delete;
  SortRun& operator=(const SortRun&) = delete;

  // An empty run beside the file `sorted`; null when it cannot be created.
  static std::unique_ptr<SortRun> Create(const fs::path& sorted) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
      const fs::path name = sorted.parent_path() / (sorted.filename().string() + "." + std::to_string(::getpid()) + ".run" +
                                                    std::to_string(counter++) + ".tmp$");
      const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) {
        if (errno == EEXIST) continue;
        return nullptr;
      }
      ::unlink(name.c_str());
      std::FILE* file = ::fdopen(fd, "w+b");
      if (file == nullptr) {
        ::close(fd);
        return nullptr;
      }
      return std::make_unique<SortRun>(file);
    }
    return nullptr;
  }

  bool Put(const std::string& line) {
    return io::Fwrite(line.data(), 1, line.size(), file_) == line.size() && io::Fwrite("\n", 1, 1, file_) == 1;
  }
  // Done writing: the run is read from its start.
  bool Rewind() { return io::Fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0; }
  bool Next(std::string& line) {
    const ssize_t n = ::getline(&buffer_, &capacity_, file_);
    if (n <= 0) return false;
    line.assign(buffer_, static_cast<size_t>(n) - (buffer_[n - 1] == '\n' ? 1 : 0));
    return true;
  }
  bool Failed() { return std::ferror(file_) != 0; }

 private:
  std::FILE* file_;
  char* buffer_ = nullptr;
  size_t capacity_ = 0;
};

// Merges the runs in order into `put`; false when a run could not be read or `put` failed.
bool MergeRuns(std::vector<std::unique_ptr<SortRun>>& runs, const std::function<bool(const std::string&)>& put) {
  struct Head {
    std::string line;
    size_t run;
  };
  // The head that comes later: the greater line, or of equal lines the one of the later run.
  auto later = [](const Head& a, const Head& b) {
    if (LessNoCase(a.line, b.line)) return false;
    if (LessNoCase(b.line, a.line)) return true;
    return a.run > b.run;
  };
  std::vector<Head> heap;
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i]->Rewind()) return false;
    Head h{std::string(), i};
    if (runs[i]->Next(h.line)) heap.push_back(std::move(h));
  }
  std::make_heap(heap.begin(), heap.end(), later);
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), later);
    Head& h = heap.back();
    if (!put(h.line)) return false;
    if (runs[h.run]->Next(h.line)) {
      std::push_heap(heap.begin(), heap.end(), later);
    } else {
      heap.pop_back();
    }
  }
  for (const auto& run : runs)
    if (run->Failed()) return false;
  return true;
}

// Whether the copy and the sort would give the file back byte for byte: every line a record line
// (a digit at offset 6) ended by CR LF, none before the line above it. Such a file is left as it
// is, its times and its .BAK namesake with it.
bool AlreadySorted(const fs::path& path) {
  LineReader in(path);
  if (!in.IsOpen()) return false;
  std::string line, previous;
  size_t raw = 0;
  bool first = true;
  while (in.Next(line, &raw)) {
    if (in.LastLineEnd() != LineReader::LineEnd::kLf || raw != line.size() + 2) return false;
    if (line.size() < 7 || line[6] < '0' || line[6] > '9') return false;
    if (!first && LessNoCase(line, previous)) return false;
    previous.swap(line);
    first = false;
  }
  return std::ferror(in.Stream()) == 0;
}

}  // namespace

void SetSortLimits(size_t runBytes, size_t ways) {
  sortRunBytes = runBytes == 0 ? kSortRunBytes : runBytes;
  mergeWays = ways < 2 ? kMergeWays : ways;
}

bool SortFileInPlace(const fs::path& path) {
  if (AlreadySorted(path)) return true;
  if (!MakeBakCopy(path)) return false;
  LineReader in(path);
  if (!in.IsOpen()) return ShowEngineError(7, path.string());
  std::vector<std::string> lines;
  size_t held = 0;
  std::vector<std::unique_ptr<SortRun>> runs;
  // The lines held so far, sorted, as a new run.
  auto spill = [&] {
    std::stable_sort(lines.begin(), lines.end(), LessNoCase);
    auto run = SortRun::Create(path);
    if (!run) return false;
    for (const std::string& line : lines)
      if (!run->Put(line)) return false;
    runs.push_back(std::move(run));
    lines.clear();
    held = 0;
    return true;
  };
  std::string line;
  while (in.Next(line)) {
    held += line.size() + sizeof line;
    lines.push_back(std::move(line));
    if (held >= sortRunBytes && !spill()) return ShowEngineError(5, path.string());
  }
  if (std::ferror(in.Stream())) return ShowEngineError(7, path.string());
  in.Close();
  if (!runs.empty() && !lines.empty() && !spill()) return ShowEngineError(5, path.string());
  // More runs than are merged at once: groups of them merged into longer runs, in order.
  while (runs.size() > mergeWays) {
    std::vector<std::unique_ptr<SortRun>> longer;
    for (size_t first = 0; first < runs.size(); first += mergeWays) {
      std::vector<std::unique_ptr<SortRun>> group;
      for (size_t i = first; i < std::min(runs.size(), first + mergeWays); ++i) group.push_back(std::move(runs[i]));
      auto merged = SortRun::Create(path);
      if (!merged || !MergeRuns(group, [&](const std::string& l) { return merged->Put(l); }))
        return ShowEngineError(5, path.string());
      longer.push_back(std::move(merged));
    }
    runs = std::move(longer);
  }
  AtomicFile out(path);
  if (!out.OpenBuffered(kFileBuffer)) return ShowEngineError(5, path.string());
  std::string record;
  auto put = [&](const std::string& l) {
    record.assign(l);
    record += "\r\n";
    return out.Write(record);
  };
  bool written = true;
  if (runs.empty()) {
    std::stable_sort(lines.begin(), lines.end(), LessNoCase);
    for (size_t i = 0; written && i < lines.size(); ++i) written = put(lines[i]);
  } else {
    written = MergeRuns(runs, put);
  }
  if (!written || !out.Commit()) return ShowEngineError(5, path.string());
  return true;
}

bool RebuildOinFromObx(const fs::path& obxPath) {
  const fs::path oin = ReplaceKind(obxPath, ".OIN");
  std::error_code ec;
  if (Exists(oin)) {
    const fs::path kept = ReplaceKind(obxPath, ".OI$");
    io::Remove(kept, ec);
    io::Rename(oin, kept, ec);
  }
  AtomicFile out(oin);
  if (!out.OpenBuffered(kFileBuffer)) return ShowEngineError(5, oin.string());
  LineReader in(ExistingFile(obxPath));
  if (!in.IsOpen()) {
    static_cast<void>(out.Commit());  // the .OIN has been created, and stays empty; the box follows either way
    return ShowEngineError(5, obxPath.string());
  }
  std::string line;
  std::string record;
  bool written = true;
  while (written && in.Next(line)) {
    const std::string obx = Fit(line, 409);
    record.assign(obx, 0, 215);
    record.append(obx, 316, 91);
    record += "\r\n";
    written = out.Write(record);
  }
  if (!written || !out.Commit()) return ShowEngineError(5, oin.string());
  return true;
}

bool ShowEngineError(int code, const std::string& text) {
  const char* prefix = "";
  switch (code) {
    case 2: prefix = "Unable to delete "; break;
    case 3: prefix = "Unable to rename file - "; break;
    case 5: prefix = "Unable to create temp file "; break;
    case 7: prefix = "Unable to open file - "; break;
    default: break;
  }
  ShowMessage(prefix + text);
  return false;
}

void ShowEngineMessage(const std::string& text) { ShowMessage(text); }

}  // namespace plox::quil
