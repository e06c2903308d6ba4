/*
 * Draws a QC sample from the open batch and saves it as a batch of its own. GetBtnClick checks the
 * four parameters, packs and closes the source, and has the host fill its selection of certificate
 * numbers. SaveSample then copies the source files under a new name, opens the copy and lets
 * ReduceToSelection delete the certificates that were not selected, so deletions touch the copy
 * and not the source. sourcePath_ carries the source between these steps. On success the sample is
 * left as the open batch; after a failure the source is opened again.
 */
#include "entry/batchfiles/QCSampleRules.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "common/base/SharedDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/atomic_file.h"
#include "common/platform/batch_files.h"
#include "common/platform/paths.h"
#include "common/tables/EngineErrorWatch.h"
#include "common/tables/clsVorelFile.h"

namespace plox {

namespace {

// A function-local static is built on first use, so a runner can be set from another file's static
// initialisation without depending on the order.
QCSampleDialogRunner& Runner() {
  static QCSampleDialogRunner runner;
  return runner;
}

// Pads with leading zeros, "42" to "000042". Six is a minimum width: a longer number keeps its
// further digits.
std::string SixDigits(std::string_view text) {
  char out[16];
  std::snprintf(out, sizeof out, "%06ld", static_cast<long>(to_long(text)));
  return out;
}

// The batch's name: the main table's file name without its kind.
std::string StemOf(const fs::path& tablePath) {
  // Cuts at the first dot, so "AD0012.DBF" gives "AD0012", to which the kinds below are appended.
  std::string name = tablePath.filename().string();
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The kinds of a sample database's files after its name: the main table, its index and memo
// file, the header file and the additional-information table with its index and memo file.
constexpr std::string_view kMainKinds[] = {".DBF", ".CDX", ".FPT", ".HDR"};
constexpr std::string_view kAiKinds[] = {"A.DBF", "A.CDX", "A.FPT"};

}  // namespace

void SetQCSampleDialogRunner(QCSampleDialogRunner runner) { Runner() = std::move(runner); }

// With no runner set the dialog counts as cancelled, so callers need no check of their own.
int RunQCSampleDialog(TQCSampleRules& rules) { return Runner() ? Runner()(rules) : mrCancel; }

TQCSampleRules::TQCSampleRules(IQCSampleHost& host, const CertRecord& record) : host_(host), record_(record) {}

std::string& TQCSampleRules::TextOf(QCControl edit) {
  switch (edit) {
    case QCControl::EndEdit: return endText;
    case QCControl::StartEdit: return startText;
    case QCControl::SkipEdit: return skipText;
    default: return begText;
  }
}

QCKeyMove TQCSampleRules::KeyMove(QCKey key) {
  switch (key) {
    case QCKey::Enter:
    case QCKey::Down:
    case QCKey::Tab: return QCKeyMove::Next;
    case QCKey::Up: return QCKeyMove::Previous;
    default: return QCKeyMove::None;
  }
}

// Moves the focus on once a field is full: begin, end, start, skip, then the button. A text of
// another length leaves the focus where it is.
QCControl TQCSampleRules::EditChange(QCControl edit) {
  if (TextOf(edit).size() != static_cast<size_t>(kMaxLength)) return QCControl::None;
  switch (edit) {
    case QCControl::BegEdit: return QCControl::EndEdit;
    case QCControl::EndEdit: return QCControl::StartEdit;
    case QCControl::StartEdit: return QCControl::SkipEdit;
    case QCControl::SkipEdit: return QCControl::GetBtn;
    default: return QCControl::None;
  }
}

// Only the two certificate numbers are padded; start and skip stay as typed. A blank field stays
// blank, so that GetBtnClick can still refuse it as missing instead of seeing 000000.
void TQCSampleRules::EditExit(QCControl edit) {
  if (edit != QCControl::BegEdit && edit != QCControl::EndEdit) return;
  std::string& text = TextOf(edit);
  if (!trim(text).empty() && text.size() != static_cast<size_t>(kMaxLength)) text = SixDigits(text);
}

// Takes the first and last certificates of the table as the range. First and Last load the row
// into the shared record_, so each number must be copied before the next move; the closing First
// puts table and record back on the first row. With no open table the texts stay as they were.
QCControl TQCSampleRules::AllBtnClick() {
  TVorelFile* main = host_.MainFile();
  if (main != nullptr && main->IsOpen()) {
    main->First(record_);
    begText = record_.certNumber.Str();
    main->Last(record_);
    endText = record_.certNumber.Str();
    main->First(record_);
  }
  return QCControl::StartEdit;
}

// Stay keeps the dialog open with focus on the field to correct; focus is not set for the other
// outcomes.
TQCSampleRules::Outcome TQCSampleRules::GetBtnClick(QCControl& focus) {
  // An empty parameter, and a skip interval of 0 (the stride would never move on), are refused.
  const struct {
    QCControl edit;
    const std::string& text;
  } edits[] = {{QCControl::BegEdit, begText},
               {QCControl::EndEdit, endText},
               {QCControl::StartEdit, startText},
               {QCControl::SkipEdit, skipText}};
  for (const auto& e : edits) {
    if (trim(e.text).empty()) {
      ShowMessage(kQCParametersMissing);
      focus = e.edit;
      return Outcome::Stay;
    }
  }
  if (to_long(skipText) <= 0) {
    ShowMessage(kQCParametersMissing);
    focus = QCControl::SkipEdit;
    return Outcome::Stay;
  }
  // Compared as numbers, not as text: "99" to "000100" is a valid range, although "99" sorts after
  // "000100". Equal ends are allowed and give a range of one number.
  if (to_long(endText) < to_long(begText)) {
    ShowMessage(kQCBeginAfterEnd);
    begText.clear();
    endText.clear();
    focus = QCControl::BegEdit;
    return Outcome::Stay;
  }

  UserDialogs().ShowBusy(kQCGeneratingCaption, kQCGeneratingText);
  TVorelFile* main = host_.MainFile();
  // Kept before the batch is closed, because selecting, copying and reopening all need the path
  // afterwards.
  sourcePath_ = main != nullptr ? main->TablePath().string() : std::string();
  if (main != nullptr) {
    // A source batch that could not be packed draws no sample: the command stops here, says
    // why, and the batch is opened again from its files.
    const TEngineErrorWatch engine(main->Code());
    // Cleared so that a value left by an earlier call is not reported as the cause of a failed
    // pack.
    errno = 0;
    if (main->Pack() != 0) {
      const std::string cause = engine.Cause(errno, "the pack failed");
      host_.CloseBatch();
      UserDialogs().HideBusy();
      ShowMessage("The batch table " + sourcePath_ + " could not be packed (" + cause + "): no QC sample was drawn.");
      if (!sourcePath_.empty()) host_.OpenBatch(sourcePath_);
      return Outcome::Cancel;
    }
  }
  const bool found = host_.SelectQCSample(sourcePath_, begText, endText, trim(startText), skipText);
  // Closed whether or not something was found: SaveSample works on the files by path, and the ways
  // that end in Cancel open the batch again.
  host_.CloseBatch();
  UserDialogs().HideBusy();

  if (found) {
    ShowMessage(std::to_string(host_.Selection().size()) + kQCMatched);
    if (SaveSample()) return Outcome::Ok;
  }
  if (!sourcePath_.empty()) host_.OpenBatch(sourcePath_);
  return Outcome::Cancel;
}

// Asks for a name until one is accepted or the user gives up. A refused name starts the loop again
// with a new query; a failure after copying has begun removes the sample's files and returns
// false, and GetBtnClick then reopens the source.
bool TQCSampleRules::SaveSample() {
  while (true) {
    std::unique_ptr<INewFileQuery> query = SharedDialogs().CreateNewFileQuery();
    const bool named = query->ShowModal() == mrOk;
    const std::string name = named ? trim(query->Text()) : std::string();
    query.reset();

    std::string state;
    // The source is opened just to read its state and closed again before its files are copied. If
    // it cannot be opened the state stays empty, and the user is asked to confirm the name's
    // letters.
    if (!sourcePath_.empty() && host_.OpenBatch(sourcePath_)) {
      state = host_.CurrentHeader().alphaState.Str();
      host_.CloseBatch();
    }
    if (name.empty()) {
      ShowMessage(kQCNoFileName);
      host_.Selection().clear();
      return false;
    }
    // The name becomes the name of seven files in the data folder: letters and digits only.
    if (!IsBatchName(name)) {
      ShowMessage(kQCNameLength);
      continue;
    }
    const std::string letters = name.substr(0, 2);
    if (letters != state &&
        MessageDlg("State in original file: " + state + ".\nState in QC filename: " + letters +
                       ".\n\nDo you want to continue?",
                   DlgType::Confirmation, mbYes | mbNo) != mrYes) {
      continue;
    }
    const fs::path folder(host_.DataFolder());
    const std::string base = JoinPath(folder, name).string();
    const std::string table = base + ".DBF";
    // The search ignores case, so a table stored in lower case also blocks the name.
    if (FindFileNoCase(folder, name + ".DBF")) {
      ShowMessage(base + kQCAlreadyExists);
      continue;
    }
    if (MessageDlg("Create new QC sample database " + table + "?", DlgType::Confirmation, mbYes | mbNo) != mrYes) {
      continue;
    }

    if (!CopySourceFiles(name)) return false;
    if (!host_.OpenBatch(table)) {
      RemoveSampleFiles(name);
      return false;
    }
    samplePath_ = table;
    // The sample gets a shipment number of its own.
    host_.CurrentHeader().shipment.Clear();
    if (TVorelFile* main = host_.MainFile()) main->Header().shipment.Clear();
    // The new header has to be completed before certificates are removed. If it is not, the batch
    // is closed first and its files deleted after that.
    if (!host_.EditHeaderInformation()) {
      ShowMessage(kQCHeaderIncomplete);
      host_.CloseBatch();
      RemoveSampleFiles(name);
      samplePath_.clear();
      return false;
    }

    UserDialogs().ShowBusy(kQCWritingCaption, kQCWritingText);
    const bool reduced = ReduceToSelection();
    UserDialogs().HideBusy();
    if (!reduced) {
      // A sample that still holds certificates outside the selection is no sample: its files go,
      // as after a failed copy.
      ShowMessage("The QC sample file " + table + " could not be made (the certificates outside the sample could not "
                  "be removed from it).");
      host_.CloseBatch();
      RemoveSampleFiles(name);
      samplePath_.clear();
      return false;
    }
    host_.LogAction(kQCLogText + base);
    return true;
  }
}

// Copies the main files, and the additional-information files when the source has that table. It
// is all or nothing: the first file missing or not copied removes what was already made under the
// new name.
bool TQCSampleRules::CopySourceFiles(const std::string& name) const {
  const fs::path source(sourcePath_);
  const fs::path sourceFolder = source.parent_path();
  const std::string stem = StemOf(source);
  const fs::path folder(host_.DataFolder());
  std::vector<std::string_view> kinds(std::begin(kMainKinds), std::end(kMainKinds));
  if (FindFileNoCase(sourceFolder, stem + "A.DBF")) kinds.insert(kinds.end(), std::begin(kAiKinds), std::end(kAiKinds));
  for (std::string_view kind : kinds) {
    const fs::path target = JoinPath(folder, name + std::string(kind));
    const std::optional<fs::path> from = FindFileNoCase(sourceFolder, stem + std::string(kind));
    // The text for a missing file is set beforehand because the copy is not tried when from is
    // empty; a failing copy can put its own reason there.
    std::string why = "the file " + (sourceFolder / (stem + std::string(kind))).string() + " is missing";
    if (!from || !CopyFileAtomically(*from, target, &why)) {
      ShowMessage("The QC sample file " + target.string() + " could not be made (" + why + ").");
      RemoveSampleFiles(name);
      return false;
    }
  }
  return true;
}

void TQCSampleRules::RemoveSampleFiles(const std::string& name) const {
  DeleteBatchFiles(fs::path(host_.DataFolder()), name,
                   BatchKinds({".DBF", ".CDX", ".FPT", ".HDR", "A.DBF", "A.CDX", "A.FPT"}));
}

// Deletes the rows whose number is not in the selection, then packs. With 000005 and 000010
// selected from a table of 000005 to 000010, the four numbers between them leave.
bool TQCSampleRules::ReduceToSelection() {
  TVorelFile* main = host_.MainFile();
  if (main == nullptr || !main->IsOpen()) return true;
  const std::set<std::string>& selection = host_.Selection();
  // Numbers are collected first and deleted afterwards, so that no deletion disturbs the walk
  // through the table.
  std::vector<std::string> leaving;
  if (main->Count(kCountLive) > 0) {
    main->SelectTag(1);
    main->First(record_);
    bool read = main->IsOnRow();
    while (read) {
      const std::string cert = record_.certNumber.Str();
      // The match is on the exact text, so the selection must hold the numbers in the form that
      // the record gives.
      if (!selection.count(cert)) leaving.push_back(cert);
      read = main->Next(record_) == 0;
    }
  }
  TVorelFile* ai = host_.AIFile();
  const bool withAi = ai != nullptr && ai->IsOpen();
  bool written = true;
  for (const std::string& cert : leaving) {
    // A failed deletion is remembered but does not stop the loop; SaveSample then discards the
    // whole sample.
    if (main->Delete(cert) != 0) written = false;
    // An additional-information row is there for some certificates only.
    if (withAi && ai->Holds(cert) && ai->Delete(cert) != 0) written = false;
  }
  // The pack writes the tables whole: a deletion that could not be stored fails there too.
  if (main->Pack() != 0) written = false;
  if (withAi && ai->Pack() != 0) written = false;
  return written;
}

}  // namespace plox
