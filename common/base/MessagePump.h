// Lets the application process its pending window messages from inside a long run, so that a
// Cancel button can be pressed and windows repaint. The Qt side installs the pump of its event
// loop; without one (batch mode, logic tests) the call does nothing.
#pragma once

#include <functional>

namespace plox {

void ProcessMessages();
// Installs the pump; an empty function removes it.
void SetProcessMessagesHook(std::function<void()> hook);

}  // namespace plox
