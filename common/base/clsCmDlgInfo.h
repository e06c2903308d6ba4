// The description of an open-file dialog: the utilities data module copies the first five texts
// into its dialog and, when the user confirms, writes the chosen full file name into FileName.
#pragma once

#include <string>

namespace plox {

struct TFileCmDlgInfo {
  std::string Title = "Open File";
  std::string InitialDir;
  std::string FileName;
  std::string DefaultExt;
  std::string Filter;
  std::string Spare;
};

}  // namespace plox
