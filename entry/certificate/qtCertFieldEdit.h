// The masked edit of the certificate form's fields, whose text may run over several rows. A
// long free-text field (a cause line, Part II, the injury description, the place of injury)
// shows its whole value: as one row when the field is wide enough, otherwise, when the field is
// made as high as several rows, broken into rows, at a blank where one is near, at any character
// where a row holds none. The caret, the selection and the clicks follow the rows; the keys go
// to the form's model as in any masked edit. With room for one row only the edit is the plain
// line edit.
#pragma once

#include <QString>

#include <utility>
#include <vector>

#include "common/dialogs/qtMaskEdit.h"

class QFontMetrics;

namespace plox {

class TCertFieldEdit : public TMaskEdit {
  Q_OBJECT
 public:
  explicit TCertFieldEdit(QWidget* parent = nullptr);

  // A row of the shown text: its first character and its length.
  using Row = std::pair<int, int>;
  // The rows of `text` in a width of `width` pixels: broken after the last blank that lets a row
  // fit, or at the last character that fits when a row holds no blank. When that takes more
  // than `maxRows` rows, every row is filled to its last character that fits (the fewest rows).
  static std::vector<Row> BreakRows(const QString& text, const QFontMetrics& metrics, int width,
                                    int maxRows = 1 << 30);

  // The part of the edit where the text stands (frame, margins and the caret's room left out).
  QRect TextRect() const;
  // The width of the text area and the height of `rows` rows for an edit `width` pixels wide in
  // the edit's font.
  int TextWidthFor(int width) const;
  int HeightForRows(int rows) const;
  // How many rows the edit's height holds.
  int RowCapacity() const;
  // The rows the edit shows its text in now.
  std::vector<Row> ShownRows() const;
  bool Wrapping() const { return RowCapacity() > 1; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // The character position nearest to a point of the widget.
  int PositionAt(const QPoint& point) const;
  int dragAnchor_ = -1;
};

}  // namespace plox
