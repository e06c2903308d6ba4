// Reader: converter/pass2/Pass200Tables.cpp converter/pass2/TableLogic.cpp
// Any bytes as a table file of VOREL200's second pass, searched and read: the first byte picks
// the table of the list, the next 12 bytes are the key, the rest is the file. Every search must
// end; an answer is -1 or the offset of a whole record inside the file whose key equals the key;
// a key no record holds is never found; the readers never write past their buffers and only
// ever put digits into the list-2 numbers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/xbase/bytes4.h"
#include "converter/pass2/Pass200.h"
#include "fuzz/fuzz_support.h"

namespace {

namespace fs = std::filesystem;
using namespace plox::vorel200;

struct Setup {
  plox::fuzzing::SilentDialogs dialogs;
  plox::ScopedUserDialogs scoped{dialogs};
  fs::path tables = plox::fuzzing::FreshFolder("pass200-tables");
  TPass200 pass;
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// Whether a record of the file holds the key, by reading every record.
bool AnyRecordHolds(std::string_view file, const Pass200TableFile& t, std::string_view key) {
  const size_t size = static_cast<size_t>(t.recordSize);
  for (size_t at = 0; at + size <= file.size(); at += size) {
    if (t.key == TableKey::kLong) {
      if (static_cast<int32_t>(xbase::Le32(file.data() + at)) == ErnKey(key)) return true;
    } else if (file.substr(at, static_cast<size_t>(KeyWidth(t.key))) == key.substr(0, static_cast<size_t>(KeyWidth(t.key)))) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 13 || size > 65536) return 0;
  Setup& s = TheSetup();
  const auto& list = Pass200TableList();
  const Pass200TableFile& t = list[bytes[0] % list.size()];
  const std::string key(reinterpret_cast<const char*>(bytes + 1), 12);
  const std::string_view file(reinterpret_cast<const char*>(bytes + 13), size - 13);
  plox::fuzzing::WriteBytes(s.tables / t.name, file);
  SetTableFolder(s.pass, s.tables);
  s.pass.rec.header.firstPassStatus = '0';

  long offset = -1;
  switch (t.key) {
    case TableKey::kLong: offset = SearchTableLong(s.pass, ErnKey(key), t.table); break;
    case TableKey::kText12: offset = SearchTableText12(s.pass, key, t.table); break;
    case TableKey::kText5: offset = SearchTableText5(s.pass, key, t.table); break;
    case TableKey::kText6: offset = SearchTableText6(s.pass, key, t.table); break;
  }
  const size_t recordSize = static_cast<size_t>(t.recordSize);
  FUZZ_REQUIRE(offset >= -1);
  if (offset >= 0) {
    FUZZ_REQUIRE(static_cast<size_t>(offset) % recordSize == 0);
    FUZZ_REQUIRE(static_cast<size_t>(offset) + recordSize <= file.size());
    std::vector<char> record(recordSize + 1, '\x7F');
    FUZZ_REQUIRE(ReadTableRecordAt(s.pass, t.table, offset, std::span<char>(record.data(), recordSize)));
    FUZZ_REQUIRE(record[recordSize] == '\x7F');
    FUZZ_REQUIRE(std::memcmp(record.data(), file.data() + offset, recordSize) == 0);
  }
  if (!AnyRecordHolds(file, t, key)) FUZZ_REQUIRE(offset == -1);

  std::vector<char> buffer(256 + 1, '\x7F');
  const std::span<char> record(buffer.data(), 256);
  if (t.table == Pass200Table::kLst1fil) {
    ReadSurgeryList1Flags(s.pass, key);
    if (s.pass.rec.list1Found == '1')
      FUZZ_REQUIRE(s.pass.rec.list1Flags.View().find_first_not_of("01") == std::string_view::npos);
  } else if (t.table == Pass200Table::kLst2fil) {
    ReadSurgeryList2Numbers(s.pass, key);
    ReadSurgeryList2Marked(s.pass, key);
    FUZZ_REQUIRE(s.pass.rec.list2Numbers.View().find_first_not_of("0123456789") == std::string_view::npos);
    FUZZ_REQUIRE(s.pass.rec.list2Numbers.Length() == 0 || s.pass.rec.list2Numbers.Length() == 30);
  } else if (t.table == Pass200Table::kDrugcomp) {
    ReadDrugComplication(s.pass, record, key);
  }
  LookUpTableRecord(s.pass, t.table, key, record);
  FUZZ_REQUIRE(buffer[256] == '\x7F');
  return 0;
}
