// The certificate form's window at the screen sizes coders use: every field filled with its
// longest value shows the whole value, every label and status panel its whole text, nothing
// overlaps, the window stays on the screen, and only a screen too small for the form scrolls.
// Everything is measured in the fonts the widgets use.
#include "entry/certificate/frmEditBrowseCert.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/ModalDriver_test.h"
#include "common/base/qtUserDialogs.h"
#include "common/dialogs/qtMaskEdit.h"
#include "entry/certificate/cert_test_support.h"
#include "common/dialogs/qtDialogSupport.h"
#include "entry/certificate/clsCertPickers.h"
#include "entry/certificate/clsSpellChk.h"
#include "entry/certificate/cert_window_fit_test.h"
#include "entry/certificate/frmCodeList.h"
#include "entry/certificate/frmSpellClass.h"
#include "entry/certificate/qtCertFieldEdit.h"

namespace plox {
namespace {

using cert_testing::Certificate;
using cert_testing::LongestValue;
using cert_testing::Widest;

struct ScreenCase {
  int width;
  int height;
  bool holdsTheForm;  // the form fits the screen without scroll bars
};

// The screen widths the form adapts to (with a usual height for each), the 1280 x 768 screen of
// its own ratio, and two screens it does not adapt to.
const ScreenCase kScreens[] = {{640, 480, false},   {800, 600, false},   {1024, 768, true},  {1152, 864, true},
                               {1280, 768, true},   {1280, 1024, true},  {1600, 1200, true}, {1366, 768, true},
                               {1920, 1080, true}};

// Rows of `text` broken at any character so that each fits `width`: the fewest rows it can take.
int FewestRows(const QString& text, const QFontMetrics& metrics, int width) {
  int rows = 0;
  for (int start = 0; start < text.size(); ++rows) {
    int n = 1;
    while (start + n < text.size() && metrics.horizontalAdvance(text.mid(start, n + 1)) <= width) ++n;
    start += n;
  }
  return std::max(rows, 1);
}

// Where the line edit puts its caret, in the edit's own drawing (after a paint, which scrolls
// the text when it is wider than the edit).
int CaretX(TMaskEdit* edit, int position) {
  edit->setCursorPosition(position);
  edit->repaint();
  return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
}

class CertLayoutTest : public cert_testing::CertFormTest {
 protected:
  CertLayoutTest() {
    host.viewFactory = [this](TEditBrowseCert& form) {
      auto window = std::make_unique<TfrmEditBrowseCert>(form);
      window->SetScreenArea(area);
      shown = window.get();
      return window;
    };
  }
  // The form on the first certificate of a batch, shown on a screen of that size.
  std::unique_ptr<TEditBrowseCert> OpenOn(int width, int height) {
    host.screen = {width, height};
    host.bounds = {};
    area = QRect(0, 0, width, height);
    auto form = ShownForm();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
    return form;
  }
  // Visible children of the panel of a kind.
  template <class W>
  std::vector<W*> Visible() {
    std::vector<W*> found;
    for (W* w : shown->Panel1()->findChildren<W*>()) {
      if (w->isVisible() && w->width() > 0) found.push_back(w);
    }
    return found;
  }

