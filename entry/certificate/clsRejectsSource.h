// The two small questions of the main window's reject and illegibles commands: which reject file
// of the later stages to use (and the file itself, through the open-file dialog), and whether
// the illegible words are to be listed or edited. The rules are here; the windows only show the
// buttons and call them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "common/base/SharedDialogs.h"

namespace plox {

inline constexpr const char* kRejectsSourcePrintCaption = "Select source for the rejects print file";
inline constexpr const char* kRejectsSourceDatabaseCaption = "Select source for the rejects database";
inline constexpr const char* kSelectRejectsFileTitle = "Select Rejects File";
inline constexpr const char* kNoRejectsFileMessage = "No rejects file selected. Action aborted.";
inline constexpr const char* kRejectsSourceCancel = "&Cancel";

struct RejectsSourceRow {
  const char* label;
  const char* button;
  const char* filter;
  int modalResult;
};

// The converter's reject file, the coding front end's reject file and its input file.
const std::array<RejectsSourceRow, 3>& RejectsSourceRows();

class TRejectsSource {
 public:
  TRejectsSource(IUtilities& utilities, std::string dataPath) : utilities_(utilities), dataPath_(std::move(dataPath)) {}
  // A row's button: the open-file dialog in the data folder listing the row's kind of file;
  // "No rejects file selected. Action aborted." when none was chosen. Answers the button's modal
  // result, which closes the window.
  int ButtonClick(size_t row);
  // The chosen file, or empty.
  const std::string& FileName() const { return dialog_.FileName; }
  std::string Caption = kRejectsSourcePrintCaption;

 private:
  IUtilities& utilities_;
  std::string dataPath_;
  TFileCmDlgInfo dialog_;
};

class IRejectsSourceView {
 public:
  virtual ~IRejectsSourceView() = default;
  // Shows the window modally; its buttons call ButtonClick.
  virtual void Run(TRejectsSource& source) = 0;
};

// The protocol of Print Rejected Certificates (`forDatabase` false) and Generate Reject Database:
// the chosen file's name, or empty.
std::string RunRejectsSource(IRejectsSourceView& view, IUtilities& utilities, const std::string& dataPath,
                             bool forDatabase);

inline constexpr const char* kIllegibleCaption = "Checking/Editing Illegibles";
inline constexpr const char* kIllegibleQuestion = "Check Illegibles, or Edit them?";
inline constexpr const char* kIllegibleCheck = "&Check";
inline constexpr const char* kIllegibleEdit = "&Edit";
inline constexpr int kIllegibleChoiceCheck = 0;
inline constexpr int kIllegibleChoiceEdit = 1;

class IIllegibleView {
 public:
  virtual ~IIllegibleView() = default;
  // Shows the question modally: the choice (0 Check, 1 Edit), nothing when cancelled.
  virtual std::optional<int> Run() = 0;
};

// The Illegibles command's question: Check (0), Edit (1), or nothing to end the command.
inline std::optional<int> RunIllegibleChoice(IIllegibleView& view) { return view.Run(); }

}  // namespace plox
