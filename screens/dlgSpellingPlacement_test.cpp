// The spelling checker over a certificate window that the coder has pushed half beyond an edge
// or a corner of the screen: each of its openings stands wholly on the screen's free area, also
// as a window manager frames it (under screens/under_window_manager, where a request to place
// the dialog can meet the manager while it frames the window).
// Before the toolkit's headers, whose "slots" keyword would rewrite a member of the engine's.
#include "entry/literal/engine_state.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/ModalDriver_test.h"
#include "entry/certificate/cert_test_support.h"
#include "entry/certificate/frmEditBrowseCert.h"
#include "entry/certificate/frmSpellClass.h"
#include "screens/window_manager_check.h"

namespace plox::screens {
namespace {

class SpellingPlacement : public cert_testing::CertFormTest {
 protected:
  SpellingPlacement() {
    host.viewFactory = [this](TEditBrowseCert& form) {
      auto window = std::make_unique<TfrmEditBrowseCert>(form);
      window->SetScreenArea(area);
      shown = window.get();
      return window;
    };
  }
  QRect area;
  TfrmEditBrowseCert* shown = nullptr;
};

TEST_F(SpellingPlacement, TheCheckerOpensOnTheScreenOverAFormHalfBeyondAnyEdge) {
  Batch({"000001"});
  const QRect screen = QApplication::primaryScreen()->availableGeometry();
  host.screen = {screen.width(), screen.height()};
  area = screen;
  auto form = ShownForm();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
  TfrmSpellClass speller;
  speller.SetScreenWidthForPlacement(QApplication::primaryScreen()->geometry().width());
  const QSize size = shown->frameGeometry().size();
  // From far beyond the left (or top) edge through the screen to far beyond the right (bottom).
  const int lefts[] = {screen.left() - size.width() * 2 / 3, screen.left() - size.width() / 2, screen.left(),
                       screen.right() - size.width() / 2, screen.right() - size.width() / 3};
  const int tops[] = {screen.top() - size.height() * 2 / 3, screen.top() - size.height() / 2, screen.top(),
                      screen.bottom() - size.height() / 2, screen.bottom() - size.height() / 3};
  for (int round = 0; round < 3; ++round) {
    for (int left : lefts) {
      for (int top : tops) {
        shown->move(left, top);
        QApplication::processEvents();
        const std::string where = "the form at " + std::to_string(left) + "," + std::to_string(top);
        testing::ModalDriver driver;
        driver.Then([&](QWidget* dialog) {
          // Under a window manager, its frame as the manager draws it once it has placed it (the
          // toolkit's own idea of the frame can lag behind the manager's).
          if (UnderWindowManager()) {
            for (const std::string& fault : StackingAndFrameFaults(dialog)) ADD_FAILURE() << where << ": " << fault;
          } else {
            EXPECT_EQ(testing::OffScreen(dialog), "") << where;
          }
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        speller.Run("PNEUMONA", {"PNEUMONIA"}, form.get());
      }
    }
  }
  form->Close();
}

}  // namespace
}  // namespace plox::screens
