// A temporary folder for tests, removed with everything in it when the object goes, and the
// whole content of a file as tests compare it.
#pragma once

#include <filesystem>
#include <string>

namespace plox {

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Every byte of the file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& path);

}  // namespace plox
