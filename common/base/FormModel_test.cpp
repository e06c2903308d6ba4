// The form model: focus moves with their exit and enter handlers and redirections, texts set by
// the program, and the stages of one keystroke in their order.
#include "common/base/FormModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plox {
namespace {

class FormModelTest : public ::testing::Test {
 protected:
  FormModelTest() {
    a = model.AddControl("A", "cccc;0; ", 4);
    b = model.AddControl("B", "99/99;1; ", 5);
    c = model.AddControl("C", "", 6);
    for (int id : {a, b, c}) {
      FormControl& control = model.Control(id);
      const std::string name = control.name;
      control.onEnter = [this, name] { log.push_back("enter " + name); };
      control.onExit = [this, name] { log.push_back("exit " + name); };
      control.onChange = [this, id, name] {
        log.push_back("change " + name + " " + model.Text(id) + " @" + std::to_string(model.Control(id).engine.Caret()));
      };
    }
  }
  FormModel model;
  int a = 0, b = 0, c = 0;
  std::vector<std::string> log;
};

TEST_F(FormModelTest, AMoveRunsTheExitOfTheControlLeftThenTheEnterOfTheOneEntered) {
  model.SetFocus(a);
  model.SetFocus(b);
  EXPECT_EQ(log, (std::vector<std::string>{"enter A", "exit A", "enter B"}));
  EXPECT_EQ(model.ActiveControl(), b);
  log.clear();
  model.SetFocus(b);  // already there: nothing runs
  EXPECT_TRUE(log.empty());
}

TEST_F(FormModelTest, HandlersThatSendTheFocusBackOrElsewhereDecideWhereItEnds) {
  model.SetFocus(a);
  // An exit check that refuses keeps the focus: the control it would have entered never is.
  model.Control(a).onExit = [this] {
    log.push_back("exit A refuses");
    model.SetFocus(a);
  };
  log.clear();
  model.SetFocus(b);
  EXPECT_EQ(log, (std::vector<std::string>{"exit A refuses"}));
  EXPECT_EQ(model.ActiveControl(), a);

  // An exit handler that sends the focus elsewhere: that control is entered instead.
  model.Control(a).onExit = [this] {
    log.push_back("exit A to C");
    model.SetFocus(c);
  };
  log.clear();
  model.SetFocus(b);
  EXPECT_EQ(log, (std::vector<std::string>{"exit A to C", "enter C"}));
  EXPECT_EQ(model.ActiveControl(), c);

  // An enter handler that passes the focus on: the control is left again.
  model.Control(b).onEnter = [this] {
    log.push_back("enter B passes");
    model.SetFocus(a);
  };
  model.Control(a).onExit = [this] { log.push_back("exit A"); };
  log.clear();
  model.SetFocus(b);
  EXPECT_EQ(log, (std::vector<std::string>{"exit C", "enter B passes", "exit B", "enter A"}));
  EXPECT_EQ(model.ActiveControl(), a);
}

TEST_F(FormModelTest, ControlsThatCannotTakeTheFocusAreSkipped) {
  model.Control(b).visible = false;
  model.SetFocus(a);
  model.SetFocus(b);
  EXPECT_EQ(model.ActiveControl(), a);
  EXPECT_EQ(model.NextTabStop(a, true), c);
  model.Control(c).tabStop = false;
  EXPECT_EQ(model.NextTabStop(a, true), a);  // wraps round to itself
  EXPECT_EQ(model.NextTabStop(a, false), a);
}

TEST_F(FormModelTest, ATextSetByTheProgramRunsTheChangeHandlerWithTheCaretAt0) {
  model.SetFocus(b);
  model.KeyDown(vk::End);
  log.clear();
  model.SetText(b, "12/31");
  model.SetText(a, "ab");
  EXPECT_EQ(log, (std::vector<std::string>{"change B 12/31 @0", "change A ab @0"}));
}

TEST_F(FormModelTest, OneKeystrokeRunsItsStagesInOrderAndTheQueuedMovesLast) {
  model.SetFocus(a);
  log.clear();
  model.onFormKeyDown = [this](int& key, ShiftState) {
    log.push_back("form down " + std::to_string(key));
    model.QueueFocus(c);
  };
  model.Control(a).onKeyDown = [this](int& key, ShiftState) { log.push_back("A down " + std::to_string(key)); };
  model.onFormKeyPress = [this](char& ch) { log.push_back(std::string("form press ") + ch); };
  model.Control(a).onKeyPress = [this](char& ch) {
    log.push_back(std::string("A press ") + ch);
    ch = 'Z';  // a filter may replace the character
  };
  model.KeyDown('X', {}, 'x');
  EXPECT_EQ(log, (std::vector<std::string>{"form down 88", "A down 88", "form press x", "A press x",
                                           "change A Z @1", "exit A", "enter C"}));
}

TEST_F(FormModelTest, ClearingTheKeyStopsItsEditingNotItsCharacter) {
  model.SetFocus(a);
  model.SetText(a, "abcd");
  model.Control(a).onKeyDown = [](int& key, ShiftState) { key = 0; };
  model.KeyDown(vk::Delete);
  EXPECT_EQ(model.Text(a), "abcd");  // Delete's own editing did not happen
  model.KeyDown('Q', {}, 'q');
  EXPECT_EQ(model.Text(a), "qbcd");  // the character still came
  model.Control(a).onKeyPress = [](char& ch) { ch = 0; };
  model.KeyDown('R', {}, 'r');
  EXPECT_EQ(model.Text(a), "qbcd");  // a key-press filter drops it
}

TEST_F(FormModelTest, EditingKeysAndReadOnlyControls) {
  model.SetFocus(b);
  for (char ch : std::string("1231")) model.KeyDown('0' + (ch - '0'), {}, ch);
  EXPECT_EQ(model.Text(b), "12/31");
  model.KeyDown(vk::Back, {}, '\b');
  EXPECT_EQ(model.Control(b).engine.EditText(), "12/3 ");
  model.KeyDown(vk::Home);
  model.KeyDown(vk::Delete);
  EXPECT_EQ(model.Control(b).engine.EditText(), " 2/3 ");
  model.KeyDown(vk::End, ShiftState{true, false, false});
  EXPECT_EQ(model.Control(b).engine.SelLength(), 5u);
  model.Control(b).readOnly = true;
  log.clear();
  model.KeyDown('7', {}, '7');
  model.KeyDown(vk::Delete);
  EXPECT_EQ(model.Control(b).engine.EditText(), " 2/3 ");
  EXPECT_TRUE(log.empty());
}

TEST_F(FormModelTest, BackspaceIsAKeyOfAMaskedEditAndACharacterOfAPlainOne) {
  // A masked edit acts on the key: a handler that takes the key stops it, and the character that
  // follows changes nothing.
  model.SetFocus(a);
  for (char ch : std::string("abc")) model.KeyDown(ch - 'a' + 'A', {}, ch);
  model.KeyDown(vk::Back, {}, '\b');
  EXPECT_EQ(model.Text(a), "ab");
  model.Control(a).onKeyDown = [](int& key, ShiftState) {
    if (key == vk::Back) key = 0;
  };
  model.KeyDown(vk::Back, {}, '\b');
  EXPECT_EQ(model.Text(a), "ab");
  // A plain edit acts on the character, even when a handler took the key.
  model.SetFocus(c);
  for (char ch : std::string("xyz")) model.KeyDown(ch - 'a' + 'A', {}, ch);
  model.Control(c).onKeyDown = [](int& key, ShiftState) { key = 0; };
  model.KeyDown(vk::Back, {}, '\b');
  EXPECT_EQ(model.Text(c), "xy");
}

TEST_F(FormModelTest, QueuedMovesCanBeDropped) {
  model.SetFocus(a);
  model.onFormKeyDown = [this](int&, ShiftState) {
    model.QueueFocus(c);
    model.DropQueuedFocus();  // the form closed while the key was handled
  };
  model.KeyDown('X', {}, 'x');
  EXPECT_EQ(model.ActiveControl(), a);
}

TEST_F(FormModelTest, AKeystrokeEndedByTheFormReachesNoControl) {
  // The form's handler (or the control's own) closes the form: what is left of the keystroke,
  // and the moves queued, go nowhere; the next keystroke is whole again.
  for (int stage = 0; stage < 3; ++stage) {
    model.SetFocus(a);
    model.SetText(a, "");
    log.clear();
    model.onFormKeyDown = [this, stage](int& key, ShiftState) {
      log.push_back("form down");
      model.QueueFocus(c);
      if (stage == 0) {
        key = vk::Return;
        model.EndKeystroke();
      }
    };
    model.Control(a).onKeyDown = [this, stage](int&, ShiftState) {
      log.push_back("A down");
      if (stage == 1) model.EndKeystroke();
    };
    model.onFormKeyPress = [this](char&) { log.push_back("form press"); };
    model.Control(a).onKeyPress = [this, stage](char&) {
      log.push_back("A press");
      if (stage == 2) model.EndKeystroke();
    };
    model.KeyDown('X', {}, 'x');
    const std::vector<std::vector<std::string>> expected = {
        {"form down"}, {"form down", "A down"}, {"form down", "A down", "form press", "A press"}};
    EXPECT_EQ(log, expected[static_cast<size_t>(stage)]) << stage;
    EXPECT_EQ(model.Text(a), "") << stage;
    EXPECT_EQ(model.ActiveControl(), a) << stage;
  }
  // A Tab or an editing key whose keystroke the form ended moves nothing and edits nothing.
  model.Control(a).onKeyDown = nullptr;
  model.Control(a).onKeyPress = nullptr;
  model.onFormKeyDown = [this](int&, ShiftState) { model.EndKeystroke(); };
  for (int key : {vk::Tab, vk::Delete}) {
    model.SetFocus(a);
    model.SetText(a, "ab");
    model.Control(a).engine.SetCaret(0);
    model.KeyDown(key);
    EXPECT_EQ(model.ActiveControl(), a) << key;
    EXPECT_EQ(model.Text(a), "ab") << key;
  }
  model.SetText(a, "");
  model.onFormKeyDown = nullptr;
  model.onFormKeyPress = nullptr;
  model.KeyDown('Y', {}, 'y');
  EXPECT_EQ(model.Text(a), "y");
  model.EndKeystroke();  // outside a keystroke: nothing
  model.KeyDown('Z', {}, 'z');
  EXPECT_EQ(model.Text(a), "yz");
}

TEST_F(FormModelTest, TabMovesBetweenTabStopsAndTypesNothing) {
  model.SetFocus(a);
  model.KeyDown(vk::Tab, {}, '\t');
  EXPECT_EQ(model.ActiveControl(), b);
  model.KeyDown(vk::Tab, ShiftState{true, false, false}, '\t');
  EXPECT_EQ(model.ActiveControl(), a);
  model.KeyDown(vk::Tab, ShiftState{true, false, false}, '\t');
  EXPECT_EQ(model.ActiveControl(), c);  // wraps to the last
  EXPECT_EQ(model.Text(c), "");
  // A key-down handler that takes Tab keeps the focus where it is.
  model.onFormKeyDown = [](int& key, ShiftState) {
    if (key == vk::Tab) key = 0;
  };
  model.KeyDown(vk::Tab, {}, '\t');
  EXPECT_EQ(model.ActiveControl(), c);
}

}  // namespace
}  // namespace plox
