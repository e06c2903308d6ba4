/*
 * Keeps the main menu as one constant table and decides which of its entries are enabled in a
 * given state. The lookup and the span both hand out views into that table, which lives as long as
 * the program, so callers free nothing. The state rule does not read the table: it builds a fresh
 * set of names, and those strings must match the table's names exactly, since nothing here
 * compares the two.
 */
#include "converter/app/ConverterMenu.h"

#include <iterator>

namespace plox::vorel200 {

namespace {

constexpr bool kSep = true;
constexpr bool kNoSep = false;

// name, menu, caption, short-cut, help context, separator after, visible, enabled
constexpr TMenuItemDef kItems[] = {
    {"FileMenu", "", "&File", "", 78, kNoSep, true, true},
    {"FileOpen", "FileMenu", "&Open", "F2", 79, kNoSep, true, true},
    {"FileClose", "FileMenu", "&Close", "Ctrl+F4", 85, kSep, true, true},
    {"FileExit", "FileMenu", "E&xit", "Alt+X", 86, kNoSep, true, true},

    {"ProcessMenu", "", "&Process", "", 81, kNoSep, true, true},
    {"ProcessAll", "ProcessMenu", "&All Records", "", 81, kNoSep, true, true},

    {"ReportsMenu", "", "&View/Reports", "", 166, kNoSep, true, true},
    {"ReportsRejects", "ReportsMenu", "VOREL &Rejects", "", 84, kNoSep, true, true},
    {"Reports100Stats", "ReportsMenu", "VOREL &100 Statistics", "", 82, kNoSep, true, true},
    {"Reports200Stats", "ReportsMenu", "VOREL &200 Statistics", "", 83, kNoSep, true, true},

    {"ToolsMenu", "", "&Tools", "", 10, kNoSep, true, true},
    {"SequenceCheck", "ToolsMenu", "Sequence &Check", "", 80, kNoSep, true, true},
    {"ToolsOptions", "ToolsMenu", "&Options", "", 87, kNoSep, true, true},

    {"HelpMenu", "", "&Help", "", 16, kNoSep, true, true},
    {"HelpContents", "HelpMenu", "&Contents", "F1", 10, kNoSep, true, true},
    {"HelpIndex", "HelpMenu", "&Index", "", 90, kSep, false, true},
    {"HelpAbout", "HelpMenu", "&About", "", 91, kNoSep, true, true},
};

// Keep in step with the rows whose menu column is empty: the rule would not enable a new top-level
// menu missing here.
constexpr const char* kTopMenus[] = {"FileMenu", "ProcessMenu", "ReportsMenu", "ToolsMenu", "HelpMenu"};

}  // namespace

std::span<const TMenuItemDef> ConverterMenuItems() { return kItems; }

// Compares whole names with case, so "FileOpen" is found while "fileopen" gives null.
const TMenuItemDef* FindConverterMenuItem(std::string_view name) {
  for (const TMenuItemDef& item : kItems) {
    if (name == item.name) return &item;
  }
  return nullptr;
}

TMenuStateResult MenuStateFor(int state, const std::function<bool(const char* kind)>& reportExists) {
  TMenuStateResult result;
  // Every item starts disabled; while a run is active the top-level menus are off as well.
  if (state == kMenuStateRunning) return result;
  std::set<std::string>& on = result.enabled;
  on.insert(std::begin(kTopMenus), std::end(kTopMenus));
  on.insert({"FileExit", "HelpContents", "HelpAbout"});
  // Returns before reportExists is called, so the callback may be empty in this state. The set
  // ends with eight names: three menus and five items.
  if (state == kMenuStateNoFile) {
    on.erase("ProcessMenu");
    on.erase("ReportsMenu");
    on.insert({"FileOpen", "ToolsOptions"});
    return result;
  }
  if (reportExists(".1ST")) on.insert("Reports100Stats");
  if (reportExists(".2ST")) on.insert("Reports200Stats");
  if (reportExists(".VRJ")) on.insert("ReportsRejects");
  if (state == kMenuStateFileOpen) {
    // FileOpen and ToolsOptions are left out, so they are enabled only while no file is open.
    on.insert({"ProcessMenu", "FileClose", "ProcessAll", "SequenceCheck"});
  } else {
    result.errorInStatus = true;
  }
  return result;
}

}  // namespace plox::vorel200
