// The run of the second pass over one .2IN file: the files it opens (QIN, the reject file, .2ST
// and with the message files .2MS, .2ER and .ECHO, each written under a temporary name and put in
// place when the pass ends), the record loop and the end of the run.
#pragma once

#include <cstdio>
#include <filesystem>

#include "converter/pass2/Pass200.h"
#include "converter/pass2/SecondPass.h"

namespace plox::vorel200 {

// What a run works with besides the state of the pass.
struct TPass200Run {
  TSecondPassNames names;
  Pass200RecordStep convert = nullptr;
  FreeSpaceProbe freeSpace;
  std::FILE* input = nullptr;  // the open .2IN file
};

// The names of a run's files in the data folder: the batch name and the kind (QIN, the reject
// file and .2ST as the controller named them, when it did).
std::filesystem::path Pass200FilePath(const TSecondPassNames& names, std::string_view kind);

// The whole pass: the counters reset, the table folder and its CVTERN set, the record loop.
// 1 the pass ran to its end, 0 it failed or was cancelled.
int RunPass200(TPass200& p, TPass200Run& run);
int ProcessPass200File(TPass200& p, TPass200Run& run);
// 1 when every file the pass needs is open (the .2IN input, QIN and the reject file), else 0.
int OpenPass200Files(TPass200& p, TPass200Run& run);
// Gives the file `path` the name `newPath`, keeping one earlier file of that name under the kind
// .BAK. True on success.
bool MoveAsideOldFile(const std::filesystem::path& path, const std::filesystem::path& newPath);

}  // namespace plox::vorel200
