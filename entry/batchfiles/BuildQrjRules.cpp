/*
 * Turns a state code and a set of certificate numbers, entered through a dialog, into a rejects
 * file. FormCreate has to run first, because the look-ups on typing in and leaving the state edit
 * search the list it loads. The event methods read and rewrite the public texts and answer where
 * the focus goes, so the caller puts its edits' contents there before a call and shows them again
 * after it. Numbers gather in certificates_ until BuildBtnClick has checked the input, obtained a
 * free name and passed the path to WriteList.
 */
#include "entry/batchfiles/BuildQrjRules.h"

#include <cstdio>

#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

// A static inside a function is built on first use, so a runner may be set even while other files'
// globals are still being initialised. It starts empty, which RunBuildQrjDialog answers with
// mrCancel.
BuildQrjDialogRunner& Runner() {
  static BuildQrjDialogRunner runner;
  return runner;
}

// substr throws when pos lies beyond the end, so a line too short for a column gives an empty text
// instead: "AB01" has no name at column index 6.
std::string Columns(const std::string& line, size_t pos, size_t n) {
  return pos < line.size() ? line.substr(pos, n) : std::string();
}

// A name the new-file-name dialog gives: one to seven letters or digits.
bool IsListName(std::string_view name) {
  // The empty name also stands for a cancelled name dialog, so BuildBtnClick needs no separate
  // test for Cancel.
  if (name.empty() || name.size() > 7) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

void SetBuildQrjDialogRunner(BuildQrjDialogRunner runner) { Runner() = std::move(runner); }

int RunBuildQrjDialog(TBuildQrjRules& rules) { return Runner() ? Runner()(rules) : mrCancel; }

// ---- the state list ----------------------------------------------------------------------------

bool QrjStateList::Load(const std::string& tableFolder) {
  *this = QrjStateList();
  const fs::path folder = trim(tableFolder).empty() ? ProgramFolder() : fs::path(tableFolder);
  // The order is the preference: States.txt is tried when States03.txt is missing or cannot be
  // read.
  for (const auto& [name, from] : {std::pair{"States03.txt", Source::States03}, std::pair{"States.txt", Source::States}}) {
    const std::optional<fs::path> file = FindFileNoCase(folder, name);
    std::string text;
    if (file && ReadWholeFile(*file, text)) {
      LoadText(text, from);
      return true;
    }
  }
  // The lists were reset on entry, so source is still None here, and CloseWhenPainted relies on
  // that.
  return false;
}

void QrjStateList::LoadText(std::string_view text, Source from) {
  *this = QrjStateList();
  source = from;
  for (const std::string& line : split_lines(text)) {
    // Each line adds one entry to all four lists, a blank line too; skipping a push in one of them
    // would shift the names against the codes.
    alphaCodes.push_back(Columns(line, 0, 2));
    if (from == Source::States03) {
      oldCodes.push_back(Columns(line, 2, 2));
      fipsCodes.push_back(Columns(line, 4, 2));
      names.push_back(Columns(line, 6, std::string::npos));
    } else {
      oldCodes.push_back(Columns(line, 2, 2));
      fipsCodes.emplace_back();
      names.push_back(Columns(line, 4, std::string::npos));
    }
  }
}

std::optional<size_t> QrjStateList::Find(std::string_view code) const {
  // A blank line in the file leaves an empty alpha code, which an empty search would otherwise
  // match.
  if (code.empty()) return std::nullopt;
  for (size_t i = 0; i < alphaCodes.size(); ++i) {
    if (EqualsNoCase(alphaCodes[i], code)) return i;
  }
  return std::nullopt;
}

// ---- the dialog ----------------------------------------------------------------------------------

TBuildQrjRules::TBuildQrjRules(std::string dataFolder, std::string tableFolder)
    : dataFolder_(std::move(dataFolder)), tableFolder_(std::move(tableFolder)) {}

bool TBuildQrjRules::FormCreate() {
  if (states_.Load(tableFolder_)) return true;
  ShowMessage(kQrjStatesNotFound);
  return false;
}

bool TBuildQrjRules::IsNumeric(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  return true;
}

std::string TBuildQrjRules::CountText() const { return std::to_string(certificates_.size()) + kQrjCountSuffix; }

QrjControl TBuildQrjRules::PickState() {
  stateLabel.clear();
  // Without a picker set, the answer is the same as a cancelled one: the edit is emptied and keeps
  // the focus.
  const std::optional<PickedState> picked = picker_ ? picker_() : std::nullopt;
  if (!picked) {
    stateText.clear();
    return QrjControl::StateEdit;
  }
  stateText = picked->code;
  stateLabel = picked->name;
  return QrjControl::CertificateEdit;
}

QrjControl TBuildQrjRules::StateEditChange(size_t caret) {
  const size_t first = stateText.find_first_not_of(' ');
  // Tested before the caret and the length, since a lone "?" leaves the caret at 1 and is shorter
  // than a code.
  if (first != std::string::npos && stateText[first] == '?') return PickState();
  const std::string code = trim(stateText);
  // Two characters with the caret at 1 mean that the second was typed in front of the first, so
  // the user is still editing.
  if (caret == 1 || code.size() != static_cast<size_t>(kStateLength)) return QrjControl::None;
  if (const std::optional<size_t> row = states_.Find(code)) {
    stateLabel = states_.names[*row];
    return QrjControl::CertificateEdit;
  }
  MessageDlg(code + kQrjNotValidState, DlgType::Information, mbOK);
  return PickState();
}

QrjControl TBuildQrjRules::StateEditExit() {
  const std::string trimmed = trim(stateText);
  // IsNumeric also accepts blanks alone, hence the test for a non-empty text before it.
  if (!trimmed.empty() && IsNumeric(stateText)) {
    char text[16];
    std::snprintf(text, sizeof text, "%02ld", static_cast<long>(to_long(stateText)));
    stateText = text;
  }
  const std::string code = trim(stateText);
  if (code.empty()) {
    stateLabel.clear();
    return QrjControl::None;
  }
  // An incomplete code brings the focus back without a message, and text and label stay as they
  // are.
  if (code.size() != static_cast<size_t>(kStateLength)) return QrjControl::StateEdit;
  const std::optional<size_t> row = states_.Find(code);
  if (!row) {
    MessageDlg(code + kQrjNotValidState, DlgType::Information, mbOK);
    stateLabel.clear();
    stateText.clear();
    return QrjControl::StateEdit;
  }
  stateLabel = states_.names[*row];
  return QrjControl::None;
}

QrjControl TBuildQrjRules::CertificateEnter() {
  std::string digits;
  for (char c : certificateText) {
    if (c != ' ') digits += c;
  }
  if (digits.size() > static_cast<size_t>(kCertificateLength)) digits.resize(kCertificateLength);
  // Pads on the left: "1 2" has become "12" and now becomes "000012". An empty entry is not
  // padded.
  if (!digits.empty()) digits.insert(0, kCertificateLength - digits.size(), '0');
  certificateText = digits == "000000" ? std::string() : digits;
  if (!certificateText.empty() && certificates_.count(certificateText)) {
    ShowMessage(kQrjAlreadyInList);
  } else if (!certificateText.empty()) {
    // The numbers have equal length, so the set's text order is also their numeric order, and the
    // file comes out ascending.
    certificates_.insert(certificateText);
  }
  certificateText.clear();
  return QrjControl::CertificateEdit;
}

void TBuildQrjRules::RemoveCertificate(const std::string& certificate) { certificates_.erase(certificate); }

bool TBuildQrjRules::BuildBtnClick(QrjControl& focus) {
  if (trim(stateText).empty()) {
    stateLabel.clear();
    ShowMessage(kQrjNoState);
    focus = QrjControl::StateEdit;
    return false;
  }
  if (certificates_.empty()) {
    ShowMessage(kQrjNoCertificate);
    focus = QrjControl::CertificateEdit;
    return false;
  }
  // A name in use or a No asks for another name; a missing name, a failed write or a written file
  // ends the loop.
  while (true) {
    std::unique_ptr<INewFileQuery> query = SharedDialogs().CreateNewFileQuery();
    query->SetCaption(kQrjNameCaption);
    const bool named = query->ShowModal() == mrOk;
    const std::string name = named ? trim(query->Text()) : std::string();
    query.reset();
    // The name becomes a file of the data folder: letters and digits only.
    if (!IsListName(name)) {
      ShowMessage(kQrjNoFileName);
      focus = QrjControl::None;
      return false;
    }
    const fs::path folder(dataFolder_);
    const fs::path path = JoinPath(folder, name + ".QRJ");
    // The search ignores letter case, so an existing taken.qrj also blocks the name TAKEN.
    if (FindFileNoCase(folder, name + ".QRJ")) {
      ShowMessage(path.string() + kQrjAlreadyExists);
      continue;
    }
    if (MessageDlg("Create " + path.string() + "?", DlgType::Confirmation, mbYes | mbNo) != mrYes) continue;
    if (!WriteList(path)) {
      focus = QrjControl::None;
      return false;
    }
    written_ = path;
    return true;
  }
}

bool TBuildQrjRules::WriteList(const fs::path& path) const {
  std::string bytes;
  // State ZA with number 20 gives "ZA 000020" and CR LF, 11 bytes.
  for (const std::string& certificate : certificates_) bytes += stateText + " " + certificate + "\r\n";
  std::string why;
  if (WriteFileAtomically(path, bytes, &why)) return true;
  ShowMessage("The file " + path.string() + " could not be written (" + why + ").");
  return false;
}

}  // namespace plox
