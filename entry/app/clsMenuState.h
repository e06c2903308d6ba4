// The menu-state machine of the data-entry program's main window: which menu items are enabled
// in each state of the open batch. Toolkit-free; the main window shows the answer.
//
// States: 0 batch open with records, 1 no batch open, 2 batch open without records,
// 3 Generate VOREL200 File on, 4 Generate VOREL200 File off, 5 long command running.
#pragma once

#include <string_view>
#include <vector>

namespace plox {

class TMenuState {
 public:
  // Every item as at design: enabled except those the menu table marks disabled.
  TMenuState();

  // Applies a state; any other value than 0 to 5 changes nothing.
  void SetMenuState(int state);

  // What the window's show handler does with the coder-statistics setting: Coder Statistics and
  // Export Coder Statistics follow it; with it on the two parent menus are enabled, then each is
  // disabled when the items it depends on are all disabled.
  void ApplyCoderStatistics(bool on);

  // The logical state of an item (unknown names read false).
  bool Enabled(std::string_view name) const;
  void SetEnabled(std::string_view name, bool on);
  // What the window shows: enabled and its command built (top-level menus need only be enabled).
  bool Shown(std::string_view name) const;

  // Sets every item (for tests and the window's start).
  void SetAll(bool on);

 private:
  void ApplyParentRule();
  std::vector<bool> enabled_;
};

}  // namespace plox
