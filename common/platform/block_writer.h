// A file written in many small pieces (a line at a time) through an AtomicFile: the pieces are
// gathered into a block of the writer's own and handed to the file a block at a time, so that a
// piece costs a copy and no library call. A write that the system refuses shows when its block
// is handed over (at a block's end and in Flush), as it would from a stream's own buffer; from
// then on every write answers false. A block is a quarter of a megabyte: the system takes a
// large file's pages in larger pieces from writes of that size than from writes of 64 KB, and the
// converter's system time over its message files, a gigabyte for 200,000 records, falls by a
// third.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/platform/atomic_file.h"

namespace plox {

class BlockWriter {
 public:
  static constexpr size_t kBlockBytes = 256 * 1024;

  explicit BlockWriter(AtomicFile& file) : file_(file), block_(std::make_unique<char[]>(kBlockBytes)) {}
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // False once the file has refused a block.
  [[nodiscard]] bool Write(std::string_view bytes) {
    if (bytes.size() <= kBlockBytes - used_) {
      if (!bytes.empty()) std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
      used_ += bytes.size();
      return ok_;
    }
    return WriteAcross(bytes);
  }
  [[nodiscard]] bool Write(char c) {
    if (used_ == kBlockBytes && !Flush()) return false;
    block_[used_++] = c;
    return ok_;
  }
  // Room for `n` bytes at the end of the block, to be filled and then taken with Took(n); null
  // when `n` is more than a block holds.
  char* Room(size_t n) {
    if (n > kBlockBytes) return nullptr;
    if (n > kBlockBytes - used_) static_cast<void>(Flush());  // a refusal is kept in ok_
    return block_.get() + used_;
  }
  [[nodiscard]] bool Took(size_t n) {
    used_ += n;
    return ok_;
  }
  // Hands the block to the file; false when it (or an earlier one) was refused.
  [[nodiscard]] bool Flush() {
    if (used_ > 0) {
      if (ok_) ok_ = file_.Write(std::string_view(block_.get(), used_));
      used_ = 0;
    }
    return ok_;
  }

 private:
  bool WriteAcross(std::string_view bytes) {
    static_cast<void>(Flush());  // a refusal is kept in ok_
    if (bytes.size() >= kBlockBytes) {
      if (ok_) ok_ = file_.Write(bytes);
      return ok_;
    }
    std::memcpy(block_.get(), bytes.data(), bytes.size());
    used_ = bytes.size();
    return ok_;
  }

  AtomicFile& file_;
  std::unique_ptr<char[]> block_;
  size_t used_ = 0;
  bool ok_ = true;
};

}  // namespace plox
