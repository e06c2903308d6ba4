// Inside the index layer: a table's compound index (Index4) and its tags (Tag4), which join the
// CDX file to the table through the tags' key and filter expressions. Only the engine's units and
// its tests include this header.
//
// What a tag holds: for every row of the table that passes the tag's filter, its key and row
// number, in key order and, among equal keys, in row order. A unique tag holds only the lowest
// row number of each key. The tags always hold what building them afresh from the rows would
// give: a row that enters or leaves the filter, or whose key changes, moves in or out at once,
// and when the row that holds a key of a unique tag leaves it, the next row with that key (the
// lowest row number) takes its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/xbase/cdx.h"
#include "common/xbase/expr4.h"
#include "common/xbase/xbase_internal.h"

namespace xbase {

class Tag4 {
 public:
  Tag4(Index4& owner, CdxTag& tag) : index(&owner), cdx(&tag), cursor(tag), probe(tag) {}

  Index4* index;
  CdxTag* cdx;
  std::unique_ptr<ExprTree> key;
  std::unique_ptr<ExprTree> filter;  // null: every row
  char keyType = 'C';                // 'C', 'N', 'D' or 'L'
  int keyLength = 0;
  int uniqueCode = 0;                // 0, r4uniqueContinue or r4unique

  // Navigation: the cursor of the table's position in this tag, and the row it stands on as the
  // table's current row (0: the cursor must be placed again from the row's key).
  CdxCursor cursor;
  long cursorRow = 0;
  // Look-ups during maintenance, which must not move the navigation cursor.
  CdxCursor probe;

  // Unique tags: the rows that pass the filter but whose key another row holds, by key. Known
  // only once computed (from the rows, when first needed); kept up to date from then on.
  bool leftOutKnown = false;
  std::set<std::pair<std::string, uint32_t>> leftOut;

  // Scratch keys, reused from row to row.
  std::string oldKey;
  std::string newKey;

  // The byte ranges of a row (offset, length) that the key and filter read: the fields they name,
  // and the deletion flag when they ask for it. Learned from the expressions when first needed.
  std::vector<std::pair<size_t, size_t>> readRanges;
  bool readsLearned = false;
  bool readsKnown = false;  // false: the expressions read more than row bytes, always evaluated
  // True when the key or filter of the row could differ between the two images of one row:
  // always for an appended row (no old image); else when a byte that they read differs.
  bool MayChange(const Data4& d, std::string_view oldImage, std::string_view newImage);

  bool Unique() const { return cdx->Unique(); }
  // The key of `row` in stored form (keyLength bytes) into *out, whether or not the row passes
  // the filter.
  void KeyOf(const Expr4Source& row, std::string* out) const;
  // True when `row` passes the filter.
  bool Passes(const Expr4Source& row) const;
  // True (and the key in *out) when `row` belongs in the tag.
  bool EntryOf(const Expr4Source& row, std::string* out) const {
    if (!Passes(row)) return false;
    KeyOf(row, out);
    return true;
  }
  // A seek key in stored form: character keys as given (a shorter key matches the keys it
  // begins), numbers and dates from their text.
  std::string SeekKey(std::string_view text) const;
};

class Index4 {
 public:
  explicit Index4(Data4& table) : data(&table) {}
  ~Index4();

  Data4* data;
  std::filesystem::path path;
  CdxFile file;
  std::vector<std::unique_ptr<Tag4>> tags;  // in the file's order
  bool marked = false;  // the file carries the mark of changes not yet written back
  // The tags may not match the rows: a row write failed (what reached the file is not known) or
  // a change met an entry out of place. Such an index is never committed; its file keeps the
  // mark, so that it reports itself damaged until it is built again.
  bool outOfStep = false;

  Tag4* Find(std::string_view name) const;
};

// Deleter for Data4::index.
void DeleteIndex4(Index4* index);

// Opens the CDX at `path` for the table (read-only when the table is): every tag's expressions
// parsed against the table and checked against what the file holds. 0; e4open when the file
// cannot be read; e4index when it is damaged or does not fit the table (reported).
int OpenIndex(Data4& d, const std::filesystem::path& path);
// Opens the table's own CDX (d4open with autoOpen, when the header flags one). 0, e4open when it
// is missing, or what OpenIndex answers.
int OpenStructuralIndex(Data4& d);
// The table's own CDX beside it: its stem with ".CDX" (".cdx" for a table named in lower case),
// found without regard to letter case when it exists.
std::filesystem::path StructuralIndexPath(const Data4& d, const std::string& name, bool* exists);
// Builds every tag of the table's index from the rows and writes the file. `leftOut` (when given)
// receives the number of rows a unique tag left out. 0 or an error (reported).
int RebuildIndex(Data4& d, size_t* leftOut);
// Writes back the index's changes, after the table's rows reached the disk, and clears its
// unflushed mark. 0 or e4write (reported).
int CommitIndex(Data4& d);

// The stored rows of a table one after another (a build, a scan): views into the table file
// when it is in memory, else read a block of rows at a time.
class RowScanner {
 public:
  // `asRead`: character fields in Windows-1252, as the table reads them (for keys and filters);
  // else the bytes as stored.
  explicit RowScanner(const Data4& d, bool asRead = true) : d_(d), convert_(asRead && d.codePage != nullptr) {}
  // Row `n` (1..recCount); empty when it cannot be read. Valid until the next call.
  std::string_view Row(long n);

 private:
  std::string_view StoredRow(long n);

  const Data4& d_;
  bool convert_;
  std::string row_;  // a converted row
  std::string block_;
  long first_ = 0;  // the first row in block_
  long count_ = 0;  // rows in block_
};

}  // namespace xbase
