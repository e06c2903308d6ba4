// "File Name": asks for the seven-character name of a new batch in a masked edit that takes up
// to seven letters or digits in upper case. The dialog only offers the edit; each caller judges
// the name. Once the seventh character is typed the focus moves to OK, so Enter confirms at once.
#pragma once

#include <QDialog>

#include "common/base/SharedDialogs.h"

class QLabel;
class QPushButton;

namespace plox {

class TMaskEdit;

class TNewFileQuery : public QDialog, public INewFileQuery {
  Q_OBJECT
 public:
  static constexpr const char* kEditMask = "aaaaaaa;0; ";
  static constexpr int kMaxLength = 7;

  explicit TNewFileQuery(QWidget* owner = nullptr);

  int ShowModal() override;
  std::string Text() const override;
  int MaxLength() const override;
  void SetText(const std::string& text) override;
  void SetCaption(const std::string& caption) override;

  TMaskEdit* NewFileName() const { return newFileName_; }
  QPushButton* OKbtn() const { return okBtn_; }
  QPushButton* CancelBtn() const { return cancelBtn_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void NewFileNameChange();

  TMaskEdit* newFileName_ = nullptr;
  QPushButton* okBtn_ = nullptr;
  QPushButton* cancelBtn_ = nullptr;
};

}  // namespace plox
