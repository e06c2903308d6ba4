// What the dialog checks of the three programs share: a command of a main window chosen, and the
// new-file-name dialog inspected and answered.
#pragma once

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/dialogs/DialogFit_test.h"
#include "common/dialogs/dlgNewFileQuery.h"
#include "common/dialogs/qtMaskEdit.h"

namespace plox::screens {

// Chooses the command `action` of the main window `form`, which must be there and enabled.
template <class MainWindow>
void ChooseCommand(MainWindow& form, const char* action) {
  QAction* item = form.Action(action);
  ASSERT_NE(item, nullptr) << action;
  ASSERT_TRUE(item->isEnabled()) << action;
  item->trigger();
}

// The new-file-name dialog, inspected as `name`, answered with `file` and OK.
inline std::function<void(QWidget*)> NameTheNewFile(const std::string& name, const std::string& file) {
  return [name, file](QWidget* shown) {
    testing::Inspect(name, shown);
    auto* query = dynamic_cast<TNewFileQuery*>(shown);
    ASSERT_NE(query, nullptr);
    QTest::keyClicks(query->NewFileName(), QString::fromStdString(file));
    QTest::mouseClick(query->OKbtn(), Qt::LeftButton);
  };
}

}  // namespace plox::screens
