// The state picker "Select the State": the state names of States03.txt in a list, and the five
// column lists of the state table that other code reads to translate between the alpha, the
// older numeric and the FIPS state codes (entry i of every list belongs to line i of the file,
// and the list's row i is the same state). Enter or a double click chooses the selected state,
// Esc cancels; the caller reads the selected index after the modal run.
//
// One picker at a time is shared through frmStateList(); a user that needs it while none exists
// creates one with TStateListHolder, which frees it again only when it made it.
#pragma once

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "common/tables/clsStateList.h"

class QListWidget;
class QPushButton;

namespace plox {

class TfrmStateList : public QDialog {
  Q_OBJECT
 public:
  // Reads the state table from `tableFolder` (the TablePath setting as typed; blank: the
  // program's folder). A missing file is reported and leaves the lists empty.
  explicit TfrmStateList(const std::string& tableFolder, QWidget* owner = nullptr);

  const TStateList& States() const { return states_; }
  const std::vector<std::string>& Lines() const { return states_.Lines(); }
  const std::vector<std::string>& StateNames() const { return states_.StateNames(); }
  const std::vector<std::string>& AlphaCodes() const { return states_.AlphaCodes(); }
  const std::vector<std::string>& OldCodes() const { return states_.OldCodes(); }
  const std::vector<std::string>& FipsCodes() const { return states_.FipsCodes(); }

  QListWidget* StateListBox() const { return stateListBox_; }
  // The list's selected row; -1 when none.
  int SelectedIndex() const;
  // Runs the picker modally: mrOk when a state was chosen, else mrCancel. Meanwhile it belongs to
  // `opener`, the window that opens it (null: the front window or the main window), in front of
  // which it opens; its place stays centred over the main window.
  int ShowModal(QWidget* opener = nullptr);
  // The alpha code of the selected row; empty when none.
  std::string SelectedAlphaCode() const;

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void SelectFirstLine();

  TStateList states_;
  QListWidget* stateListBox_ = nullptr;
  QPushButton* selectBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

// The program's shared picker, or null.
TfrmStateList* frmStateList();
void SetFrmStateList(TfrmStateList* picker);

// Makes sure the shared picker exists for the holder's lifetime: creates it (no owner) when none
// exists and frees it at the end only when it created it.
class TStateListHolder {
 public:
  explicit TStateListHolder(const std::string& tableFolder);
  ~TStateListHolder();
  TStateListHolder(const TStateListHolder&) = delete;
  TStateListHolder& operator=(const TStateListHolder&) = delete;
  TfrmStateList& Picker() const { return *frmStateList(); }
  bool Created() const { return created_ != nullptr; }

 private:
  std::unique_ptr<TfrmStateList> created_;
};

}  // namespace plox
