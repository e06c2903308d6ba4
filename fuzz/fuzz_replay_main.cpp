// plox_fuzz_replay TARGET PATH...: runs one fuzz target over files as the fuzzer runs its seeds,
// each file's bytes once (a folder: each regular file in it, in name order). A broken promise of
// the code under test stops the program as it stops the fuzzer. Without paths, lists the targets.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_replay.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  using plox::fuzzing::kReplayTargets;
  if (argc < 2) {
    for (const auto* t = kReplayTargets; t->name != nullptr; ++t) std::printf("%s\n", t->name);
    return 0;
  }
  const auto* target = kReplayTargets;
  while (target->name != nullptr && std::strcmp(target->name, argv[1]) != 0) ++target;
  if (target->name == nullptr) {
    std::fprintf(stderr, "plox_fuzz_replay: no target %s\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> files;
  for (int i = 2; i < argc; ++i) {
    std::error_code ec;
    if (fs::is_directory(argv[i], ec)) {
      std::vector<fs::path> inside;
      for (const auto& entry : fs::directory_iterator(argv[i])) {
        if (entry.is_regular_file()) inside.push_back(entry.path());
      }
      std::sort(inside.begin(), inside.end());
      files.insert(files.end(), inside.begin(), inside.end());
    } else if (fs::is_regular_file(argv[i], ec)) {
      files.emplace_back(argv[i]);
    } else {
      std::fprintf(stderr, "plox_fuzz_replay: no file or folder %s\n", argv[i]);
      return 2;
    }
  }
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The bytes in a block of exactly their size, as the fuzzer hands them over.
    const std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
    std::memcpy(block.get(), bytes.data(), bytes.size());
    target->run(block.get(), bytes.size());
  }
  std::printf("%s: %zu inputs\n", target->name, files.size());
  return files.empty() ? 1 : 0;
}