  QRect area;
  TfrmEditBrowseCert* shown = nullptr;
};

TEST_F(CertLayoutTest, EveryFieldHoldsItsLongestValueAndEveryTextShowsWholeAtEveryScreenSize) {
  Batch({"000001", "000002"});
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    auto form = OpenOn(screen.width, screen.height);
    // Every field filled with its longest value (the continuation and incomplete marks shown).
    for (int id = 0; id < kCertControlCount; ++id) {
      const auto control = static_cast<CertControl>(id);
      if (control == kEndOfRecordCtrl || control >= kOccupationEdit) continue;
      TMaskEdit* edit = shown->Edit(control);
      const QString value = LongestValue(control, edit->fontMetrics());
      // Straight into the field, past its change handling.
      form->Model().Control(control).engine.SetText(ToLatin(value));
      shown->Refresh();
      ASSERT_EQ(edit->text(), value) << edit->objectName().toStdString();
    }
    form->Label(kIncLbl).visible = true;
    form->Label(kPoICode).caption = "(" + ToLatin(QString(Widest(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
                                                                   shown->DataLabel(kPoICode)->fontMetrics()))) + ")";
    form->Label(kSODVal).caption = "WW";
    form->Label(kDataYr).caption = "2008";
    shown->Refresh();
    QApplication::processEvents();

    const QRect panel = shown->Panel1()->rect();
    QWidget* viewport = shown->ScrollBox()->viewport();
    for (TMaskEdit* edit : Visible<TMaskEdit>()) {
      SCOPED_TRACE(edit->objectName().toStdString());
      const QFontMetrics metrics = edit->fontMetrics();
      const QString text = edit->text();
      auto* field = qobject_cast<TCertFieldEdit*>(edit);
      ASSERT_NE(field, nullptr);
      if (!field->Wrapping()) {
        // One row: the line edit draws the whole text without scrolling it, the caret after its
        // last character still inside the edit.
        const int start = CaretX(edit, 0);
        const int end = CaretX(edit, static_cast<int>(text.size()));
        EXPECT_GE(end - start, metrics.horizontalAdvance(text) - 1);
        EXPECT_LE(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().right(), edit->width());
        EXPECT_LE(metrics.horizontalAdvance(text), field->TextRect().width());
      } else {
        // Several rows: the rows shown hold the whole text, each within the edit.
        const QRect textArea = field->TextRect();
        EXPECT_TRUE(edit->rect().contains(textArea));
        QString joined;
        const auto rows = field->ShownRows();
        for (const auto& [start, length] : rows) {
          joined += text.mid(start, length);
          EXPECT_LE(metrics.horizontalAdvance(text.mid(start, length)), textArea.width());
        }
        EXPECT_EQ(joined, text);
        EXPECT_LE(static_cast<int>(rows.size()), field->RowCapacity());
        EXPECT_LE(FewestRows(text, metrics, textArea.width()) * metrics.lineSpacing() -
                      (metrics.lineSpacing() - metrics.height()),
                  textArea.height());
      }
      EXPECT_TRUE(panel.contains(edit->geometry()));
    }
    for (QLabel* label : Visible<QLabel>()) {
      SCOPED_TRACE(label->objectName().toStdString());
      EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()));
      EXPECT_GE(label->contentsRect().height(), label->fontMetrics().height());
      EXPECT_TRUE(panel.contains(label->geometry()));
    }
    // Nothing stands on anything else, nor touches it.
    std::vector<QWidget*> widgets;
    for (QWidget* w : shown->Panel1()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (w->isVisible() && w->width() > 0) widgets.push_back(w);
    }
    for (size_t i = 0; i < widgets.size(); ++i) {
      for (size_t j = i + 1; j < widgets.size(); ++j) {
        EXPECT_FALSE(widgets[i]->geometry().adjusted(-1, -1, 1, 1).intersects(widgets[j]->geometry()))
            << widgets[i]->objectName().toStdString() << " and " << widgets[j]->objectName().toStdString();
      }
    }
    // Nothing comes nearer the panel's right edge than the first column stands from its left one.
    int leftMargin = panel.width();
    for (QWidget* w : widgets) leftMargin = std::min(leftMargin, w->x());
    EXPECT_GT(leftMargin, 0);
    for (QWidget* w : widgets) {
      EXPECT_LE(w->geometry().right() + 1, panel.width() - leftMargin) << w->objectName().toStdString();
    }

    // The status panels show the longest texts they take.
    std::vector<std::vector<std::string>> panelTexts(5);
    for (int id = 0; id < kCertControlCount; ++id) {
      panelTexts[0].push_back(ToLatin(shown->Edit(static_cast<CertControl>(id))->toolTip()));
    }
    panelTexts[1] = {"F1-Help"};
    panelTexts[2] = {"Record 999999 of 999999", "Adding Record 1000000"};
    panelTexts[4] = {"Typing Mode: OVR", "Typing Mode: INS"};
    for (size_t i = 0; i < panelTexts.size(); ++i) {
      for (const std::string& t : panelTexts[i]) {
        form->Panels[i] = t;
        shown->Refresh();
        QLabel* p = shown->StatusPanel(static_cast<int>(i));
        EXPECT_GE(p->contentsRect().width(), p->fontMetrics().horizontalAdvance(p->text())) << t;
        if (!t.empty()) {
          EXPECT_TRUE(p->rect().contains(testing::TextRect(p))) << t;
        }
        EXPECT_LE(p->mapTo(shown, QPoint(p->width(), 0)).x(), shown->width()) << t;
      }
    }
    form->HasAIRecord = true;
    shown->Refresh();
    QLabel* aiPanel = shown->StatusPanel(3);
    EXPECT_EQ(aiPanel->text().toStdString(), "ADDITIONAL INFORMATION");
    EXPECT_GE(aiPanel->contentsRect().width(), aiPanel->fontMetrics().horizontalAdvance(aiPanel->text()));
    // Where each label and panel draws its text (a framed panel sets it in from its frame).
    for (const std::string& cut : testing::CutTexts(shown)) ADD_FAILURE() << cut;

