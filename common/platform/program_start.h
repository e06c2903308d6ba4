// What a program decides from its environment before it makes any window: where its program
// folder is, and whether there is a display to show windows on.
#pragma once

#include <optional>
#include <string>

namespace plox {

// The folder of the program: the environment variable PLOX_PROGRAM_FOLDER when set (the demo
// sets it to the folder of its settings file), else the folder of the running program's file.
// An error text when the variable names no existing folder.
inline constexpr const char* kProgramFolderVariable = "PLOX_PROGRAM_FOLDER";
std::optional<std::string> ApplyProgramFolderFromEnvironment();

// True when windows can be shown: $DISPLAY or $WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names a
// platform.
bool DisplayAvailable();
// True when the chosen platform shows nothing to a person (offscreen, minimal): questions are
// then answered with their defaults and messages go to standard error.
bool HeadlessPlatform();

}  // namespace plox
