/*
 * Asks what to do with one word: keep it, retype it or take a suggestion. Run fills the widgets,
 * blocks in exec() and returns answer_, which the handlers fill in through Finish. The event
 * filter carries most of the behaviour: it moves the focus by arrow keys, acts on Enter per
 * widget, shifts the default button and notes in answer_.retyped that the retype box was entered.
 * The object can be run again, since Run resets the answer, the list and the texts each time.
 */
#include "entry/certificate/frmSpellClass.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include "common/base/clsHelp.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/certificate/clsEditBrowseCert.h"

namespace plox {

TfrmSpellClass::TfrmSpellClass(QWidget* parent)
    : QDialog(parent),
      accept_(new QPushButton(QString::fromLatin1(kSpellAcceptCaption), this)),
      notFound_(new QLineEdit(this)),
      suggest_(new QListWidget(this)),
      change_(new QPushButton(QString::fromLatin1(kSpellChangeCaption), this)) {
  setObjectName(QStringLiteral("frmSpellClass"));
  // No caption buttons: the dialog ends through its own choices.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  accept_->setObjectName(QStringLiteral("AcceptBtn"));
  notFound_->setObjectName(QStringLiteral("NotFoundEdit"));
  suggest_->setObjectName(QStringLiteral("SuggestLst"));
  change_->setObjectName(QStringLiteral("ChangeBtn"));
  notFound_->setToolTip(QString::fromLatin1(kSpellRetypeHint));

  auto* grid = new QGridLayout(this);
  grid->addWidget(accept_, 0, 0);
  grid->addWidget(new QLabel(QString::fromLatin1(kSpellOrLabel), this), 1, 0, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QString::fromLatin1(kSpellRetypeLabel), this), 2, 0);
  grid->addWidget(notFound_, 3, 0);
  grid->addWidget(new QLabel(QString::fromLatin1(kSpellOrLabel), this), 4, 0, Qt::AlignHCenter);
  grid->addWidget(new QLabel(QString::fromLatin1(kSpellChooseLabel), this), 5, 0);
  grid->addWidget(suggest_, 6, 0);
  // The default "Change" serves Enter in the list; it is not shown.
  change_->setVisible(false);

  for (QWidget* w : {static_cast<QWidget*>(accept_), static_cast<QWidget*>(notFound_), static_cast<QWidget*>(suggest_)}) {
    w->installEventFilter(this);
  }
  connect(accept_, &QPushButton::clicked, this, [this] {
    // Accepting withdraws an earlier visit to the retype box. Taking a suggestion or pressing Esc
    // leaves the flag as it stands.
    answer_.retyped = false;
    Finish(FromLatin(currentWord_));
  });
  connect(change_, &QPushButton::clicked, this, [this] { TakeSuggestion(); });
  connect(suggest_, &QListWidget::itemDoubleClicked, this, [this] { TakeSuggestion(); });
  connect(notFound_, &QLineEdit::textEdited, this, [this](const QString& text) {
    // setText puts the caret at the end, so typing in the middle of the word would jump without
    // this save and restore. setText does not emit textEdited, so the handler does not call
    // itself.
    const int caret = notFound_->cursorPosition();
    notFound_->setText(text.toUpper());
    notFound_->setCursorPosition(caret);
  });
  resize(360, 300);
}

SpellDialogAnswer TfrmSpellClass::Run(const std::string& currentWord, const std::vector<std::string>& suggestions,
                                      TEditBrowseCert* callingForm) {
  currentWord_ = currentWord;
  callingForm_ = callingForm;
  // The answer starts as the unchanged word, so a run that ends without Finish still returns a
  // usable value.
  answer_ = {currentWord, false};
  suggest_->clear();
  for (const std::string& s : suggestions) suggest_->addItem(FromLatin(s));
  change_->setEnabled(suggest_->count() > 0);
  notFound_->setText(FromLatin(currentWord));
  setWindowTitle(FromLatin(SpellDialogCaption(currentWord)));
  const TDialogOwner owner(this);
  Place(callingForm);
  accept_->setDefault(true);
  accept_->setFocus();
  exec();
  return answer_;
}