    // The window lies on the screen; a screen that can hold the form shows it without scroll
    // bars, every field and label in view.
    EXPECT_TRUE(area.contains(shown->geometry()));
    if (screen.holdsTheForm) {
      EXPECT_FALSE(shown->ScrollBox()->horizontalScrollBar()->isVisible());
      EXPECT_FALSE(shown->ScrollBox()->verticalScrollBar()->isVisible());
      for (QWidget* w : widgets) {
        EXPECT_TRUE(viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size())))
            << w->objectName().toStdString();
      }
    }
    form->Close();
  }
}

// Whatever the screen, each field with its longest value can be scrolled wholly into view, in
// the part of the view that the status bar leaves free, in a window on the screen; and the field
// that the focus moves into comes wholly into view, all its rows (not only the one with the
// caret), also on the last line of the form on a screen too small for it.
TEST_F(CertLayoutTest, EveryFieldCanBeBroughtIntoViewAtEveryScreenSize) {
  Batch({"000001"});
  for (const ScreenCase& screen : kScreens) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    auto form = OpenOn(screen.width, screen.height);
    QWidget* viewport = shown->ScrollBox()->viewport();
    const auto inView = [&](CertControl control) {
      QWidget* field = shown->Edit(control);
      return viewport->rect().contains(QRect(field->mapTo(viewport, QPoint(0, 0)), field->size()));
    };
    QTest::mouseClick(shown->Edit(kTransInjVal), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), shown->Edit(kTransInjVal));
    for (CertControl next : {kCertifierVal, kStateSpecVal}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), shown->Edit(next));
      EXPECT_TRUE(inView(next)) << shown->Edit(next)->objectName().toStdString();
    }

    cert_testing::FillWithLongestValues(*form, *shown);
    QApplication::processEvents();
    EXPECT_TRUE(area.contains(shown->frameGeometry()));
    for (const std::string& out : cert_testing::FieldsOutOfReach(*shown)) ADD_FAILURE() << out;
    form->Close();
  }
}

