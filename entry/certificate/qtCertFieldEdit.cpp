/*
 * Lets a line edit show its text on several rows while the text, caret and selection stay those of
 * the base class. BreakRows cuts the text into (start, length) rows that follow each other without
 * gaps, and ShownRows applies it to the current size. Painting and mouse handling both take their
 * rows from ShownRows and measure from the row's start, so a click lands where the text is drawn.
 * The rows are worked out anew on each call and nothing has to be invalidated. When Wrapping() is
 * false, the event handlers pass everything to TMaskEdit.
 */
#include "entry/certificate/qtCertFieldEdit.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace plox {

namespace {

// The line edit keeps these margins between its contents rectangle and its text.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

// The length of the longest run of `text` from `start` that fits `width` (at least one
// character when any is left).
int FittingLength(const QString& text, int start, const QFontMetrics& metrics, int width) {
  const int left = static_cast<int>(text.size()) - start;
  if (left <= 0) return 0;
  int low = 0;
  int high = left;
  while (low < high) {
    // Binary search with the middle rounded up, so that low = mid always advances. With 5
    // characters left and 3 that fit, it tries 3 (fits), then 4 (too wide), and ends at 3.
    const int mid = (low + high + 1) / 2;
    if (metrics.horizontalAdvance(text.mid(start, mid)) <= width) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  // The minimum of one keeps the loops in BreakRows moving even when the width is too small for
  // any character.
  return std::max(low, 1);
}

}  // namespace

TCertFieldEdit::TCertFieldEdit(QWidget* parent) : TMaskEdit(parent) {}

// Breaks at blanks first and falls back to cutting words when that needs more than maxRows. With
// room for 6 equal characters, "THE CAT SAT" gives (0,4), (4,4), (8,3) by word; if maxRows is 2 it
// becomes (0,6), (6,5). The fallback may still exceed maxRows and is returned whole.
std::vector<TCertFieldEdit::Row> TCertFieldEdit::BreakRows(const QString& text, const QFontMetrics& metrics,
                                                           int width, int maxRows) {
  const int n = static_cast<int>(text.size());
  // Empty text still gets one row, so there is a place for the caret and PositionAt has a row to
  // index.
  if (n == 0) return {Row{0, 0}};
  std::vector<Row> byWord;
  for (int s = 0; s < n;) {
    int k = FittingLength(text, s, metrics, width);
    if (s + k < n && text.at(s + k) != QLatin1Char(' ')) {
      // The row ends after its last blank, so that no word is cut.
      const int blank = static_cast<int>(text.lastIndexOf(QLatin1Char(' '), s + k - 1));
      // A word longer than the row has no blank at or after s, so it is cut where the width ends.
      if (blank >= s) k = blank - s + 1;
    }
    byWord.emplace_back(s, k);
    s += k;
  }
  if (static_cast<int>(byWord.size()) <= maxRows) return byWord;
  std::vector<Row> byCharacter;
  for (int s = 0; s < n;) {
    const int k = FittingLength(text, s, metrics, width);
    byCharacter.emplace_back(s, k);
    s += k;
  }
  return byCharacter;
}

QRect TCertFieldEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  r = r.marginsRemoved(textMargins());
  // The line edit keeps one pixel after the text for the caret.
  return r.adjusted(kHorizontalMargin, kVerticalMargin, -kHorizontalMargin - 1, -kVerticalMargin);
}

// Gives the width TextRect would have if the widget were `width` wide, without resizing it. The
// deductions must match those in TextRect: a contents rectangle of 100 leaves 95 in both.
int TCertFieldEdit::TextWidthFor(int width) const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  option.rect = QRect(0, 0, width, height());
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  r = r.marginsRemoved(textMargins());
  return r.width() - 2 * kHorizontalMargin - 1;
}

// The size hint already covers the first row, so only the further rows add a line spacing; 0 rows
// give the same height as 1.
int TCertFieldEdit::HeightForRows(int rows) const {
  return sizeHint().height() + std::max(0, rows - 1) * fontMetrics().lineSpacing();
}

// The first row needs only the font height and each further one a full line spacing. A text
// rectangle 50 high with font height 16 and spacing 17 has 34 to spare, which makes 3 rows. A
// rectangle too low for one row still counts as 1.
int TCertFieldEdit::RowCapacity() const {
  const QFontMetrics metrics = fontMetrics();
  const int spare = TextRect().height() - metrics.height();
  return std::max(1, 1 + spare / std::max(1, metrics.lineSpacing()));
}

std::vector<TCertFieldEdit::Row> TCertFieldEdit::ShownRows() const {
  if (!Wrapping()) return {Row{0, static_cast<int>(text().size())}};
  return BreakRows(text(), fontMetrics(), TextRect().width(), RowCapacity());
}

