// The "Change Certificate Number Digits" dialog over its rules (clsDigitChange.h): the range
// edits, the six digit boxes with their one-digit value edits, the duplicate rule, Change Digits,
// Cancel (Esc) and All. Enter, Down and Tab in an edit move to the next control and Up to the
// previous one. Centred on the screen; the window decides nothing itself.
#pragma once

#include <QDialog>

#include <array>

#include "entry/tools/clsDigitChange.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace plox {

class TMaskEdit;

class TDigitChange : public QDialog {
  Q_OBJECT
 public:
  explicit TDigitChange(TDigitChangeRules& rules, QWidget* owner = nullptr);

  int ShowModal();

  TMaskEdit* BegCertifNumEc() const { return begEdit_; }
  TMaskEdit* EndCertifNumEc() const { return endEdit_; }
  QCheckBox* DigCB(int i) const { return digitBoxes_[static_cast<size_t>(i)]; }
  TMaskEdit* ValueEdit(int i) const { return valueEdits_[static_cast<size_t>(i)]; }
  QRadioButton* DupRule(int rule) const { return ruleButtons_[static_cast<size_t>(rule)]; }
  QPushButton* ChangeBtn() const { return changeBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }
  QToolButton* AllBtn() const { return allBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The rules' state shown: texts, boxes, the enabled value edits in the window colour and the
  // others in the menu colour, the rule.
  void ShowRules();
  void TakeEntries();
  void FocusOn(DigitFocus focus);

  TDigitChangeRules& rules_;
  TMaskEdit* begEdit_ = nullptr;
  TMaskEdit* endEdit_ = nullptr;
  std::array<QCheckBox*, TDigitChangeRules::kDigits> digitBoxes_{};
  std::array<TMaskEdit*, TDigitChangeRules::kDigits> valueEdits_{};
  std::array<QRadioButton*, 3> ruleButtons_{};
  QPushButton* changeBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
  QToolButton* allBtn_ = nullptr;
  bool showing_ = false;
};

}  // namespace plox
