// Fixtures shared by the tests of the literal coding engine: dictionary tables built in memory,
// the sample tables, recorded dialogs, and the keys that elookup sought (read back from the trace
// log).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/TraceLog.h"
#include "common/base/UserDialogs.h"
#include "common/platform/atomic_file.h"
#include "common/platform/test_folder.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"

namespace plox::testing_support {

// A text of fewer than `maxLength` characters drawn from `letters`, for the tests that run a
// short cut and the plain way over many texts.
inline std::string RandomText(std::mt19937& rng, std::string_view letters, size_t maxLength) {
  std::string text;
  const size_t n = rng() % maxLength;
  for (size_t k = 0; k < n; ++k) text += letters[rng() % letters.size()];
  return text;
}

// The dictionary module reads from `rows`; every table starts closed. Message boxes are
// recorded in `dialogs`.
class DictionaryTest : public ::testing::Test {
 protected:
  DictionaryTest() : scoped_(dialogs) {
    close_dictionary_tables();
    rows = std::make_shared<MemoryRowSource>();
    set_dictionary_row_source(rows);
  }
  ~DictionaryTest() override {
    close_dictionary_tables();
    set_dictionary_row_source(nullptr);
    set_table_folder({});
  }

  // Uses the sample tables of the source tree instead of `rows`.
  void UseSampleTables() {
    set_dictionary_row_source(std::make_shared<TextTableRowSource>());
    set_table_folder(std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "tables");
  }

  FakeUserDialogs dialogs;
  std::shared_ptr<MemoryRowSource> rows;

 private:
  ScopedUserDialogs scoped_;
};

// The sample tables, except that the word table DICT cannot be read: every read ends in an
// exception and leaves DICT closed, so that every look-up of a word fails in the same way again.
class UnreadableWordTable : public IDictionaryRowSource {
 public:
  RowReadResult ReadTable(const std::filesystem::path& folder, DictTable table, TableData& out) override {
    if (table == DictTable::DICT) {
      close_table(DictTable::DICT);
      throw std::runtime_error("unreadable");
    }
    return text_.ReadTable(folder, table, out);
  }

 private:
  TextTableRowSource text_;
};

// One elookup trace line: the event ("FOUND", "NOTFOUND"), its source line and the key.
struct SoughtKey {
  std::string event;
  int line = 0;
  std::string key;
};

// Switches the trace log on into a temporary file for the object's lifetime.
class TraceCapture {
 public:
  TraceCapture() {
    SetLoggingOn(true);
    TraceLog().SetFileName((dir_ / "TRACE.CSV").string());
    TraceLog().Open();
  }
  ~TraceCapture() {
    TraceLog().Close();
    SetLoggingOn(false);
  }

  // The elookup lines written so far (the log is closed and reopened for appending).
  std::vector<SoughtKey> Lines() {
    TraceLog().Close();
    std::string bytes;
    ReadWholeFile(dir_ / "TRACE.CSV", bytes);
    std::vector<SoughtKey> out;
    std::istringstream in(bytes);
    for (std::string l; std::getline(in, l);) {
      // count,source,function,line,certificate,"event","message"
      size_t p = 0;
      std::vector<std::string> head;
      for (int i = 0; i < 5; ++i) {
        size_t c = l.find(',', p);
        head.push_back(l.substr(p, c - p));
        p = c + 1;
      }
      std::string rest = l.substr(p);
      size_t mid = rest.find("\",\"");
      SoughtKey k;
      k.event = rest.substr(1, mid - 1);
      k.key = rest.substr(mid + 3, rest.size() - mid - 4);
      k.line = std::stoi(head[3]);
      if (head[1] == "access" && head[2] == "elookup") out.push_back(k);
    }
    TraceLog().SetFileName((dir_ / "TRACE.CSV").string() + "+");
    TraceLog().Open();
    return out;
  }

  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    for (const SoughtKey& k : Lines()) keys.push_back(k.key);
    return keys;
  }

 private:
  TestFolder dir_;
};

}  // namespace plox::testing_support
