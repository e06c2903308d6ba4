// A temporary folder for tests, removed with everything in it when the object goes, the whole
// content of a file as tests compare it, and an environment variable set for a test's scope.
#pragma once

#include <filesystem>
#include <optional>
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

// Sets (or, for a null value, removes) an environment variable and restores it at the end of the
// scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace plox
