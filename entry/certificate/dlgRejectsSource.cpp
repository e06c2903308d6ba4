/*
 * Builds two modal questions that are made once and can be run again. The reject-source window
 * borrows a TRejectsSource for the length of one Run: a row button calls its ButtonClick and
 * closes the window with the number that call returns. That Run returns nothing itself, so the
 * outcome rests with the source object. The illegibles window notes the pressed button in choice_
 * before it accepts, and its Run turns that into the result.
 */
#include "entry/certificate/dlgRejectsSource.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"

namespace plox {

TfrmRejectsSource::TfrmRejectsSource(QWidget* parent)
    : QDialog(parent), cancel_(new QPushButton(QString::fromLatin1(kRejectsSourceCancel), this)) {
  setObjectName(QStringLiteral("frmRejectsSource"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  auto* grid = new QGridLayout(this);
  for (size_t row = 0; row < buttons_.size(); ++row) {
    const RejectsSourceRow& r = RejectsSourceRows()[row];
    const int line = static_cast<int>(row);
    grid->addWidget(new QLabel(QString::fromLatin1(r.label), this), line, 0);
    buttons_[row] = new QPushButton(QString::fromLatin1(r.button), this);
    buttons_[row]->setAutoDefault(false);
    ClickOnEnter(buttons_[row]);
    grid->addWidget(buttons_[row], line, 1);
    connect(buttons_[row], &QPushButton::clicked, this, [this, row] {
      // source_ is set only while Run is in progress; outside it a click does nothing.
      if (source_ != nullptr) done(source_->ButtonClick(row));
    });
  }
  cancel_->setAutoDefault(false);
  ClickOnEnter(cancel_);
  // Grid row 3 lies just under the button rows, 0 to 2.
  grid->addWidget(cancel_, 3, 1);
  connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void TfrmRejectsSource::Run(TRejectsSource& source) {
  source_ = &source;
  setWindowTitle(FromLatin(source.Caption));
  adjustSize();
  CenterOnScreen(this);
  exec();
  source_ = nullptr;
}

TfrmIllegible::TfrmIllegible(QWidget* parent)
    : QDialog(parent),
      check_(new QPushButton(QString::fromLatin1(kIllegibleCheck), this)),
      edit_(new QPushButton(QString::fromLatin1(kIllegibleEdit), this)) {
  setObjectName(QStringLiteral("frmIllegible"));
  setWindowTitle(QString::fromLatin1(kIllegibleCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromLatin1(kIllegibleQuestion), this));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(check_);
  buttons->addWidget(edit_);
  layout->addLayout(buttons);
  check_->setDefault(true);
  connect(check_, &QPushButton::clicked, this, [this] {
    choice_ = kIllegibleChoiceCheck;
    accept();
  });
  connect(edit_, &QPushButton::clicked, this, [this] {
    choice_ = kIllegibleChoiceEdit;
    accept();
  });
}

std::optional<int> TfrmIllegible::Run() {
  choice_ = kIllegibleChoiceCheck;
  adjustSize();
  CenterOverMainWindow(this);
  check_->setFocus();
  // Closing without a button rejects the dialog while choice_ still holds Check, so the dialog's
  // result is tested first.
  if (exec() != QDialog::Accepted) return std::nullopt;
  return choice_;
}

}  // namespace plox
