// The menu state of the coding front end's main window, without the toolkit: which items are
// enabled while a stage runs (-1), with no file (0), and with a file open, where the companion
// files of the current file that exist choose the sub-state (1 the converter's rejects .VRJ wait,
// 2 a fresh input, 3 the first stage left rejects .QRJ, 4 it left an .OIN, 5 the second stage
// left an .OBX). The files, not a stored state, decide. What the window shows is an item that is
// enabled and whose command is built.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plox::quil {

inline constexpr int kMenuStateRunning = -1;
inline constexpr int kMenuStateNoFile = 0;
inline constexpr int kMenuStateFileOpen = 1;

class TQuilMenuState {
 public:
  // Every item as at design.
  TQuilMenuState();

  // Whether a companion file of the current file exists; asked with ".VRJ", ".QRJ", ".OBX",
  // ".OIN", ".OST" and ".RAR".
  using CompanionExists = std::function<bool(const char* kind)>;

  // Applies a menu state. -1 disables the seven top-level menus and leaves every item as it was;
  // any other state enables them, then sets the items by the column of the state: 0 for 0, else
  // the sub-state from the companion files. Column 0 clears `fileOpen`. Last, a current file of
  // another kind than .QIN or .ANS has no Edit menu. Answers 1 for -1, else 0.
  int Update(int state, const std::string& currentFileName, const CompanionExists& exists, bool& fileOpen);

  // The column last applied (0 to 5); it stays while a stage runs.
  int Column() const { return column_; }
  bool Running() const { return running_; }

  bool Enabled(std::string_view name) const;
  void SetEnabled(std::string_view name, bool on);
  // What the window shows: enabled and built; nothing while a stage runs.
  bool Shown(std::string_view name) const;

 private:
  std::vector<bool> enabled_;
  int column_ = 0;
  bool running_ = false;
};

// The sub-state of an open file by the first test that holds: .VRJ 1, .QRJ 3, .OBX 5, .OIN 4,
// none of them 2.
int SubStateOf(const TQuilMenuState::CompanionExists& exists);

}  // namespace plox::quil
