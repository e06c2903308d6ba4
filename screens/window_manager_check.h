// What a coder sees of the program's windows under a real window manager (the dialog checks run
// so by screens/under_window_manager): the manager's stacking order of the windows it manages
// (_NET_CLIENT_LIST_STACKING, bottom to top), each window's frame as the manager draws it
// (_NET_FRAME_EXTENTS around the window) and the screen's free area (_NET_WORKAREA), read from
// the X server the program is connected to.
#pragma once

#include <QRect>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace plox::screens {

// True when the program runs on an X server whose window manager says it is there
// (_NET_SUPPORTING_WM_CHECK on the root window).
bool UnderWindowManager();

// The managed windows, bottom to top.
std::vector<std::uint32_t> StackingOrder();
// The screen's free area on the current desktop.
QRect FreeArea();
// The frame of the X window `window` on the screen: the window and the manager's frame around it;
// none while the manager has not framed it.
std::optional<QRect> FrameOf(std::uint32_t window);

// What is wrong with the shown window `shown` as the window manager shows it: one line when a
// shown window of the program stands above it, one when its frame is not wholly on the free area;
// empty when neither. Waits (up to five seconds, as a loaded machine may need) for the manager to
// settle, so that a window the manager is still placing or raising is not taken for a fault.
std::vector<std::string> StackingAndFrameFaults(QWidget* shown);

// Saves the whole screen, window manager's frames and all, as a PNG file; false when it cannot.
bool SaveScreen(const std::string& file);

}  // namespace plox::screens
