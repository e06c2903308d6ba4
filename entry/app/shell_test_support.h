// Fixtures of the data-entry program's tests: a program folder whose settings point at a data
// folder and a table folder holding the sample dictionary and a state table.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/platform/atomic_file.h"

namespace plox::testing_support {

inline void PrepareProgramFolders(const std::filesystem::path& program, const std::filesystem::path& data,
                                  const std::filesystem::path& tables, const std::string& states) {
  namespace fs = std::filesystem;
  for (const fs::path& folder : {program, data, tables}) fs::create_directories(folder);
  const fs::path sample = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
  for (const auto& entry : fs::directory_iterator(sample)) {
    fs::copy_file(entry.path(), tables / entry.path().filename(), fs::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(WriteFileAtomically(tables / "States03.txt", states));
  ASSERT_TRUE(WriteFileAtomically(program / "PLOX2003.ini",
                                  "[OmniVOREL]\r\nDataPath=" + data.string() + "\r\nTablePath=" + tables.string() +
                                      "\r\nAutoOpenLastFileOpened=false\r\nLastFileOpened=Empty\r\n"));
}

}  // namespace plox::testing_support
