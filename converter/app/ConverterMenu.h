// The converter's main menu as data: every item in the order of the window with its caption,
// short-cut, help context and separator, and the menu-state rule that enables them. The main
// window builds its menu bar from the table; the rule is toolkit-free.
#pragma once

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "common/base/MenuItemDef.h"

namespace plox::vorel200 {

// Every item, each top-level menu followed by its items.
std::span<const TMenuItemDef> ConverterMenuItems();
const TMenuItemDef* FindConverterMenuItem(std::string_view name);

inline constexpr int kMenuStateRunning = -1;
inline constexpr int kMenuStateNoFile = 0;
inline constexpr int kMenuStateFileOpen = 1;
inline constexpr const char* kErrorInStatus = "Error In Status";

// What a menu state makes of the items.
struct TMenuStateResult {
  std::set<std::string> enabled;  // the names of the enabled items (top-level menus included)
  bool errorInStatus = false;     // an unknown state: "Error In Status" is to be shown
};

// The menu-state rule: -1 while a run is active (everything off), 0 with no file open, 1 with a
// file open, where the three View items follow the report files beside the open file
// (`reportExists` is asked for ".1ST", ".2ST" and ".VRJ"). Any other state keeps the menus of
// state 1 without its file commands, lights the View items by the same file tests and asks for
// "Error In Status".
TMenuStateResult MenuStateFor(int state, const std::function<bool(const char* kind)>& reportExists);

}  // namespace plox::vorel200
