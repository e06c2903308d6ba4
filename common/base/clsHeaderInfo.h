// Seven texts that the data-entry controller owns and hands to its header dialog.
#pragma once

#include <array>
#include <string>

namespace plox {

struct THeaderInfo {
  std::array<std::string, 7> texts;
};

}  // namespace plox
