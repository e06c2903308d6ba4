// The certificate form's window: the fields of the form's table on their screen lines in the
// main panel, the labels that carry data, the status bar of five panels. Every edit shows the
// engine of its control in the form's model. An event filter gives every key to the form's key
// entry point before an edit sees it (no shortcut takes one first), and the edits never act on
// keys themselves; a click is a focus request and then the form's click handling. The focus
// follows the model. Nothing is decided here: the window shows the form's state.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "common/dialogs/qtFormKey.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/CertFormFields.h"
#include "entry/certificate/clsEditBrowseCert.h"

class QKeyEvent;
class QLabel;
class QScrollArea;
class QWidget;

namespace plox {

class TMaskEdit;

class TfrmEditBrowseCert : public QDialog, public ICertFormView {
  Q_OBJECT
 public:
  TfrmEditBrowseCert(TEditBrowseCert& form, QWidget* parent = nullptr);
  ~TfrmEditBrowseCert() override;

  // ICertFormView
  void ShowModal() override;
  void ShowNonBlocking() override;
  void Hide() override;
  void ShowAgain() override;
  void Close() override;
  void Activate() override;
  Rect Bounds() const override;
  void SetBounds(const Rect& bounds) override;
  void Refresh() override;

  TMaskEdit* Edit(CertControl control) const { return edits_[static_cast<size_t>(control)]; }
  QLabel* DataLabel(CertLabel label) const { return labels_[static_cast<size_t>(label)]; }
  QLabel* StatusPanel(int index) const { return panels_[static_cast<size_t>(index)]; }
  QWidget* Panel1() const { return panel1_; }

  // The key of a key event as the form's key entry point takes it: the virtual-key code, the
  // Shift/Alt/Ctrl state and the character the key produces.
  using FormKey = plox::FormKey;
  static FormKey KeyOf(const QKeyEvent* event);

 public Q_SLOTS:
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void SendKey(QKeyEvent* event);
  void BoundsChanged();

  TEditBrowseCert& form_;
  QScrollArea* scroll_ = nullptr;
  QWidget* panel1_ = nullptr;
  std::array<TMaskEdit*, kCertControlCount> edits_{};
  std::array<QLabel*, kCertLabelCount> labels_{};
  std::array<QLabel*, 5> panels_{};
  bool closingByForm_ = false;
  // The form hid the window for a while (its additional-information screen is shown).
  bool hiddenByForm_ = false;
  bool settingBounds_ = false;
};

}  // namespace plox
