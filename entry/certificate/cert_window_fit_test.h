// What the certificate form's window shows of a full certificate: every field filled with its
// longest value, and the fields that do not show their whole value. Everything is measured in
// the fonts the widgets use.
#pragma once

#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>

#include <algorithm>
#include <string>
#include <vector>

#include "common/base/strfuns.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/certificate/qtCertFieldEdit.h"

namespace plox::cert_testing {

// The widest of `characters` in `metrics`.
inline QChar Widest(const QString& characters, const QFontMetrics& metrics) {
  QChar widest = characters.at(0);
  for (QChar c : characters) {
    if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest)) widest = c;
  }
  return widest;
}

// The longest value of each field on the screen: every position holding the widest character it
// takes (digits in the number, date and time fields, any typed character elsewhere; the fields
// take letters in upper case), the date and time separators where they stand.
inline QString LongestValue(CertControl control, const QFontMetrics& metrics) {
  QString typed;
  for (char c = ' '; c <= '~'; ++c) {
    if (c < 'a' || c > 'z') typed.append(QLatin1Char(c));
  }
  const QChar d = Widest(QStringLiteral("0123456789"), metrics);
  const QChar t = Widest(typed, metrics);
  auto digits = [&](int n) { return QString(n, d); };
  switch (control) {
    case kCertVal: return digits(6);
    case kAgeVal: return digits(3);
    case kDODVal: return digits(2) + "/" + digits(2);
    case kDOSVal: case kDOIVal: return digits(2) + "/" + digits(2) + "/" + digits(4);
    case kTimeInjVal: return digits(2) + ":" + digits(2);
    case kUnitVal: return QString(10, t);
    case kCause1aVal: case kCause1bVal: case kCause1cVal: case kCause1dVal: return QString(120, t);
    case kDur1aVal: case kDur1bVal: case kDur1cVal: case kDur1dVal: return QString(20, t);
    case kCause2Val: return QString(240, t);
    case kPOIVal: return QString(50, t);
    case kInjuryDescVal: return QString(250, t);
    case kTransInjVal: case kCertifierVal: case kStateSpecVal: return QString(30, t);
    default: return QString(1, t);
  }
}

// Every field of the shown form filled with its longest value, straight into the field (past its
// change handling), and the data-carrying labels with their widest texts.
inline void FillWithLongestValues(TEditBrowseCert& form, TfrmEditBrowseCert& window) {
  for (int id = 0; id < kCertControlCount; ++id) {
    const auto control = static_cast<CertControl>(id);
    if (control == kEndOfRecordCtrl || control >= kOccupationEdit) continue;
    form.Model().Control(control).engine.SetText(ToLatin(LongestValue(control, window.Edit(control)->fontMetrics())));
  }
  form.Label(kIncLbl).visible = true;
  form.Label(kPoICode).caption =
      "(" + ToLatin(QString(Widest(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), window.DataLabel(kPoICode)->fontMetrics()))) + ")";
  form.Label(kSODVal).caption = "WW";
  form.Label(kDataYr).caption = "2008";
  window.Refresh();
}

// The shown fields that do not show their whole value, one line each: a field of one row narrower
// than its text, a field of several rows whose rows do not hold it.
inline std::vector<std::string> CutFields(TfrmEditBrowseCert& window) {
  std::vector<std::string> cuts;
  for (int id = 0; id < kCertControlCount; ++id) {
    auto* field = qobject_cast<TCertFieldEdit*>(window.Edit(static_cast<CertControl>(id)));
    if (field == nullptr || !field->isVisible() || field->width() == 0) continue;
    const QString text = field->text();
    const QFontMetrics metrics = field->fontMetrics();
    const QString name = field->objectName();
    if (!field->Wrapping()) {
      if (metrics.horizontalAdvance(text) > field->TextRect().width()) {
        cuts.push_back(QStringLiteral("%1: \"%2\" needs %3 pixels, shows %4")
                           .arg(name, text)
                           .arg(metrics.horizontalAdvance(text))
                           .arg(field->TextRect().width())
                           .toStdString());
      }
      continue;
    }
    const auto rows = field->ShownRows();
    QString joined;
    bool rowCut = false;
    for (const auto& [start, length] : rows) {
      joined += text.mid(start, length);
      rowCut = rowCut || metrics.horizontalAdvance(text.mid(start, length)) > field->TextRect().width();
    }
    if (joined != text || rowCut || static_cast<int>(rows.size()) > field->RowCapacity()) {
      cuts.push_back(QStringLiteral("%1: %2 rows of text in room for %3").arg(name).arg(rows.size()).arg(field->RowCapacity()).toStdString());
    }
  }
  return cuts;
}

// The shown fields that cannot be scrolled into view, one line each. The view's scroll bars are
// moved as far as they go toward each field in turn: the field must then lie in the view (a
// field wider or higher than the view fills it), and the view in the window, clear of the status
// bar.
inline std::vector<std::string> FieldsOutOfReach(TfrmEditBrowseCert& window) {
  std::vector<std::string> out;
  QScrollArea* view = window.ScrollBox();
  QWidget* viewport = view->viewport();
  const QRect seen(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
  const QWidget* statusBar = window.findChild<QWidget*>(QStringLiteral("StatusBar"));
  if (!window.rect().contains(seen) || (statusBar != nullptr && seen.intersects(statusBar->geometry()))) {
    out.push_back(QStringLiteral("the view %1,%2 %3x%4 is not clear of the status bar in a window of %5x%6")
                      .arg(seen.left()).arg(seen.top()).arg(seen.width()).arg(seen.height())
                      .arg(window.width()).arg(window.height()).toStdString());
  }
  const auto toward = [](QScrollBar* bar, int start, int length, int room) {
    int value = std::clamp(start + length - room, bar->minimum(), bar->maximum());
    if (start < value) value = std::max(start, bar->minimum());
    bar->setValue(value);
  };
  for (int id = 0; id < kCertControlCount; ++id) {
    QWidget* field = window.Edit(static_cast<CertControl>(id));
    if (field == nullptr || !field->isVisible() || field->width() == 0) continue;
    toward(view->horizontalScrollBar(), field->x(), field->width(), viewport->width());
    toward(view->verticalScrollBar(), field->y(), field->height(), viewport->height());
    const QRect at(field->mapTo(viewport, QPoint(0, 0)), field->size());
    const QRect inView = viewport->rect().intersected(at);
    if (inView.width() != std::min(at.width(), viewport->width()) ||
        inView.height() != std::min(at.height(), viewport->height())) {
      out.push_back(QStringLiteral("%1 at %2,%3 %4x%5 of the panel shows %6x%7 at most, in a view of %8x%9")
                        .arg(field->objectName()).arg(field->x()).arg(field->y()).arg(field->width())
                        .arg(field->height()).arg(inView.width()).arg(inView.height()).arg(viewport->width())
                        .arg(viewport->height()).toStdString());
    }
  }
  view->horizontalScrollBar()->setValue(0);
  view->verticalScrollBar()->setValue(0);
  return out;
}

}  // namespace plox::cert_testing