// A window made lower than the form (by the coder, or on a screen as wide as the form but not as
// high): the view scrolls up and down only, the panel laid out once for the width that the
// vertical scroll bar leaves it.
TEST_F(CertLayoutTest, AWindowTooLowScrollsOnlyUpAndDown) {
  Batch({"000001"});
  for (const QSize screen : {QSize(800, 600), QSize(1280, 1024), QSize(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(screen.width()) + "x" + std::to_string(screen.height()));
    auto form = OpenOn(screen.width(), screen.height());
    cert_testing::FillWithLongestValues(*form, *shown);
    shown->resize(shown->width(), shown->height() * 2 / 3);
    QApplication::processEvents();
    QScrollArea* view = shown->ScrollBox();
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
    EXPECT_EQ(shown->Panel1()->width(), view->viewport()->width());
    for (const std::string& cut : cert_testing::CutFields(*shown)) ADD_FAILURE() << cut;
    for (const std::string& out : cert_testing::FieldsOutOfReach(*shown)) ADD_FAILURE() << out;
    form->Close();
  }
}

// The code-list pickers open centred over the window's frame as it stands when they open, and the
// spelling dialog toward its lower right: after the coder moved the window, and after the
// window was laid out again for another screen, not over the rectangle it was made with.
TEST_F(CertLayoutTest, ThePickersAndTheSpellingDialogOpenOverTheWindowAsItStandsNow) {
  Batch({"000001"});
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  auto form = OpenOn(screen.width(), screen.height());
  TQtCertPickerWindows windows;
  TCertPickers pickers(windows);
  TfrmSpellClass speller;
  speller.SetScreenWidthForPlacement(1024);
  const auto check = [&](const char* after) {
    SCOPED_TRACE(after);
    QApplication::processEvents();
    const QRect window = shown->frameGeometry();
    testing::ModalDriver driver;
    driver
        .Then([&](QWidget* picker) {
          const QRect frame = picker->frameGeometry();
          EXPECT_LE(std::abs(frame.center().x() - window.center().x()), 1);
          EXPECT_LE(std::abs(frame.center().y() - window.center().y()), 1);
          EXPECT_TRUE(screen.contains(frame));
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        })
        .Then([&](QWidget* dialog) {
          const QRect frame = dialog->frameGeometry();
          const Rect toward = SpellDialogPlacement({window.x(), window.y(), window.width(), window.height()},
                                                   frame.width(), frame.height(), 1024);
          EXPECT_EQ(frame.topLeft(), CentredFramePosition(frame.size(), QRect(toward.left, toward.top, frame.width(),
                                                                                frame.height()), screen));
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
    EXPECT_EQ(pickers.RunPicker(CertPickerKind::TobUse, *form), std::nullopt);
    speller.Run("PNEUMONA", {"PNEUMONIA"}, form.get());
  };
  // The coder moves the window toward the lower right.
  shown->move(shown->x() + 60, shown->y() + 40);
  check("moved");
  // Laid out again (and so scaled) for a smaller part of the screen.
  shown->SetScreenArea(QRect(screen.x(), screen.y(), screen.width() * 3 / 4, screen.height() * 3 / 4));
  check("laid out again");
  form->Close();
}

TEST_F(CertLayoutTest, TheWindowTakesItsRememberedPlaceAsFarAsTheScreenHoldsIt) {
  // On a screen wider and higher than the form: a place inside the screen is kept; one beyond an
  // edge is pulled back to that edge.
  Batch({"000001"});
  const QRect screen(0, 0, 1920, 1080);
  struct Case {
    Rect remembered;
    const char* where;
  } cases[] = {{{150, 60, 0, 0}, "inside"}, {{-300, -200, 0, 0}, "beyond the top left"}, {{5000, 4000, 0, 0}, "beyond the bottom right"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    host.screen = {screen.width(), screen.height()};
    host.bounds = c.remembered;
    area = screen;
    auto form = ShownForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    // (The remembered place is the window's; its frame, when it has one, lies around it.)
    const QRect frame = shown->frameGeometry();
    ASSERT_LT(frame.width(), screen.width());
    ASSERT_LT(frame.height(), screen.height());
    EXPECT_TRUE(screen.contains(frame));
    if (c.remembered.left > 0 && c.remembered.left < screen.width()) {
      EXPECT_EQ(shown->geometry().topLeft(), QPoint(150, 60));
    } else if (c.remembered.left < 0) {
      EXPECT_EQ(frame.topLeft(), QPoint(0, 0));
    } else {
      EXPECT_EQ(frame.bottomRight(), QPoint(1919, 1079));
    }
    form->Close();
  }
}

TEST_F(CertLayoutTest, AHiddenContinuationLabelMovesNothing) {
  Batch({"000001"});
  auto form = OpenOn(1024, 768);
  std::vector<QRect> before;
  for (int id = 0; id < kCertControlCount; ++id) before.push_back(shown->Edit(static_cast<CertControl>(id))->geometry());
  for (CertControl line : {kCause1bVal, kCause1cVal, kCause1dVal, kCause2Val}) {
    QTest::mouseClick(shown->Edit(line), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), shown->Edit(line));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    EXPECT_FALSE(shown->FieldLabel(line)->isVisible()) << shown->Edit(line)->objectName().toStdString();
  }
  for (int id = 0; id < kCertControlCount; ++id) {
    EXPECT_EQ(shown->Edit(static_cast<CertControl>(id))->geometry(), before[static_cast<size_t>(id)])
        << shown->Edit(static_cast<CertControl>(id))->objectName().toStdString();
  }
  form->Close();
}

TEST_F(CertLayoutTest, TheNextCertificateOpensWithTheViewAtItsFirstField) {
  // A screen too small for the form: the view follows the focus to the right and comes back to
  // the certificate number with the next certificate.
  Batch({"000001", "000002"});
  auto form = OpenOn(640, 480);
  QScrollArea* view = shown->ScrollBox();
  ASSERT_TRUE(view->horizontalScrollBar()->isVisible());
  QTest::mouseClick(shown->Edit(kTobUseVal), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), shown->Edit(kTobUseVal));
  EXPECT_GT(view->horizontalScrollBar()->value(), 0);
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  ASSERT_EQ(form->Text(kCertVal), "000002");
  EXPECT_EQ(QApplication::focusWidget(), shown->Edit(kCertVal));
  EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
  QWidget* label = shown->FieldLabel(kCertVal);
  EXPECT_TRUE(view->viewport()->rect().contains(QRect(label->mapTo(view->viewport(), QPoint(0, 0)), label->size())));
  form->Close();
}

// On a screen too small for the form, each field the coder clicks into comes into view with the
// label in front of it; and a window made smaller keeps the focused field in view at once, not
// only from the next key on.
TEST_F(CertLayoutTest, TheFocusedFieldStaysInViewWithItsLabelAndAcrossAResize) {
  Batch({"000001"});
  auto form = OpenOn(640, 480);
  QScrollArea* view = shown->ScrollBox();
  QWidget* viewport = view->viewport();
  const auto inView = [&](QWidget* w) {
    return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
  };
  for (int id = 0; id < kCertControlCount; ++id) {
    const auto control = static_cast<CertControl>(id);
    TMaskEdit* edit = shown->Edit(control);
    QWidget* label = shown->FieldLabel(control);
    if (label == nullptr || !label->isVisible() || !edit->isVisible() || !edit->isEnabled()) continue;
    // (A field that, with its label, is larger than the view shows the row with the caret.)
    const QRect both = edit->geometry().united(label->geometry());
    if (both.width() + 16 > viewport->width() || both.height() + 16 > viewport->height()) continue;
    QTest::mouseClick(edit, Qt::LeftButton);
    if (QApplication::focusWidget() != edit) continue;  // a field the form sends the focus on from
    QApplication::processEvents();
    EXPECT_TRUE(inView(edit)) << edit->objectName().toStdString();
    EXPECT_TRUE(inView(label)) << edit->objectName().toStdString();
  }
  form->Close();

  auto large = OpenOn(1920, 1080);
  view = shown->ScrollBox();
  viewport = view->viewport();
  QTest::mouseClick(shown->Edit(kCertifierVal), Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), shown->Edit(kCertifierVal));
  shown->SetScreenArea(QRect(0, 0, 640, 480));
  shown->resize(600, 400);
  QApplication::processEvents();
  ASSERT_TRUE(view->horizontalScrollBar()->isVisible() || view->verticalScrollBar()->isVisible());
  EXPECT_TRUE(inView(shown->Edit(kCertifierVal)));
  large->Close();
}

TEST_F(CertLayoutTest, AClickIntoALaterRowOfALongFieldPutsTheCaretThere) {
  Batch({"000001"});
  auto form = OpenOn(1024, 768);
  auto* line = qobject_cast<TCertFieldEdit*>(shown->Edit(kCause2Val));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->Wrapping());
  const QString text = QString(30, 'A') + " " + QString(200, 'B');
  form->Model().SetText(kCause2Val, ToLatin(text));
  shown->Refresh();
  const auto rows = line->ShownRows();
  ASSERT_GE(rows.size(), 2u);
  // The second row starts after the blank between the two words.
  EXPECT_EQ(rows[1].first, 31);
  const QRect area = line->TextRect();
  const QPoint secondRow(area.left() + line->fontMetrics().horizontalAdvance(QStringLiteral("BBB")),
                         area.top() + line->fontMetrics().lineSpacing() + line->fontMetrics().height() / 2);
  QTest::mouseClick(line, Qt::LeftButton, {}, secondRow);
  EXPECT_EQ(form->Model().ActiveControl(), kCause2Val);
  EXPECT_EQ(form->Model().Control(kCause2Val).engine.Caret(), static_cast<size_t>(rows[1].first + 3));
  form->Close();
}

}  // namespace
}  // namespace plox