// Finds the row by height, then the gap between characters nearest to the point. Points above or
// below the rows are clamped to the first or last row, which keeps a drag outside the widget
// valid.
int TCertFieldEdit::PositionAt(const QPoint& point) const {
  const std::vector<Row> rows = ShownRows();
  const QRect r = TextRect();
  const QFontMetrics metrics = fontMetrics();
  const int row = std::clamp((point.y() - r.top()) / std::max(1, metrics.lineSpacing()), 0,
                             static_cast<int>(rows.size()) - 1);
  const auto [start, length] = rows[static_cast<size_t>(row)];
  // Past the end of a row that the next one continues, the caret stays before the row's last
  // character.
  const bool last = row + 1 == static_cast<int>(rows.size());
  // The position after a continued row's last character is the start of the next row and is drawn
  // there. With rows (0,4) and (4,4), a click far right on the first row therefore gives 3, not 4.
  const int end = last || length == 0 ? length : length - 1;
  const QString shown = text();
  int best = 0;
  int bestDistance = 1 << 30;
  for (int i = 0; i <= end; ++i) {
    const int x = r.left() + metrics.horizontalAdvance(shown.mid(start, i));
    const int distance = std::abs(x - point.x());
    // The strict comparison gives a tie to the left gap.
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return start + best;
}

void TCertFieldEdit::paintEvent(QPaintEvent* event) {
  if (!Wrapping()) {
    TMaskEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

  const QRect r = TextRect();
  const QFontMetrics metrics = fontMetrics();
  const QString shown = text();
  const std::vector<Row> rows = ShownRows();
  const int capacity = RowCapacity();
  const int selStart = hasSelectedText() ? selectionStart() : -1;
  const int selEnd = selStart >= 0 ? selStart + static_cast<int>(selectionLength()) : -1;
  const int caret = cursorPosition();
  const QPalette& colors = palette();
  // One pixel wider than the text rectangle, so that a caret after a full row is not clipped away.
  painter.setClipRect(r.adjusted(0, 0, 1, 0));
  painter.setFont(font());
  for (int i = 0; i < static_cast<int>(rows.size()) && i < capacity; ++i) {
    const auto [start, length] = rows[static_cast<size_t>(i)];
    const QString rowText = shown.mid(start, length);
    const int y = r.top() + i * metrics.lineSpacing();
    const QPointF baseline(r.left(), y + metrics.ascent());
    painter.setPen(colors.color(QPalette::Text));
    painter.drawText(baseline, rowText);
    // The part of the selection on this row. A selection from 2 to 6 over rows (0,4) and (4,4)
    // marks 2 to 4 on the first and 4 to 6 on the second.
    const int a = std::max(selStart, start);
    const int b = std::min(selEnd, start + length);
    if (selStart >= 0 && a < b) {
      const int x1 = metrics.horizontalAdvance(shown.mid(start, a - start));
      const int x2 = metrics.horizontalAdvance(shown.mid(start, b - start));
      const QRect marked(r.left() + x1, y, x2 - x1, metrics.height());
      painter.save();
      painter.fillRect(marked, colors.color(QPalette::Highlight));
      // The whole row is drawn again, clipped to the marked area, so the highlighted characters
      // keep exactly the positions of the plain ones.
      painter.setClipRect(marked, Qt::IntersectClip);
      painter.setPen(colors.color(QPalette::HighlightedText));
      painter.drawText(baseline, rowText);
      painter.restore();
    }
    const bool lastRow = i + 1 == static_cast<int>(rows.size());
    // A caret on a row boundary belongs to the following row; only the last row also takes the
    // position after its end. This keeps the caret from being drawn twice.
    const bool caretHere = caret >= start && (caret < start + length || (lastRow && caret == start + length));
    if (hasFocus() && caretHere) {
      const int x = metrics.horizontalAdvance(shown.mid(start, caret - start));
      painter.fillRect(QRect(r.left() + x, y, 1, metrics.height()), colors.color(QPalette::Text));
    }
  }
}

void TCertFieldEdit::mousePressEvent(QMouseEvent* event) {
  if (!Wrapping() || event->button() != Qt::LeftButton) {
    TMaskEdit::mousePressEvent(event);
    return;
  }
  // The base handler is bypassed because it places the caret as if the text stood on one line. The
  // position is kept as the fixed end of a selection that mouseMoveEvent may extend.
  dragAnchor_ = PositionAt(event->position().toPoint());
  setCursorPosition(dragAnchor_);
  update();
  event->accept();
}

void TCertFieldEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!Wrapping()) {
    TMaskEdit::mouseMoveEvent(event);
    return;
  }
  if ((event->buttons() & Qt::LeftButton) && dragAnchor_ >= 0) {
    const int position = PositionAt(event->position().toPoint());
    // The length may be negative: dragging from 5 back to 2 passes -3, which selects 2 to 5 and
    // leaves the caret at 2.
    setSelection(dragAnchor_, position - dragAnchor_);
    update();
  }
  event->accept();
}

void TCertFieldEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!Wrapping() || event->button() != Qt::LeftButton) {
    TMaskEdit::mouseDoubleClickEvent(event);
    return;
  }
  // The word under the pointer.
  const QString shown = text();
  // Runs outward from the position to the nearest blanks or the text's ends. In "THE CAT" position
  // 5 gives 4 to 7; between two blanks the selection is empty.
  const int at = PositionAt(event->position().toPoint());
  int start = at;
  int end = at;
  while (start > 0 && shown.at(start - 1) != QLatin1Char(' ')) --start;
  while (end < shown.size() && shown.at(end) != QLatin1Char(' ')) ++end;
  setSelection(start, end - start);
  update();
  event->accept();
}

}  // namespace plox
