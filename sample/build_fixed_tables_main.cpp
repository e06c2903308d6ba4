// plox_build_fixed_tables <source folder>... <table folder>
//
// Turns the readable text sources of the fixed-record tables ("<table file>.txt", for example
// "TABA.2KX.txt", or a source shared by several tables, "CVTERN.txt"; format in sample/README.md,
// layouts in common/tables/FixedTableLayouts.cpp) into the binary table files the converter and
// the coding stages search. Every source of every folder is
// built in a staging folder of its own beside the table folder, and the tables move into the
// table folder only when all of them are complete: a source that cannot be read or built leaves
// the table folder as it was.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"
#include "common/tables/FixedTable.h"

namespace fs = std::filesystem;
using namespace plox;

namespace {

// Says why the build stopped; false.
bool Refuse(const std::string& text) {
  std::fprintf(stderr, "plox_build_fixed_tables: %s\n", text.c_str());
  return false;
}

// Builds every source of `folder` into `staging`; `built` collects the table names.
bool BuildFolder(const fs::path& folder, const fs::path& staging, std::set<std::string>& built) {
  std::error_code ec;
  std::vector<fs::path> sources;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    if (entry.is_regular_file() && !FixedTableNameOfSource(entry.path().filename().string()).empty())
      sources.push_back(entry.path());
  if (ec) return Refuse("cannot read " + folder.string() + ": " + ec.message());
  for (const fs::path& source : sources) {
    const std::string name = FixedTableNameOfSource(source.filename().string());
    const std::vector<const FixedTableLayout*> layouts = FixedTableLayoutsOfSource(name);
    if (layouts.empty()) return Refuse(source.string() + ": no table layout is named " + name);
    std::string text;
    if (!ReadWholeFile(source, text)) return Refuse(source.string() + " could not be read");
    for (const FixedTableLayout* layout : layouts) {
      if (!built.insert(UpperAscii(layout->fileName)).second) return Refuse(source.string() + ": " + layout->fileName + " has two sources");
      std::string bytes;
      const RowReadResult result = BuildFixedTableFromText(*layout, text, source.filename().string(), bytes);
      if (result.status != RowReadResult::kRead) return Refuse(result.message);
      std::string error;
      if (!WriteFileAtomically(staging / layout->fileName, bytes, &error)) return Refuse(error);
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: plox_build_fixed_tables <source folder>... <table folder>\n");
    return 2;
  }
  fs::path target = fs::path(argv[argc - 1]).lexically_normal();
  if (target.filename().empty()) target = target.parent_path();
  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) {
    Refuse("cannot create " + target.string() + ": " + ec.message());
    return 1;
  }
  // A staging folder of this run's own, so that other table builders of the same build never
  // share it.
  std::string pattern = (target.parent_path() / (target.filename().string() + ".fixed$XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    Refuse("cannot create a staging folder beside " + target.string());
    return 1;
  }
  const fs::path staging = pattern;

  std::set<std::string> built;
  for (int i = 1; i < argc - 1; ++i) {
    if (!BuildFolder(argv[i], staging, built)) {
      fs::remove_all(staging, ec);
      return 1;
    }
  }
  // Every table is complete: each file replaces its old form in one rename.
  for (const auto& entry : fs::directory_iterator(staging)) {
    fs::rename(entry.path(), target / entry.path().filename(), ec);
    if (ec) {
      Refuse("cannot move " + entry.path().string() + ": " + ec.message());
      fs::remove_all(staging, ec);
      return 1;
    }
  }
  fs::remove_all(staging, ec);
  return 0;
}
