// The main menu of the coding front end as data: every item in the order of the window with its
// caption, component name, short-cut and help context (the contexts the window's constructor
// assigns), and which commands are built. The main window builds its menu bar from the table.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "common/base/MenuItemDef.h"

namespace plox::quil {

// Every item, each top-level menu followed by its items.
std::span<const TMenuItemDef> QuilMenuItems();
const TMenuItemDef* FindQuilMenuItem(std::string_view name);
std::optional<size_t> QuilMenuItemIndex(std::string_view name);

// The seven top-level menus, in the order of the menu bar.
std::span<const char* const> QuilTopMenus();

// The menus that set their own help context again when they are opened, with that context.
struct TMenuOpenHelp {
  const char* menu;
  int helpContext;
};
std::span<const TMenuOpenHelp> QuilMenuOpenHelp();

// True when the program carries out the item's command (a top-level menu only opens its items,
// so it always counts). Any other item stays disabled whatever the menu state says.
bool IsQuilCommandBuilt(std::string_view name);

}  // namespace plox::quil
