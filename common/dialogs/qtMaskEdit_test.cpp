// The masked edit widget: keys, clipboard and the change event go through the mask engine.
#include "common/dialogs/qtMaskEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace plox {
namespace {

TEST(qtMaskEdit, KeysAndClipboardFollowTheMask) {
  TMaskEdit edit("99/99/9999;1; ", 10);
  EXPECT_EQ(edit.text(), "  /  /    ");  // the empty mask is shown
  std::vector<int> carets;
  QObject::connect(&edit, &TMaskEdit::changed, [&] { carets.push_back(edit.cursorPosition()); });

  QTest::keyClicks(&edit, "03a15");  // the letter is refused
  EXPECT_EQ(edit.Text(), "03/15/    ");
  EXPECT_EQ(carets, (std::vector<int>{1, 3, 4, 6}));  // the caret is placed before the event

  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.Text(), "03/1 /    ");
  EXPECT_EQ(edit.cursorPosition(), 4);

  QApplication::clipboard()->setText(QStringLiteral("5/2003"));
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.Text(), "03/15/2003");

  edit.SetText("12/31/1999");
  EXPECT_EQ(edit.cursorPosition(), 0);
  edit.setSelection(0, 2);
  QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);  // cut blanks the positions
  EXPECT_EQ(QApplication::clipboard()->text(), "12");
  EXPECT_EQ(edit.Text(), "  /31/1999");
}

TEST(qtMaskEdit, UpperCaseAndPlainEdit) {
  TMaskEdit name("aaaaaaa;0; ", 7);
  name.SetUpperCase(true);
  QTest::keyClicks(&name, "abc.d");
  EXPECT_EQ(name.Text(), "ABCD");
  name.setReadOnly(true);
  QTest::keyClicks(&name, "e");
  EXPECT_EQ(name.Text(), "ABCD");

  TMaskEdit plain("", 5);
  plain.SetText("ACE");
  plain.setCursorPosition(1);
  QTest::keyClicks(&plain, "bxyz");  // inserts, up to the maximum length
  EXPECT_EQ(plain.Text(), "AbxCE");
}

}  // namespace
}  // namespace plox
