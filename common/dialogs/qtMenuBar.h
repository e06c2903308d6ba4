// A main window's menu bar built from its program's menu table (MenuItemDef.h), and the F1 key on
// a highlighted menu item, which opens the help at that item's context.
#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>

#include "common/base/MenuItemDef.h"

class QAction;
class QEvent;
class QMenu;
class QMenuBar;
class QObject;

namespace plox {

struct TMenuBarParts {
  std::map<std::string, QAction*> actions;  // every item by name, top-level menus included
  std::map<std::string, QMenu*> menus;      // the top-level menus by name
};

// The action or menu of that name in one of those maps; null when there is none.
template <class T>
T* Named(const std::map<std::string, T*>& parts, const std::string& name) {
  auto it = parts.find(name);
  return it == parts.end() ? nullptr : it->second;
}

// Adds the items to `bar`: captions, short-cuts, help contexts (the action's property
// "helpContext"), visibility and separators. Every top-level menu gets `filter` as its event
// filter (see MenuHelpKey); choosing an item for which `handles` answers true runs `run` with
// its name.
TMenuBarParts BuildMenuBar(QMenuBar* bar, std::span<const TMenuItemDef> items, QObject* filter,
                           const std::function<bool(const std::string& name)>& handles,
                           const std::function<void(const std::string& name)>& run);

// Gives `menu` the width at which every caption of its items, hidden ones included, is drawn
// whole: the style measures a caption with its mnemonic marker when it decides to shorten it,
// though it sized the menu by the caption without. BuildMenuBar fits each menu; call it again
// after a menu's font changes.
void FitMenuToItems(QMenu* menu);

// For the event filter of a menu: F1 on a highlighted item closes the menu and opens the help at
// the item's context (`noItemContext` when none is highlighted), instead of the short-cut that
// F1 is elsewhere. True when the event was taken.
bool MenuHelpKey(QObject* watched, QEvent* event, int noItemContext);

}  // namespace plox
