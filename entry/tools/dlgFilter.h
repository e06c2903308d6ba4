// The filter dialog's window ("Filter Database"): the controls of its rules (clsFilterDialog.h)
// in their places, mirroring the rules' form model after every event. Keys go to the model, which
// owns the focus; a click focuses through the model too, and a button or check box is pressed
// only when the focus it asked for stays with it. The window itself decides nothing.
#pragma once

#include <QDialog>

#include <array>

#include "entry/tools/clsFilterDialog.h"

class QLabel;
class QStatusBar;

namespace plox {

class TfrmFilter : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFilter(TFilterDialogRules& rules, QWidget* parent = nullptr);
  ~TfrmFilter() override;

  // Shows the dialog modally until its rules close it.
  int ShowModal();
  // Shows the model's state: texts, items, places, colours, visibility and the focus.
  void Refresh();

  QWidget* Control(int control) const { return controls_[static_cast<size_t>(control)]; }
  QLabel* Label(int label) const { return labels_[static_cast<size_t>(label)]; }
  QWidget* Panel() const { return panel_; }
  QStatusBar* StatusBar() const { return statusBar_; }

 public Q_SLOTS:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void FitCheckBoxes();
  // How much wider than its place a list is, to hold its widest item; what stands at `left`
  // moves right by what the columns to its left took.
  int ListExtra(int control) const;
  int ShiftAt(int left) const;
  void SendKey(QKeyEvent* event);
  // After the rules ran: the window follows them, and closes when they say so.
  void AfterRules();
  int ControlOf(QObject* widget) const;

  TFilterDialogRules& rules_;
  QWidget* panel_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  std::array<QWidget*, kFilterControlCount> controls_{};
  std::array<QLabel*, kFilterLabelCount> labels_{};
  std::array<int, kFilterControlCount> listNeed_{};
  bool refreshing_ = false;
  bool closing_ = false;
};

// Installs the window as the program's filter dialog (SetFilterDialogRunner); `mainWindow` is
// unused (the dialog has no owner) and may be null.
void InstallFilterDialog(QWidget* mainWindow);

}  // namespace plox
