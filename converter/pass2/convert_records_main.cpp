// convert_records: runs the records of a .2IN file through the record conversion over a table
// folder and prints, record by record, its .2MS lines, the default steps that ran in place of
// instruction and output steps, the result and the work record it left (grid, statuses, entry
// indexes, entries and flags). No QIN or reject file is written. Ends with status 1 when its
// output could not be written.
//
//   convert_records <table folder> <.2IN file>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "common/base/UserDialogs.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/Pass200.h"
#include "converter/pass2/WorkRecordText.h"

int main(int argc, char** argv) {
  using namespace plox::vorel200;
  if (argc != 3) {
    std::cerr << "usage: convert_records <table folder> <.2IN file>\n";
    return 2;
  }
  std::ifstream input(argv[2], std::ios::binary);
  if (!input) {
    std::cerr << "convert_records: cannot open " << argv[2] << '\n';
    return 1;
  }
  plox::BatchUserDialogs dialogs;
  plox::ScopedUserDialogs scoped(dialogs);
  auto p = std::make_unique<TPass200>();
  p->messageFiles = true;
  p->files.messages.UseStream(stdout);
  p->noteStep = [](std::string_view name) { std::printf("step %.*s\n", static_cast<int>(name.size()), name.data()); };
  SetTableFolder(*p, argv[1]);
  ResetPass200Counts(*p);
  std::string line;
  std::string failure;  // why standard output first refused what was written to it
  while (std::getline(input, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    SetPass200Input(p->rec, line);
    ++p->counts.recordsRead;
    const int result = ConvertRecord(*p);
    if (std::fflush(stdout) != 0 && failure.empty()) failure = std::strerror(errno);
    std::cout << "result " << result << (result == 1 ? " (QIN or first-pass reject)" : " (reject file)") << '\n'
              << DescribeWorkRecord(p->rec) << '\n';
    std::cout.flush();
    if (!std::cout && failure.empty()) failure = std::strerror(errno);
  }
  // Standard output carries the messages and the records: a run whose output could not be
  // written whole says so and fails (the close also reports a message line refused earlier).
  std::string reason;
  const bool closed = p->files.messages.Close(reason);
  if (!closed || !std::cout || !failure.empty()) {
    if (!failure.empty()) reason = failure;
    std::cerr << "convert_records: the output could not be written: "
              << (reason.empty() ? std::string("the stream refused it") : reason) << '\n';
    return 1;
  }
  return 0;
}