// Without a calling form the primary screen's rectangle takes the place of the form's frame, and
// without a screen an 800 by 600 one does. A non-zero screenWidth_ replaces the real width in the
// calculation only.
void TfrmSpellClass::Place(TEditBrowseCert* callingForm) {
  Rect over{0, 0, 0, 0};
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect geometry = screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
  if (callingForm != nullptr) {
    over = callingForm->Frame();
  } else {
    over = {geometry.x(), geometry.y(), geometry.width(), geometry.height()};
  }
  const int screenWidth = screenWidth_ != 0 ? screenWidth_ : geometry.width();
  // Toward the lower right of the form's frame as it stands now, by the dialog's own frame, and
  // wholly on the screen's free area.
  PlaceByFrame(this, [over, screenWidth](const QSize& frame, const QRect&) {
    const Rect placed = SpellDialogPlacement(over, frame.width(), frame.height(), screenWidth);
    return QPoint(placed.left, placed.top);
  });
}

// Stores the word and ends exec() with accept(), so Run returns right after it. The flag in
// answer_ must be settled before this call.
void TfrmSpellClass::Finish(const QString& word) {
  answer_.chosenWord = ToLatin(word);
  accept();
}

// Serves the hidden button, the double click and Enter in the list. With no suggestions it returns
// and the dialog stays open.
void TfrmSpellClass::TakeSuggestion() {
  if (suggest_->count() == 0) return;
  QListWidgetItem* item = suggest_->currentItem();
  // A row can be current without being selected, and after the list loses the focus there is no
  // current row at all. In both cases the first suggestion is taken.
  if (item == nullptr || !item->isSelected()) item = suggest_->item(0);
  Finish(item->text().trimmed());
}

// Focus events are observed and still passed on, so the widgets react as usual. Handled keys
// return true, which keeps the widget and QDialog from acting on the same press a second time.
bool TfrmSpellClass::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    // The window's own activation gives the focus back where it was; it is no entering.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (watched == notFound_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
      // Entering the box is enough to set the flag, even if nothing is typed. Coming down from
      // Accept with the arrow key passes through here too.
      answer_.retyped = true;
      accept_->setDefault(false);
      change_->setDefault(false);
    } else if (watched == suggest_) {
      accept_->setDefault(false);
      if (suggest_->count() > 0) {
        change_->setEnabled(true);
        change_->setDefault(true);
      }
    } else if (watched == accept_) {
      change_->setDefault(false);
      accept_->setDefault(true);
    }
  } else if (event->type() == QEvent::FocusOut && watched == suggest_) {
    // Leaving the list forgets the chosen row, so the next visit starts at the top with nothing
    // selected. Disabling the button also blocks Enter in the list until FocusIn enables it again.
    suggest_->scrollToTop();
    suggest_->clearSelection();
    suggest_->setCurrentItem(nullptr);
    change_->setEnabled(false);
    change_->setDefault(false);
  } else if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (watched == notFound_) {
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The flag was set when the box got the focus, so only the word is handed over here.
        Finish(notFound_->text().toUpper());
        return true;
      }
      if (key == Qt::Key_Up) {
        accept_->setFocus();
        return true;
      }
      if (key == Qt::Key_Down) {
        suggest_->setFocus();
        return true;
      }
    } else if (watched == accept_) {
      // Accept is the topmost stop, so Up is swallowed; a Qt button would otherwise use the arrow
      // to move the focus.
      if (key == Qt::Key_Up) return true;
      if (key == Qt::Key_Down) {
        notFound_->setFocus();
        return true;
      }
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept_->click();
        return true;
      }
    } else if (watched == suggest_ && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
      if (change_->isEnabled()) TakeSuggestion();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Runs inside exec(), after Run has prepared the widgets, so focus moves made before the window
// appears do not count as retyping.
void TfrmSpellClass::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Opening clears the retype flag and puts the focus on Accept.
  accept_->setDefault(true);
  accept_->setFocus(Qt::OtherFocusReason);
  answer_.retyped = false;
}

// Receives the keys that the focused widget left unhandled. Esc ends through Finish instead of
// QDialog's reject, so it gives the same word as Accept.
void TfrmSpellClass::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // The word stays; the retype flag is left as it is.
    Finish(FromLatin(currentWord_));
    return;
  }
  if (event->key() == Qt::Key_F1) {
    // The calling form's host shows the help when there is a form; otherwise the dialog opens it
    // itself.
    if (callingForm_ != nullptr) {
      callingForm_->Host().ShowHelp(kHelpContents);
    } else {
      OpenDialogHelp(kHelpContents);
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace plox
