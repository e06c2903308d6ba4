// The data-entry program's main menu as data: every item in the order of the window, with its
// caption, short-cut, help context and separator, and whether its command is built. The main
// window builds its menu bar from this table; the menu-state machine (clsMenuState.h) enables
// the items by name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/base/MenuItemDef.h"

namespace plox {

// Every item, top-level menus included, in the order of the window: each top-level menu is
// followed by its items.
std::span<const TMenuItemDef> MainMenuItems();

// The index of a named item in MainMenuItems(); nothing for an unknown name.
std::optional<std::size_t> MenuItemIndex(std::string_view name);
const TMenuItemDef* FindMenuItem(std::string_view name);

// Whether the command behind an item exists yet. An item whose command is not built stays
// disabled whatever the menu state says, so that no item does nothing when chosen. Top-level
// menus count as built. This is the one place that says which commands are built; the main
// window connects a handler for exactly these items.
bool IsCommandBuilt(std::string_view name);

}  // namespace plox
