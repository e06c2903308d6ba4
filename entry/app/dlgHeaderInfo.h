// "Header Information": the modal dialog in which the operator enters or corrects the header of
// the open batch — shipment, lot, section, data year, state code and coder status. Each field is
// checked when it is left (clsHeaderChecks.h); the state code is an alpha code of the state
// table and "?" opens the state picker. OK writes the header record of the batch's record file,
// has its .HDR file rewritten, and updates the program's current header copy.
//
// Keys: Enter and Down move to the next field, Up to the previous one, Delete closes the field
// up; F1 opens the help. OK stays disabled until every field holds a value.
#pragma once

#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "common/base/clsHeaderInfo.h"
#include "common/tables/clsStateList.h"
#include "entry/app/HeaderDialog.h"
#include "entry/app/clsHeaderChecks.h"

class QLabel;
class QPushButton;

namespace plox {

class TMaskEdit;
class TStateListHolder;

class THeaderInfoDlg : public QDialog {
  Q_OBJECT
 public:
  enum class Mode { Edit, Browse };
  static constexpr int kHelpContext = 118;

  // `target` is where OK writes (the main record file's header record and its .HDR rewrite);
  // `currentHeader` the program's current header copy; `tablePath` the folder of States03.txt.
  THeaderInfoDlg(QWidget* owner, HeaderTarget target, HeaderRecord& currentHeader, const std::string& tablePath);
  THeaderInfoDlg(QWidget* owner, HeaderTarget target, HeaderRecord& currentHeader, THeaderInfo& info,
                 const std::string& tablePath);
  ~THeaderInfoDlg() override;

  void SetMode(Mode mode);
  // Fills the fields from the current header copy and runs the dialog: mrOk after the header was
  // written, else mrCancel.
  int ShowModal();

  // The present year the data-year check uses (the system date's unless set).
  void SetPresentYear(int year);

  TMaskEdit* Field(HeaderField field) const { return fields_[static_cast<size_t>(field)]; }
  QPushButton* OkBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  bool HasStateTable() const { return haveStates_; }
  THeaderInfo* HeaderInfo() const { return info_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void PaintFocusColour();
  void FieldExit(HeaderField field);
  void FieldChange(HeaderField field);
  void StateCodeEcChange();
  void RunStatePicker();
  void OkBtnClick();
  void PutText(HeaderField field, const std::string& text);
  void ReturnTo(HeaderField field);
  void EnableOk(bool on);
  bool FieldsComplete() const;
  HeaderValues Values() const;
  std::string RestoreValue(HeaderField field) const;
  int FieldIndex(const QObject* object) const;

  HeaderTarget target_;
  HeaderRecord& current_;
  THeaderInfo* info_ = nullptr;
  TStateList states_;
  bool haveStates_ = false;
  std::unique_ptr<TStateListHolder> picker_;
  std::unique_ptr<THeaderChecks> checks_;
  std::array<TMaskEdit*, kHeaderFieldCount> fields_{};
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool browse_ = false;
  bool skipStateChange_ = false;
  int returningTo_ = -1;  // a field whose check failed: the focus is on its way back
};

// Makes RunHeaderInfoDialog show THeaderInfoDlg over `mainWindow`.
void InstallHeaderInfoDialog(QWidget* mainWindow);

}  // namespace plox
