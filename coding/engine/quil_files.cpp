#include "coding/engine/quil_files.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "coding/engine/code_tables.h"
#include "coding/engine/oblonix_stage.h"
#include "coding/engine/quil_stage.h"
#include "coding/engine/text_lines.h"
#include "common/base/Utilfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox::quil {

namespace {

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Deletes `to` when it exists, then moves `from` there; nothing when `from` does not exist.
void MoveReplacing(const fs::path& from, const fs::path& to) {
  if (!Exists(from)) return;
  std::error_code ec;
  fs::remove(to, ec);
  fs::rename(from, to, ec);
}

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
  for (const auto& [name, temp] : kept) MoveReplacing(f.InData(name), f.InData(temp));
  RunQuilStage(f.dataFolder, f.inputName);
  if (e.lastOutcome.WorkedToEnd() && Exists(f.InData(f.oinName))) {
    MergeOinAfterRejectRun();
    MergeQmsAfterRejectRun();
    return QrjFileHasRecords();
  }
  // The rerun did not get through: the batch's files are put back as they were before it.
  for (const auto& [name, temp] : kept) {
    std::error_code ec;
    fs::remove(f.InData(name), ec);
    MoveReplacing(f.InData(temp), f.InData(name));
  }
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

void MergeOinAfterRejectRun() {
  const RunFileSet& f = Engine().files;
  const fs::path merge = f.InData(kTempMerge);
  std::error_code ec;
  fs::remove(merge, ec);
  fs::rename(f.InData(f.oinName), merge, ec);
  LineReader fresh(merge);
  LineReader old(f.InData(kTempOin));
  AtomicFile out(f.InData(f.oinName));
  if (out.Open()) {
    std::string n, o;
    bool haveNew = fresh.Next(n);
    bool haveOld = old.Next(o);
    while (haveOld) {
      if (haveNew && Certificate(n) <= Certificate(o)) {
        out.Write(Fit(n, kOinLength) + "\r\n");
        haveNew = fresh.Next(n);
      } else {
        out.Write(Fit(o, kOinLength) + "\r\n");
        haveOld = old.Next(o);
      }
    }
    for (; haveNew; haveNew = fresh.Next(n)) out.Write(Fit(n, kOinLength) + "\r\n");
    out.Commit();
  }
  fresh.Close();
  old.Close();
  fs::remove(f.InData(kTempOin), ec);
  fs::remove(merge, ec);
}

void MergeQmsAfterRejectRun() {
  const RunFileSet& f = Engine().files;
  const fs::path merge = f.InData(kTempMerge);
  std::error_code ec;
  fs::remove(merge, ec);
  fs::rename(f.InData(f.messageName), merge, ec);
  LineReader fresh(merge);
  LineReader old(f.InData(kTempQms));
  AtomicFile out(f.InData(f.messageName));
  if (out.Open()) {
    auto put = [&](const std::string& line) { out.Write(Fit(line, kQmsLength) + "\r\n"); };
    std::string n, o;
    bool haveNew = fresh.Next(n);
    bool haveOld = old.Next(o);
    while (haveOld) {
      if (!haveNew || Certificate(o) != Certificate(n)) {
        put(o);
        haveOld = old.Next(o);
        continue;
      }
      // The rerun's lines of this certificate stand where its old lines stood.
      const std::string certificate(Certificate(n));
      while (haveNew && Certificate(n) == certificate) {
        put(n);
        haveNew = fresh.Next(n);
      }
      while (haveOld && Certificate(o) == certificate) haveOld = old.Next(o);
    }
    for (; haveNew; haveNew = fresh.Next(n)) put(n);
    out.Commit();
  }
  fresh.Close();
  old.Close();
  fs::remove(f.InData(kTempQms), ec);
  fs::remove(merge, ec);
}

bool MakeBakCopy(const fs::path& path) {
  const fs::path bak = ReplaceKind(path, ".BAK");
  std::error_code ec;
  if (Exists(bak) && !fs::remove(bak, ec)) return ShowEngineError(2, bak.string());
  fs::rename(path, bak, ec);
  if (ec) return ShowEngineError(3, path.string());
  // From here on a failure puts the file back under its own name.
  auto fail = [&](const fs::path& name) {
    std::error_code back;
    fs::rename(bak, path, back);
    return ShowEngineError(5, name.string());
  };
  AtomicFile out(path);
  if (!out.Open()) return fail(path);
  LineReader in(bak);
  if (!in.IsOpen()) return fail(bak);
  std::string line;
  std::string kept;
  while (in.Next(line))
    if (line.size() >= 7 && line[6] >= '0' && line[6] <= '9') kept += line + "\r\n";
  if (std::ferror(in.Stream()) || !out.Write(kept) || !out.Commit()) return fail(path);
  return true;
}

bool SortFileInPlace(const fs::path& path) {
  if (!MakeBakCopy(path)) return false;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return ShowEngineError(7, path.string());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  std::stable_sort(lines.begin(), lines.end(), LessNoCase);
  std::string sorted;
  sorted.reserve(bytes.size() + lines.size());
  for (const std::string& line : lines) sorted += line + "\r\n";
  std::string error;
  if (!WriteFileAtomically(path, sorted, &error)) return ShowEngineError(5, path.string());
  return true;
}

bool RebuildOinFromObx(const fs::path& obxPath) {
  const fs::path oin = ReplaceKind(obxPath, ".OIN");
  std::error_code ec;
  if (Exists(oin)) {
    const fs::path kept = ReplaceKind(obxPath, ".OI$");
    fs::remove(kept, ec);
    fs::rename(oin, kept, ec);
  }
  AtomicFile out(oin);
  if (!out.Open()) return ShowEngineError(5, oin.string());
  LineReader in(ExistingFile(obxPath));
  if (!in.IsOpen()) {
    out.Commit();  // the .OIN has been created, and stays empty
    return ShowEngineError(5, obxPath.string());
  }
  std::string line;
  std::string records;
  while (in.Next(line)) {
    const std::string record = Fit(line, 409);
    records += record.substr(0, 215) + record.substr(316, 91) + "\r\n";
  }
  if (!out.Write(records) || !out.Commit()) return ShowEngineError(5, oin.string());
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
