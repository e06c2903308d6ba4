// Shows the help file with the desktop's viewer (the help unit's opener on the Qt side).
#pragma once

namespace plox {

void InstallDesktopHelpOpener();

}  // namespace plox
