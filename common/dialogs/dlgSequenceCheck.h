// "Sequence Check": asks for the range of certificate numbers (two six-digit edits) and the kind
// of the sequence-check report (STANDARD, SERIES or ACTUAL). The decisions are the rules of
// SeqCheckRules.h; the form mirrors them.
//
// Keys in the edits: Enter, Down and Tab move to the next control, Up to the previous one. An
// edit is checked when it is left (not when the focus goes to Cancel): empty is refused, a
// shorter number is padded with zeros. Six digits typed move the focus on. F1 opens the help.
#pragma once

#include <QDialog>

#include "common/base/SharedDialogs.h"
#include "common/dialogs/SeqCheckRules.h"

class QButtonGroup;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace plox {

class TMaskEdit;

// The two six-digit certificate-number edits of the range dialogs, each beside its label in a
// two-row grid added to `layout`; `beginCaption` is the first label's text.
void AddCertificateRangeFields(QWidget* parent, QBoxLayout* layout, const QString& beginCaption,
                               TMaskEdit*& beginEdit, TMaskEdit*& endEdit);

class TSequenceCheckDlg : public QDialog, public ISequenceCheckDlg {
  Q_OBJECT
 public:
  static constexpr int kWidth = 307;
  static constexpr int kHeight = 249;

  explicit TSequenceCheckDlg(QWidget* owner = nullptr);

  void SetBeginNumber(uint32_t n) override;
  void SetEndNumber(uint32_t n) override;
  uint32_t GetBeginNumber() const override { return rules_.GetBeginNumber(); }
  uint32_t GetEndNumber() const override { return rules_.GetEndNumber(); }
  int GetReportKind() const override { return rules_.reportKind; }
  int ShowModal() override;

  TMaskEdit* BegCertifNumEc() const { return begEdit_; }
  TMaskEdit* EndCertifNumEc() const { return endEdit_; }
  QGroupBox* OptionsRG() const { return options_; }
  QRadioButton* Option(int kind) const { return optionButtons_[kind]; }
  QPushButton* OkBtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  const TSequenceCheckRules& Rules() const { return rules_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void EditChange(SeqCheckControl edit);
  void EditExit(SeqCheckControl edit);
  void OptionsRGClick(int kind);
  void OkBtnClick();
  void CancelBtnClick();
  // The rules' texts and the edits' enabled state into the edits.
  void ShowRules();
  void PutText(TMaskEdit* edit, const std::string& text);
  void FocusOn(SeqCheckControl control);
  TMaskEdit* EditOf(SeqCheckControl control) const;
  SeqCheckControl ControlOf(const QObject* object) const;

  TSequenceCheckRules rules_;
  TMaskEdit* begEdit_ = nullptr;
  TMaskEdit* endEdit_ = nullptr;
  QGroupBox* options_ = nullptr;
  QButtonGroup* optionGroup_ = nullptr;
  QRadioButton* optionButtons_[3] = {};
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  bool settingText_ = false;                            // a text the form puts in moves no focus
  SeqCheckControl returningTo_ = SeqCheckControl::None;  // back to an edit whose check failed
  SeqCheckControl pendingExit_ = SeqCheckControl::None;  // the edit whose check is due
};

}  // namespace plox
