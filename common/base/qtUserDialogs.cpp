#include "common/base/qtUserDialogs.h"

#include "common/base/qtDialogOwner.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace plox {

namespace {
QMessageBox::StandardButton ToStandard(DlgButton button) {
  switch (button) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
    case mbAll: return QMessageBox::YesToAll;
    case mbNoToAll: return QMessageBox::NoToAll;
    case mbYesToAll: return QMessageBox::YesToAll;
  }
  return QMessageBox::NoButton;
}

QMessageBox::Icon IconOf(DlgType type) {
  switch (type) {
    case DlgType::Warning: return QMessageBox::Warning;
    case DlgType::Error: return QMessageBox::Critical;
    case DlgType::Information: return QMessageBox::Information;
    case DlgType::Confirmation: return QMessageBox::Question;
    case DlgType::Custom: return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

QString CaptionOf(const DialogRequest& request) {
  if (!request.caption.empty()) return FromLatin(request.caption);
  switch (request.type) {
    case DlgType::Warning: return QStringLiteral("Warning");
    case DlgType::Error: return QStringLiteral("Error");
    case DlgType::Information: return QStringLiteral("Information");
    case DlgType::Confirmation: return QStringLiteral("Confirm");
    case DlgType::Custom: return QApplication::applicationName();
  }
  return {};
}
}  // namespace

QString FromLatin(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

std::string ToLatin(const QString& text) {
  QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

QtUserDialogs::QtUserDialogs(QWidget* parent) : parent_(parent) {}

QtUserDialogs::~QtUserDialogs() { HideBusy(); }

int QtUserDialogs::Ask(const DialogRequest& request) {
  // The box belongs to the window that waits for it (a stay-on-top form, the busy message of the
  // command that asks, the progress form in front of everything else), so that it stands in
  // front of that window. It lives on its own: should that window go while the box is open, the
  // box goes with it.
  QWidget* owner = BoxOwner(busy_ && busy_->isVisible() ? busy_.data() : parent_.data());
  QPointer<QMessageBox> box =
      new QMessageBox(IconOf(request.type), CaptionOf(request), FromLatin(request.text), QMessageBox::NoButton, owner);
  QAbstractButton* escape = nullptr;
  for (DlgButton b : ButtonsInOrder(request.buttons)) {
    QPushButton* button = box->addButton(ToStandard(b));
    button->setProperty("ploxResult", ResultOfButton(b));
    if (ResultOfButton(b) == request.defaultResult) box->setDefaultButton(button);
    if (ResultOfButton(b) == request.escapeResult) escape = button;
  }
  if (escape != nullptr) box->setEscapeButton(escape);
  box->exec();
  if (box.isNull()) return request.escapeResult;
  QAbstractButton* clicked = box->clickedButton();
  const int result = clicked == nullptr ? request.escapeResult : clicked->property("ploxResult").toInt();
  delete box.data();
  return result;
}

void QtUserDialogs::ShowBusy(const std::string& caption, const std::string& text) {
  HideBusy();
  // Centred over the window the program waits in.
  QWidget* over = DialogOwner(parent_.data());
  if (busyFactory_) {
    QWidget* form = busyFactory_(over, caption, text);
    if (form != nullptr) {
      form->setAttribute(Qt::WA_DeleteOnClose);
      form->show();
      QApplication::processEvents();
      busy_ = form;
      return;
    }
  }
  auto* dialog = new QDialog(over);
  dialog->setObjectName(QStringLiteral("BusyForm"));
  dialog->setWindowTitle(FromLatin(caption));
  auto* layout = new QVBoxLayout(dialog);
  auto* label = new QLabel(FromLatin(text), dialog);
  label->setObjectName(QStringLiteral("MessageTxt"));
  QFont font = label->font();
  font.setBold(true);
  font.setPointSize(font.pointSize() + 4);
  label->setFont(font);
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->show();
  QApplication::processEvents();
  busy_ = dialog;
}

void QtUserDialogs::SetBusyText(const std::string& text) {
  if (!busy_) return;
  if (auto* label = busy_->findChild<QLabel*>(QStringLiteral("MessageTxt"))) {
    label->setText(FromLatin(text));
    label->repaint();
  }
}

void QtUserDialogs::HideBusy() {
  if (busy_) {
    busy_->close();
    busy_ = nullptr;
  }
}

}  // namespace plox
