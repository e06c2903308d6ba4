#include "common/platform/test_folder.h"

#include "common/platform/atomic_file.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace plox {

TestFolder::TestFolder() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "plox-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TestFolder::~TestFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string FileBytes(const std::filesystem::path& path) {
  std::string bytes;
  ReadWholeFile(path, bytes);
  return bytes;
}

}  // namespace plox
