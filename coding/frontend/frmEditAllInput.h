// "Edit All Input Records": the QUIL editor's window over TQuilEditorForm, which holds the
// controls, the focus, the keys and every rule. The window paints the model (the record's
// fields, the code grid, the message view, the viewer panel, the record count and the status
// panels), hands it every key and click, and closes when the model has closed. The certificate
// search runs TCertSearchFrm.
#pragma once

#include <QDialog>

#include <array>
#include <string>

#include "coding/frontend/clsQuilEditorForm.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace plox {
class TMaskEdit;
}

namespace plox::quil {

class TfrmEditAllInput : public QDialog {
  Q_OBJECT
 public:
  // Builds the window and runs the model's FormCreate (the file is loaded, the first record shown).
  TfrmEditAllInput(int mode, const std::string& fileName, QWidget* owner = nullptr);
  ~TfrmEditAllInput() override;

  TQuilEditorForm& Form() { return form_; }
  bool Opened() const { return form_.Opened(); }
  bool Saved() const { return form_.Saved(); }

  // FormShow, then the window modally until the model has closed.
  void ShowModal();
  // Paints the model again (texts, caret, focus, views); closes the window once the model closed.
  void Refresh();

  TMaskEdit* Edit(EditorControl control) const { return edits_[static_cast<size_t>(control)]; }
  QTableWidget* ICDGrid() const { return grid_; }
  QPlainTextEdit* QUILMsgViewer() const { return memo_; }
  QFrame* MsgPanel() const { return msgPanel_; }
  QFrame* OmniPanel() const { return omniPanel_; }
  QLabel* RecCountLbl() const { return recCount_; }
  QLabel* StatusPanel(int panel) const { return panels_[static_cast<size_t>(panel)]; }
  QLineEdit* ViewerLine(ViewerField field) const { return viewerFields_[static_cast<size_t>(field)]; }
  QPushButton* BtnAI() const { return btnAI_; }
  QPushButton* CloseBtn() const { return closeBtn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void BuildControls();
  void SendKey(QKeyEvent* event);
  QWidget* WidgetOf(int control) const;
  void PaintGrid();

  TQuilEditorForm form_;
  std::array<TMaskEdit*, kEditorControlCount> edits_{};
  QTableWidget* grid_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* msgLabel_ = nullptr;
  QFrame* msgPanel_ = nullptr;
  QFrame* omniPanel_ = nullptr;
  QLabel* recCount_ = nullptr;
  std::array<QLabel*, kStatusPanelCount> panels_{};
  std::array<QLineEdit*, kViewerFieldCount> viewerFields_{};
  std::array<QLabel*, kEditorLabelCount> lineLabels_{};
  std::array<QWidget*, 4> dataEntryLines_{};
  QPushButton* btnAI_ = nullptr;
  QPushButton* closeBtn_ = nullptr;
  QPushButton* helpBtn_ = nullptr;
  bool closingByForm_ = false;
  bool refreshing_ = false;
};

}  // namespace plox::quil
