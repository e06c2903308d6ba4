// Placing a dialog by its frame: centred over a rectangle and pulled onto the screen's free
// area at each edge, and placed again each time it is shown while it stands where it was put.
#include "common/dialogs/qtDialogSupport.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(CentredFramePosition, CentredOverTheRectangleAndKeptOnTheScreenAtEachEdge) {
  const QRect screen(0, 0, 1024, 768);
  const QSize frame(200, 100);
  const struct {
    const char* where;
    QRect over;
    QPoint placed;
  } cases[] = {
      {"inside", QRect(100, 100, 400, 300), QPoint(200, 200)},
      {"near the right edge", QRect(900, 300, 200, 100), QPoint(824, 300)},
      {"beyond the right edge", QRect(1100, 300, 200, 100), QPoint(824, 300)},
      {"near the bottom edge", QRect(300, 700, 200, 100), QPoint(300, 668)},
      {"beyond the left and top edges", QRect(-300, -200, 200, 100), QPoint(0, 0)},
      {"just fitting at the right edge", QRect(824, 300, 200, 100), QPoint(824, 300)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(CentredFramePosition(frame, c.over, screen), c.placed);
  }
  // A screen that does not start at the origin (a second screen to the right of the first).
  EXPECT_EQ(CentredFramePosition(frame, QRect(2000, 300, 200, 100), QRect(1024, 0, 800, 600)), QPoint(1624, 300));
}

TEST(PlaceByFrame, AShownDialogIsPlacedAgainOverItsWindowUnlessTheOperatorMovedIt) {
  QWidget main;
  main.setGeometry(40, 40, 400, 300);
  main.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QDialog dialog(&main);
  dialog.resize(120, 80);
  CenterOverMainWindow(&dialog, &main);
  const auto centredOverMain = [&] {
    const QRect frame = dialog.frameGeometry();
    const QRect over = main.frameGeometry();
    return std::abs(frame.center().x() - over.center().x()) <= 1 && std::abs(frame.center().y() - over.center().y()) <= 1;
  };
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(centredOverMain());
  dialog.hide();

  // The main window moved: the dialog, left where it was put, comes up over it again.
  main.move(200, 150);
  QApplication::processEvents();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_TRUE(centredOverMain()) << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y();
  dialog.hide();

  // The operator put the dialog elsewhere: it comes up there.
  dialog.move(10, 20);
  const QPoint moved = dialog.pos();
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  EXPECT_EQ(dialog.pos(), moved);
  dialog.hide();
}

}  // namespace
}  // namespace plox
