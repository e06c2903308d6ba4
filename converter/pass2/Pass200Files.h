// The output files of the second pass: QIN, the reject file, .2ST and, with the message files on,
// .2MS, .2ER and .ECHO. The run opens each under a temporary name beside its final name and puts
// it in place when the pass ends (Close); a file it did not open is skipped by its writers.
#pragma once

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <memory>
#include <string>
#include <string_view>

#include "common/platform/atomic_file.h"
#include "common/platform/block_writer.h"

namespace plox::vorel200 {

class TPass200Output {
 public:
  // Creates the file under a temporary name beside `path`; false with the system's reason.
  [[nodiscard]] bool Open(const std::filesystem::path& path, std::string& reason);
  // Writes to a stream that the caller owns and closes (a device, a test's stream).
  void UseStream(std::FILE* stream);
  bool IsOpen() const { return file_ != nullptr || stream_ != nullptr; }
  // Writes the bytes; false, with the system's reason, when they were refused. Once a write has
  // failed every later one fails with the same reason. Nothing is written, and true answered,
  // when the file is not open.
  [[nodiscard]] bool Write(std::string_view bytes, std::string& reason);
  // The line and its line end (CR LF, as text mode writes it).
  [[nodiscard]] bool WriteLine(std::string_view line, std::string& reason);
  // The same, of the pieces that make the line.
  [[nodiscard]] bool WriteLine(std::initializer_list<std::string_view> pieces, std::string& reason) {
    return WriteLine(std::span<const std::string_view>(pieces.begin(), pieces.size()), reason);
  }
  [[nodiscard]] bool WriteLine(std::span<const std::string_view> pieces, std::string& reason);
  // Room at the end of the file's block for a line of at most `most` characters, to be filled
  // and then put there with PutLine; null when the output is a caller's stream, is not open or
  // has failed (WriteLine then says what becomes of the line).
  char* LineRoom(size_t most) {
    if (block_ == nullptr || failed_) return nullptr;
    errno = 0;
    room_ = block_->Room(most + 2);
    return room_;
  }
  // The `length` characters written into the room, and the line end.
  [[nodiscard]] bool PutLine(size_t length, std::string& reason) {
    room_[length] = '\r';
    room_[length + 1] = '\n';
    room_ = nullptr;
    return block_->Took(length + 2) || Refused(reason);
  }
  // Puts the file in place under its name (a stream of the caller's is flushed). False, with the
  // reason, when it could not be completed: the final name then keeps what it had. True when
  // nothing was open.
  [[nodiscard]] bool Close(std::string& reason);
  // Removes what was written under the temporary name; the final name is untouched.
  void Discard();

 private:
  bool Refused(std::string& reason);

  std::unique_ptr<AtomicFile> file_;
  // The file's bytes go to the system a block at a time; a caller's stream gets each write as
  // it comes.
  std::unique_ptr<BlockWriter> block_;
  std::FILE* stream_ = nullptr;
  char* room_ = nullptr;
  bool failed_ = false;
  std::string failure_;
};

struct TPass200Files {
  TPass200Output qin;
  TPass200Output reject;      // .VRJ with MultipleCauseActive on, else .2RJ
  TPass200Output statistics;  // .2ST
  TPass200Output messages;    // .2MS
  TPass200Output attention;   // .2ER
  TPass200Output echo;        // .ECHO, created empty
  bool multipleCauseActive = true;
  bool messageFiles = false;
};

}  // namespace plox::vorel200
