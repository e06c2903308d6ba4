// The rules of the dialog "Build .QRJ File", without a toolkit: the state list it reads, the
// state edit's look-ups while typing and on leaving it, the certificate list with its count, and
// Build, which writes the list as a rejects file (NAME.QRJ in the data folder, one line per
// certificate: the state code, a blank and the six-digit number, CR LF, in ascending order). The
// form (dlgBuildQRJ) holds one of these and shows its answers; messages go through the
// user-dialog seam, the file's name through the shared new-file-name dialog, and the state
// picker through a function the form sets.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plox {

inline constexpr const char* kBuildQrjCaption = "Build .QRJ File";
inline constexpr int kBuildQrjHelp = 167;
inline constexpr const char* kQrjStatesNotFound = "States03.txt file not found.";
inline constexpr const char* kQrjNotValidState = " is not a valid state code. Enter alpha code only!";
inline constexpr const char* kQrjAlreadyInList = "Certificate number already exists in the list";
inline constexpr const char* kQrjNoState = "Cannot build an .QRJ file without a State code.";
inline constexpr const char* kQrjNoCertificate = "Cannot build an .QRJ file without at least one certificate.";
inline constexpr const char* kQrjNameCaption = "QRJ File Name";
inline constexpr const char* kQrjNoFileName = "No file name specified. QRJ file not created.";
inline constexpr const char* kQrjAlreadyExists = " already exists. Please choose another name";
inline constexpr const char* kQrjCountSuffix = " Certificates";
// The hints of the controls, shown in the first status panel while a control has the focus.
inline constexpr const char* kQrjStateHint = "Enter \"?\" for picklist";
inline constexpr const char* kQrjCertificateHint = "Press the \"Enter\" key to add to List";
inline constexpr const char* kQrjListHint = "Dbl-click (or \"Enter\") to remove from list";
inline constexpr const char* kQrjBuildHint = "Create the .QRJ file now";
inline constexpr const char* kQrjCancelHint = "Exit from this form";
// The colour of the edit or list that has the focus (0x00BBGGRR: red 122, green 198, blue 214).
inline constexpr int kQrjFocusColor = 14075514;

// The state list of the dialog: States03.txt (columns 1-2 the alpha code, 3-4 and 5-6 the
// numeric codes, 7 to the end the name) or, without it, States.txt (1-2 the alpha code, 3-4 the
// numeric code, 5 to the end the name). The lists are index-aligned, one entry per line.
struct QrjStateList {
  enum class Source { None, States03, States };
  Source source = Source::None;
  std::vector<std::string> alphaCodes, names, oldCodes, fipsCodes;

  // Reads the state list from the table folder (blank: the program's folder), either file found
  // in any letter case. False when neither can be read.
  bool Load(const std::string& tableFolder);
  // Fills the lists from the text of one of the two files (CR LF or LF line ends).
  void LoadText(std::string_view text, Source from);
  // The first row whose alpha code equals `code` without regard to letter case; an empty code is
  // never found.
  std::optional<size_t> Find(std::string_view code) const;
};

enum class QrjControl { None, StateEdit, CertificateEdit, CertListBox, BuildBtn, CancelBtn };

class TBuildQrjRules {
 public:
  static constexpr const char* kCertificateMask = "999999;0; ";
  static constexpr int kStateLength = 2;
  static constexpr int kCertificateLength = 6;

  // The state picker as the form runs it: the alpha code and the name of the row chosen, nothing
  // when it was cancelled.
  struct PickedState {
    std::string code;
    std::string name;
  };
  using StatePicker = std::function<std::optional<PickedState>()>;

  TBuildQrjRules(std::string dataFolder, std::string tableFolder);

  // Loads the state list; without one, "States03.txt file not found." (the form then closes as
  // soon as it is painted). Answers whether a list was loaded.
  bool FormCreate();
  bool CloseWhenPainted() const { return states_.source == QrjStateList::Source::None; }
  const QrjStateList& States() const { return states_; }
  const std::string& TableFolder() const { return tableFolder_; }
  void SetStatePicker(StatePicker picker) { picker_ = std::move(picker); }

  // Only digits and blanks (an empty text included).
  static bool IsNumeric(std::string_view text);

  // ---- the form's state ----
  std::string stateText;
  std::string stateLabel;
  std::string certificateText;
  const std::set<std::string>& Certificates() const { return certificates_; }
  // "N Certificates".
  std::string CountText() const;

  // ---- events; each answers where the focus goes (None: it stays) ----
  // The state edit's text changed; `caret` is where the caret stands after the change.
  QrjControl StateEditChange(size_t caret);
  // Leaving the state edit.
  QrjControl StateEditExit();
  // Enter in the certificate edit: the number added to the list.
  QrjControl CertificateEnter();
  // A double click or Enter in the list: the certificate removed.
  void RemoveCertificate(const std::string& certificate);
  // Build. True: the file was written and the dialog closes with OK; false: it stays open, the
  // focus going to `focus` where a control is named.
  bool BuildBtnClick(QrjControl& focus);
  // The file written by the last Build.
  const std::filesystem::path& Written() const { return written_; }

 private:
  // The picker's choice into the state edit and its label; the focus then goes on, or stays in
  // the emptied edit after a cancel.
  QrjControl PickState();
  bool WriteList(const std::filesystem::path& path) const;

  std::string dataFolder_;
  std::string tableFolder_;
  QrjStateList states_;
  StatePicker picker_;
  std::set<std::string> certificates_;
  std::filesystem::path written_;
};

// How the program shows the dialog over a set of rules: mrOk when a file was written, else
// mrCancel. Without a form (batch mode, tests of the logic) the dialog answers Cancel at once.
using BuildQrjDialogRunner = std::function<int(TBuildQrjRules&)>;
void SetBuildQrjDialogRunner(BuildQrjDialogRunner runner);
int RunBuildQrjDialog(TBuildQrjRules& rules);

}  // namespace plox
