// The spelling checker's dialog: accept the word, retype it (Enter checks the new word), or
// choose a suggestion. It answers the word to use and whether the coder entered the retype box.
#pragma once

#include <QDialog>
#include <QPoint>

#include "entry/certificate/clsSpellChk.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace plox {

class TfrmSpellClass : public QDialog, public ISpellDialog {
  Q_OBJECT
 public:
  explicit TfrmSpellClass(QWidget* parent = nullptr);

  // ISpellDialog
  SpellDialogAnswer Run(const std::string& currentWord, const std::vector<std::string>& suggestions,
                        TEditBrowseCert* callingForm) override;

  QPushButton* AcceptBtn() const { return accept_; }
  QLineEdit* NotFoundEdit() const { return notFound_; }
  QListWidget* SuggestLst() const { return suggest_; }
  QPushButton* ChangeBtn() const { return change_; }
  // The screen width the placement uses (the screen's own when 0).
  void SetScreenWidthForPlacement(int width) { screenWidth_ = width; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Finish(const QString& word);
  void TakeSuggestion();
  void Place(TEditBrowseCert* callingForm);

  QPushButton* accept_;
  QLineEdit* notFound_;
  QListWidget* suggest_;
  QPushButton* change_;
  TEditBrowseCert* callingForm_ = nullptr;
  std::string currentWord_;
  SpellDialogAnswer answer_;
  int screenWidth_ = 0;
};

}  // namespace plox
