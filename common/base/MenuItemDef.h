// One item of a program's main menu as data: the programs keep their menus as tables of these, in
// the order of the window (each top-level menu followed by its items), and their main windows
// build the menu bar from the table (qtMenuBar.h).
#pragma once

namespace plox {

struct TMenuItemDef {
  const char* name;      // the item's name ("FileOpen"); the form's action carries it as object name
  const char* menu;      // the top-level menu it belongs to ("FileMenu"); empty for a top-level menu
  const char* caption;   // with "&" before the mnemonic letter
  const char* shortcut;  // "Ctrl+F2", "F2", ... or empty
  int helpContext;       // 0: none
  bool separatorAfter;
  bool visibleAtDesign;
  bool enabledAtDesign;
};

// True for a top-level menu (which opens its items and runs no command).
inline bool IsTopLevelMenu(const TMenuItemDef& item) { return item.menu[0] == '\0'; }

}  // namespace plox
