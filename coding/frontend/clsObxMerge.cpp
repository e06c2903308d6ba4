#include "coding/frontend/clsObxMerge.h"

#include <algorithm>
#include <new>
#include <optional>

#include "coding/engine/text_lines.h"
#include "coding/frontend/QuilFileNames.h"
#include "coding/frontend/QuilRecordLines.h"
#include "coding/frontend/clsQuil.h"
#include "common/base/MessagePump.h"
#include "common/base/ProgressDialog.h"
#include "common/base/Utilfuns.h"
#include "common/dialogs/clsVorelMergeFiles.h"
#include "common/platform/atomic_file.h"

namespace plox::quil {

namespace {

constexpr size_t kKeyLength = 12;  // year, state and certificate number
constexpr size_t kCertificateAt = 6;
constexpr size_t kCertificateLength = 6;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(Upper(a[i]));
    const unsigned char y = static_cast<unsigned char>(Upper(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string_view KeyOf(std::string_view line) { return line.substr(0, std::min(line.size(), kKeyLength)); }

// The line's record into the list: the first entry of its key goes, and a line that equals an
// entry still there is not added again. Entries of one key stand together (the key begins them),
// and an equal entry has the line's key, so both searches stay inside the key's run; the place
// after it is the new entry's place unless the run goes on.
void Replace(TMergedList& list, std::string line) {
  const std::string key(KeyOf(line));
  auto sameKey = [&](TMergedList::const_iterator i) {
    return i != list.end() && CompareNoCase(KeyOf(*i), key) == 0;
  };
  auto it = list.lower_bound(std::string_view(key));
  if (sameKey(it)) it = list.erase(it);
  for (auto i = it; sameKey(i); ++i) {
    if (CompareNoCase(*i, line) == 0) return;
  }
  list.insert(it, std::move(line));
}

// The certificate number of a record as the merge reads it: blanks before it, a sign, digits.
bool CertificateIsNumber(std::string_view certificate) {
  size_t i = certificate.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (certificate[i] == '+' || certificate[i] == '-') ++i;
  if (i >= certificate.size()) return false;
  for (; i < certificate.size(); ++i) {
    if (certificate[i] < '0' || certificate[i] > '9') return false;
  }
  return true;
}

std::string CertificateOf(const std::string& line) {
  return line.size() > kCertificateAt ? line.substr(kCertificateAt, kCertificateLength) : std::string();
}

}  // namespace

bool TCaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return CompareNoCase(a, b) < 0;
}

TMergedList MergeRecords(const std::vector<std::vector<std::string>>& files) {
  TMergedList list;
  if (files.empty()) return list;
  for (const std::string& line : files.front()) list.insert(line);
  for (size_t f = 1; f < files.size(); ++f) {
    for (const std::string& line : files[f]) Replace(list, line);
  }
  return list;
}

TObxMerge::TObxMerge(TQuil& controller) : controller_(controller) {}

void TObxMerge::Run() {
  counters_ = Counters{};
  merged_.clear();
  target_.clear();
  // No current file on any way out.
  struct NoCurrentFile {
    TQuil& quil;
    ~NoCurrentFile() { quil.SetCurrentFileName({}); }
  } noCurrentFile{controller_};

  // 1. The new name, asked by the file base class itself.
  if (!controller_.TVorelBase::FileNew()) return;
  // 2. The target.
  const std::string name = UpperAscii(fs::path(controller_.CurrentFileName()).filename().string());
  target_ = JoinPath(fs::path(controller_.DataPath()), ReplaceKind(fs::path(name), ".OBX").string());
  if (ExistsNoCase(target_)) {
    ShowMessage(kMergeTargetExists);
    return;
  }
  controller_.SetCurrentFileName(target_.string());
  // 3. The files.
  std::unique_ptr<TVorelMergeFilesDlg> picker = CreateMergeFilesDlg();
  picker->FillSourceList(JoinPath(fs::path(controller_.DataPath()), "*.OBX"));
  std::vector<std::string> chosen;
  if (picker->ShowModal() == mrOk) picker->GetChosenFiles(chosen);
  if (chosen.empty()) {
    ShowMessage(kMergeCancelled);
    return;
  }
  // 4 and 5. The states, then the years.
  if (controller_.StatesDiffer(chosen) && AskConfirmation(kMergeStatesQuestion) != mrYes) return;
  if (controller_.DataYearsDiffer(chosen) && AskConfirmation(kMergeYearsQuestion) != mrYes) return;
  // The header look-ups set the current file of the fields only; the target is still the one.
  controller_.SetCurrentFileName(target_.string());
  if (!Merge(chosen)) return;
  // 10. The merged file is checked at once.
  controller_.SequenceCheck();
}

bool TObxMerge::StopAsked(TProgressDialog& progress) {
  if (!counters_.progressShown) return false;
  IProgressView* view = ProgressDlg();
  if (view == nullptr || !view->Cancelled()) return false;
  if (AskYesNo(kMergeStopQuestion)) {
    progress.setPosition(0);
    counters_.stopped = true;
    return true;
  }
  // The request is withdrawn; the gauge stays where it was.
  progress.setPosition(0);
  if (counters_.lastPosition > 0) progress.setPosition(counters_.lastPosition);
  return false;
}

bool TObxMerge::AddLine(const std::string& line, TProgressDialog& progress) {
  ++counters_.recordCounter;
  if (StopAsked(progress)) return false;
  counters_.bytesDone += line.size();
  const double percent = counters_.totalSize == 0 ? 0.0
                                                  : static_cast<double>(counters_.bytesDone) /
                                                        static_cast<double>(counters_.totalSize) * 100.0;
  const std::string certificate = CertificateOf(line);
  if (!CertificateIsNumber(certificate)) {
    ShowMessage("'" + certificate + "' is not a valid integer value");
    return false;
  }
  try {
    Replace(merged_, std::string(line));
  } catch (const std::bad_alloc&) {
    ShowMessage(kMergeAddFailed);
    return false;
  }
  if (counters_.progressShown) {
    progress.setProgressText(FormatText("CERT# %.6s    Record # %.5ld of about %.5ld", certificate.c_str(),
                                        counters_.recordCounter, counters_.estimatedTotal));
    const int position = static_cast<int>(percent);
    if (position > counters_.lastPosition) {
      counters_.lastPosition = position;
      progress.setPosition(position);
    }
  }
  ProcessMessages();
  return true;
}

bool TObxMerge::Merge(const std::vector<std::string>& chosen) {
  const fs::path data(controller_.DataPath());
  std::vector<fs::path> paths;
  for (const std::string& name : chosen) {
    const std::optional<fs::path> path = SafeJoin(data, name);
    paths.push_back(path ? ExistingOr(*path) : fs::path());
  }
  // 6. The sizes and the counters.
  for (const fs::path& path : paths) counters_.totalSize += path.empty() ? 0 : SizeOf(path);
  const std::uintmax_t baseSize = paths.front().empty() ? 0 : SizeOf(paths.front());
  counters_.recordCounter = static_cast<long>(baseSize / kObxRecordBytes);
  counters_.estimatedTotal = static_cast<long>(counters_.totalSize / kObxRecordBytes);
  counters_.bytesDone = baseSize;
  TProgressDialog progress;
  if (counters_.totalSize > kMergeProgressThreshold) {
    progress.SetProgressTitle(kMergeProgressTitle);
    progress.SetProgressTextVisible(true);
    counters_.progressShown = progress.Execute();
  }
  auto cannotOpen = [](const fs::path& path) {
    ShowMessage("Cannot open file \"" + path.string() + "\".");
    return false;
  };
  // 7. The base file, sorted.
  {
    LineReader reader;
    if (paths.front().empty() || !reader.Open(paths.front())) return cannotOpen(paths.front());
    std::string line;
    try {
      while (NextRecord(reader, line)) merged_.insert(std::move(line));
    } catch (const std::bad_alloc&) {
      ShowMessage(kMergeAddFailed);
      return false;
    }
  }
  // 8. The further files, one at a time.
  for (size_t f = 1; f < paths.size(); ++f) {
    if (StopAsked(progress)) return false;
    LineReader reader;
    if (paths[f].empty() || !reader.Open(paths[f])) return cannotOpen(paths[f]);
    std::string line;
    while (NextRecord(reader, line)) {
      if (!AddLine(line, progress)) return false;
    }
  }
  // 9 and 10. The result, written once.
  AtomicFile out(target_);
  bool written = out.Open();
  std::string buffer;
  for (auto it = merged_.begin(); written && it != merged_.end(); ++it) {
    buffer.append(*it);
    buffer.append("\r\n");
    if (buffer.size() >= (1u << 20)) {
      written = out.Write(buffer);
      buffer.clear();
    }
  }
  written = written && out.Write(buffer) && out.Commit();
  if (!written) {
    ShowMessage("File " + target_.string() + ", could not be written.");
    return false;
  }
  counters_.written = true;
  return true;
}

}  // namespace plox::quil
