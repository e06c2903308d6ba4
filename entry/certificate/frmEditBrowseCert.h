// The certificate form's window: the fields of the form's table on their screen lines in the
// main panel, the labels that carry data, the status bar of five panels. Every edit shows the
// engine of its control in the form's model. An event filter gives every key to the form's key
// entry point before an edit sees it (no shortcut takes one first), and the edits never act on
// keys themselves; a click is a focus request and then the form's click handling. The focus
// follows the model. Nothing is decided here: the window shows the form's state.
//
// The panel is laid out from the font the window uses: every field is as wide as its longest
// value in that font (the long free-text fields take the width left on their line and run over
// as many rows as that value needs), every label and status panel as wide as its text. The
// window takes the form's enlargement of the font for the screen (the form's scale) as far as
// the whole form then fits the screen's free area, and grows past the form's bounds where its
// content needs it. Only a screen too small for the form at the unscaled font gives scroll bars;
// the view then follows the focus, and the first field brings it back to the top left.
#pragma once

#include <QDialog>
#include <QPointer>

#include <QString>

#include <array>
#include <vector>

#include "common/dialogs/qtFormKey.h"
#include "entry/certificate/CertFormHost.h"
#include "entry/certificate/CertFormFields.h"
#include "entry/certificate/clsEditBrowseCert.h"

class QFrame;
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
  Rect Frame() const override;
  void Refresh() override;

  TMaskEdit* Edit(CertControl control) const { return edits_[static_cast<size_t>(control)]; }
  QLabel* DataLabel(CertLabel label) const { return labels_[static_cast<size_t>(label)]; }
  QLabel* StatusPanel(int index) const { return panels_[static_cast<size_t>(index)]; }
  QWidget* Panel1() const { return panel1_; }
  QScrollArea* ScrollBox() const { return scroll_; }
  // The label in front of a field (null for a field without one).
  QLabel* FieldLabel(CertControl control) const { return fieldLabels_[static_cast<size_t>(control)]; }

  // The screen's free area the window fits itself into; by default that of the screen it is on.
  void SetScreenArea(const QRect& area);
  QRect ScreenArea() const;
  // The enlargement of the program's font that the window uses (1: none).
  double FontScale() const { return fontScale_; }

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
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // One item of a line of the panel: a label or a field, with the room before it; a long field
  // takes the width the line leaves, a right item stands at the line's right end.
  struct PanelItem {
    QWidget* widget = nullptr;
    int control = -1;
    int spacing = 0;  // 0 none, 1 a blank, 2 the room between two fields
    bool atRight = false;
  };
  struct PanelLine {
    enum Kind { Items, Bevel, Causes } kind = Items;
    std::vector<PanelItem> items;
    int bevel = 0;
  };
  void BuildControls();
  // Sets the font enlarged by `scale` on the window and its bold labels.
  void ApplyFont(double scale);
  // Chooses the font and the status panels' widths for the screen area and sizes the window to
  // its content within that area.
  void FitToScreen();
  // The panel's lines in the window's font: the widths of their items, the narrowest panel
  // every line fits and the width at which every line but Part II and the injury description
  // holds its fields on one row.
  void Measure();
  // Places the panel's controls for a panel `width` pixels wide (when `apply`) and answers the
  // height they take.
  int LayOut(int width, bool apply);
  // The free-text fields that take the width their line leaves and run over rows as they need.
  static bool IsLongField(int control);
  int ItemWidth(const PanelItem& item, bool narrowest) const;
  // The height of a long field `width` pixels wide that holds its longest value.
  int LongHeight(int control, int width) const;
  int MinimumPanelWidth() const { return minimumWidth_; }
  int PreferredPanelWidth() const { return preferredWidth_; }
  // The width of the longest text a status panel shows; the status bar placed for a window
  // `width` pixels wide (when `apply`), answering its height.
  int StatusPanelNeed(int index) const;
  int LayOutStatusBar(int width, bool apply);
  // The panel follows the width of the view.
  void FitPanelToView();
  // The field and its label within the view.
  void ShowFieldInView(int control);
  // The frame a window manager puts around the window is known: the window fits the screen
  // with it.
  // A bringing of the focused field into view is queued (after a resize of the view).
  bool focusQueued_ = false;
  void FitToFrame();
  // The window's size for the screen area, at least `wanted`.
  QSize FittedSize(QSize wanted);
  // The window is shown (in front of the others) or no longer shown: the program's message
  // boxes belong to the certificate window in front, else to the main window.
  void Showing(bool shown);
  void SendKey(QKeyEvent* event);
  void BoundsChanged();

  TEditBrowseCert& form_;
  QScrollArea* scroll_ = nullptr;
  QWidget* panel1_ = nullptr;
  std::array<TMaskEdit*, kCertControlCount> edits_{};
  std::array<QLabel*, kCertLabelCount> labels_{};
  std::array<QLabel*, 5> panels_{};
  std::array<QLabel*, kCertControlCount> fieldLabels_{};
  // Labels and rules of the panel that carry no data.
  QLabel* stateLabel_ = nullptr;
  QLabel* causesHeading_ = nullptr;
  QLabel* durationHeading_ = nullptr;
  QLabel* timeUnitLabel_ = nullptr;
  QLabel* keyHelpLabel_ = nullptr;
  std::array<QFrame*, 2> bevels_{};
  std::vector<PanelLine> lines_;
  // The measures of Measure().
  int margin_ = 0;
  int blank_ = 0;
  int room_ = 0;
  int lineGap_ = 0;
  int rowHeight_ = 0;
  int labelColumn_ = 0;
  std::array<int, kCertControlCount> fieldWidth_{};
  std::array<int, kCertControlCount> narrowest_{};
  std::array<QString, kCertControlCount> longest_;
  int minimumWidth_ = 0;
  int preferredWidth_ = 0;
  QWidget* statusBar_ = nullptr;
  QFont baseFont_;
  double fontScale_ = 1.0;
  bool hasScreenArea_ = false;
  QRect screenArea_;
  // The size the window needs for its content.
  QSize fitted_;
  QSize frameExtra_{0, 0};
  QPoint frameOffset_{0, 0};
  bool layingOut_ = false;
  bool closingByForm_ = false;
  // The form hid the window for a while (its additional-information screen is shown).
  bool hiddenByForm_ = false;
  bool settingBounds_ = false;
};

}  // namespace plox
