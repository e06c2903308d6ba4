// CDX compound index files in the FoxPro format: a tag directory (itself a compact index whose
// keys are the tag names) and one B+ tree of 512-byte nodes per tag, with the compressed leaf
// entries (record number, duplicate-byte count, trailing count) that FoxPro writes.
//
// Keys are handled in their stored byte form: character keys blank-padded to the key length,
// numeric and date keys as the 8-byte sortable encoding below. Entries are ordered bytewise by key
// (inverted for a descending tag) and, among equal keys, by ascending record number.
//
// A file is read whole when it is opened and checked node by node. Its interior nodes stay in
// memory while it is open; so do its leaves when it is opened read-only (or from an image), while
// a file opened for writing starts no operation with more than its leaf budget of them (and ends
// one with at most the few that the operation read or made besides; a rebuild makes its tree
// whole) and reads the others back when they are needed, so that an open index takes the same
// memory for a table of any size. Changes
// are written back by Flush and Close (and leaves beyond the budget before, under the mark of
// MarkUnflushed). A file that fails the check is reported as damaged (e4index) so that the caller
// rebuilds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xbase {

inline constexpr int cdxNodeSize = 512;
inline constexpr int cdxMaxKeyLength = 240;  // character keys; numeric and date keys are 8
inline constexpr int cdxTagNameLength = 10;
inline constexpr int cdxNoEntry = 1;  // Remove: the tag holds no such entry

// ---- stored key forms ---------------------------------------------------------------------------
// 8 bytes, big-endian IEEE double with the sign bit set for positive values (and zero) and every
// bit inverted for negative values, so that bytewise order is numeric order.
std::string EncodeNumericKey(double value);
double DecodeNumericKey(std::string_view key);  // 0 unless the key has 8 bytes
// Julian day number of a Gregorian date (2000-01-01 is 2451545); 0 for an impossible date.
long JulianDay(int year, int month, int day);
// A date key is the numeric key of its Julian day; a blank or malformed CCYYMMDD text gives day 0.
std::string EncodeDateKey(std::string_view ccyymmdd);
std::string EncodeDateKey(long julianDay);
// A character key: the text blank-padded to the key length, a longer text cut.
std::string PadCharKey(std::string_view text, int keyLength);

// ---- tags ---------------------------------------------------------------------------------------
struct CdxTagInfo {
  std::string name;        // 1 to 10 characters; stored in upper case
  std::string expression;  // key expression text, stored in the tag header
  std::string filter;      // FOR expression text; empty: none
  char keyType = 'C';      // 'C' (and 'L') blank-padded; 'N' and 'D' 8-byte encoded
  int keyLength = 0;       // 'C': 1..240; 'N' and 'D': 8
  bool unique = false;     // a repeated key is left out of the tag
  bool descending = false;
};

// Keys of one tag in stored form, collected for CdxTag::Build.
class CdxKeyList {
 public:
  explicit CdxKeyList(int keyLength) : keyLength_(keyLength) {}
  void Reserve(size_t count);
  // False (nothing added) when the key does not have the list's key length or recNo is 0.
  bool Add(std::string_view key, uint32_t recNo);
  size_t Size() const { return recNos_.size(); }
  int KeyLength() const { return keyLength_; }
  std::string_view KeyAt(size_t i) const;
  uint32_t RecNoAt(size_t i) const { return recNos_[i]; }

 private:
  int keyLength_;
  std::string keys_;
  std::vector<uint32_t> recNos_;
};

struct CdxStore;
struct CdxNode;
class CdxFile;

// What comparing and compressing a tag's keys needs: key length, pad byte and order.
struct CdxKeyFormat {
  int length = 0;
  uint8_t pad = ' ';  // trailing bytes that leaf nodes leave out: blank, or 0 for 8-byte keys
  bool descending = false;
};

class CdxTag {
 public:
  ~CdxTag();
  CdxTag(const CdxTag&) = delete;
  CdxTag& operator=(const CdxTag&) = delete;

  const std::string& Name() const { return info_.name; }
  const std::string& Expression() const { return info_.expression; }
  const std::string& Filter() const { return info_.filter; }
  char KeyType() const { return info_.keyType; }
  int KeyLength() const { return info_.keyLength; }
  bool Unique() const { return info_.unique; }
  bool Descending() const { return info_.descending; }
  const CdxTagInfo& Info() const { return info_; }

  size_t Count() const { return count_; }
  // A character key padded to the key length (cut when longer); other keys as they are.
  std::string PadKey(std::string_view key) const;

  // Replaces every entry. The list need not be sorted. In a unique tag only the lowest record
  // number of each key is kept; `leftOut` (when given) receives the number of entries left out.
  // 0, or r4unique when a unique tag left entries out; e4parm for a list of another key length or
  // a read-only file.
  int Build(const CdxKeyList& keys, size_t* leftOut = nullptr);
  // 0 inserted; r4unique when the tag is unique and already holds the key (the entry is left out);
  // e4parm for a key of the wrong length, record number 0, an entry already present or a
  // read-only file.
  int Insert(std::string_view key, uint32_t recNo);
  // 0 removed; cdxNoEntry when the tag holds no such entry; e4parm for a key of the wrong length
  // or a read-only file.
  int Remove(std::string_view key, uint32_t recNo);
  bool Contains(std::string_view key, uint32_t recNo) const;
  // 0-based place of the entry in tag order; -1 when the tag does not hold it.
  long Position(std::string_view key, uint32_t recNo) const;

  // Checks the in-memory tree (order, node sizes, separator keys, sibling links, counts). True
  // when sound; otherwise `why` says what is wrong. For tests and diagnostics.
  bool CheckStructure(std::string* why = nullptr) const;

 private:
  friend class CdxFile;
  friend class CdxCursor;
  CdxTag(CdxFile& file, CdxTagInfo info);

  struct Step {
    uint32_t slot;
    int index;
  };
  CdxNode* Node(uint32_t slot) const;
  bool Writable() const;
  void Changed();
  // Leaf slot and position of the first entry not before (key, recNo); path (when given) gets the
  // interior steps from the root.
  void Descend(const uint8_t* key, uint32_t recNo, std::vector<Step>* path, uint32_t* leaf,
               int* pos) const;
  void FixSeparators(const std::vector<Step>& path, size_t depth);
  void SplitLeaf(std::vector<Step>& path, uint32_t leafSlot, bool atEnd);
  void SplitInterior(std::vector<Step>& path, size_t depth, bool atEnd);
  void InsertChildren(std::vector<Step>& path, size_t depth, const std::vector<uint32_t>& pieces);
  void RemoveChild(std::vector<Step>& path, size_t depth);
  void MergeLeaf(std::vector<Step>& path, uint32_t leafSlot);
  void MergeInterior(std::vector<Step>& path, size_t depth);
  void Unlink(uint32_t slot);
  void CollapseRoot();
  void FreeTree();

  CdxStore& store_;
  CdxTagInfo info_;
  CdxKeyFormat fmt_;
  uint32_t headerSlot_ = 0;
  uint32_t root_ = 0;
  bool headerDirty_ = true;
  size_t count_ = 0;
  uint64_t version_ = 0;  // bumped on every change; cursors re-find their entry after one
  uint64_t writtenVersion_ = 0;  // version_ when the tag's nodes were last written back
};

// A position in one tag. It stays usable across changes of the tag: after a change its next move
// first finds its entry again (or, when the entry went, the place where it stood). A cursor must
// not outlive its tag (closing the file ends every tag).
class CdxCursor {
 public:
  explicit CdxCursor(const CdxTag& tag) : tag_(&tag) {}

  bool First();  // false when the tag is empty
  bool Last();
  bool Next();   // false at the end (the cursor is then past the last entry)
  bool Prior();  // false at the beginning (the cursor is then before the first entry)
  // Character keys: a key shorter than the tag's key matches the stored keys it begins; a longer
  // key matches nothing. r4found on the first match, r4after on the next entry after the key,
  // r4eof past the end (the cursor then stands on no entry).
  int Seek(std::string_view key);
  // Stands on the entry and answers true; otherwise on the next entry after it (or past the end)
  // and answers false. A key of another length than the tag's is sought as Seek does.
  bool GoTo(std::string_view key, uint32_t recNo);

  // True when the cursor stands on an entry (after a change of the tag that entry may have gone;
  // the next move then starts from where it stood).
  bool OnEntry() const;
  // OnEntry, and the tag has not changed since the cursor found the entry (so that it is there).
  bool OnCurrentEntry() const;
  bool AtEof() const { return state_ == State::kEof; }
  bool AtBof() const { return state_ == State::kBof; }
  // The entry the cursor stands on; the key is the cursor's own copy, valid until it moves.
  std::string_view Key() const { return key_; }
  uint32_t RecNo() const { return recNo_; }

 private:
  enum class State { kNone, kOn, kBetween, kEof, kBof };
  void Refresh();
  bool StandAt(uint32_t leaf, int index);
  bool StandBefore(uint32_t leaf, int index);  // the entry before (leaf, index)

  const CdxTag* tag_;
  State state_ = State::kNone;
  uint32_t leaf_ = 0;
  int index_ = 0;
  uint64_t version_ = 0;
  std::string key_;
  uint32_t recNo_ = 0;
};

// ---- the file -----------------------------------------------------------------------------------
class CdxFile {
 public:
  // Called for each tag when a file is opened, with what its header holds (name, expressions,
  // key length, unique, descending); answers the key type ('C', 'N', 'D') that the caller's key
  // expression gives. No function: every tag is taken as a character tag.
  using KeyTypeOf = std::function<char(const CdxTagInfo&)>;

  CdxFile();
  ~CdxFile();  // closes (writing back changes, errors ignored)
  CdxFile(const CdxFile&) = delete;
  CdxFile& operator=(const CdxFile&) = delete;

  // Writes a new file with the tags (all empty) and opens it for writing. e4create when the file
  // exists and `replace` is false or it cannot be written; e4parm for a bad tag list (names empty,
  // too long or repeated, key lengths out of range, expressions longer than a header holds).
  // Without `writeNow` nothing is written yet: the tags are built first and the first Flush writes
  // the whole file at once, so that no file of empty tags is ever left under the name.
  int Create(const std::filesystem::path& path, const std::vector<CdxTagInfo>& tags,
             bool replace, bool writeNow = true);
  // 0; e4open when the file cannot be read; e4index when it is not a sound CDX file.
  int Open(const std::filesystem::path& path, bool readOnly, const KeyTypeOf& keyTypeOf = {});
  // The same checks over bytes in memory, with no file behind them: changes stay in memory and
  // Image() gives the bytes of the file as it would now be written.
  int OpenImage(std::string_view bytes, const KeyTypeOf& keyTypeOf = {});
  // Writes back every change: changed nodes in place; after a Build the whole file is written
  // anew under a temporary name and renamed over the old one. With `sync` the changed nodes
  // reach the disk before Flush answers. 0 or e4write.
  int Flush(bool sync = true);
  // Marks the file on disk as holding changes not yet written back: a mark in the reserved bytes
  // of the file header, synced, which the next Flush clears when it writes the header last (after
  // the nodes, which a flush with `sync` syncs first). A file that is opened with the mark set is
  // damaged (its writer stopped before writing its changes), so that a crash between changes and
  // their write-back never leaves an index that silently misses rows. 0 or e4write.
  int MarkUnflushed();
  // Changes (or a mark whose write failed, which may be on disk all the same) that the next
  // Flush writes.
  bool HoldsUnwritten() const;
  int Close();  // Flush, then forget everything; the result of the flush
  void Discard();  // forget everything without writing (the file is being replaced)

  // The tags of the file at `path` as its directory and tag headers describe them, whether or not
  // its nodes are sound or it carries the unflushed mark: what a rebuild of a damaged index needs.
  // 0; e4open when it cannot be read; e4index when not even the tag headers can be read.
  static int ReadTagList(const std::filesystem::path& path, std::vector<CdxTagInfo>* tags,
                         std::string* why);
  // Sets the unflushed mark in the file at `path` (synced), so that it is found damaged when next
  // opened: for an index whose table changes while the index is not open. 0 when it is marked or
  // there is no such file; e4write when it cannot be.
  static int MarkDamaged(const std::filesystem::path& path, std::string* why);

  bool IsOpen() const { return open_; }
  bool ReadOnly() const;
  const std::filesystem::path& Path() const { return path_; }
  const std::string& ErrorText() const { return error_; }  // why the last failure happened

  // The most leaves of a file opened for writing that stay in memory (at least 1).
  static constexpr size_t kDefaultLeafBudget = 256;
  void SetLeafBudget(size_t leaves);
  size_t LeavesInMemory() const;
  // A leaf could not be read back from the file (it was changed or cut short by another program,
  // or the read failed): the file answers as if that leaf were empty, writes nothing more, and
  // ErrorText says why. Its users report the failure in place of what they found.
  bool ReadFailed() const { return readFailed_; }

  int TagCount() const { return static_cast<int>(tags_.size()); }
  CdxTag* TagAt(int i) { return tags_[static_cast<size_t>(i)].get(); }
  const CdxTag* TagAt(int i) const { return tags_[static_cast<size_t>(i)].get(); }
  CdxTag* FindTag(std::string_view name);  // without regard to letter case; null when absent

  // The whole file laid out afresh, as Flush writes it after a Build.
  std::string Image();

 private:
  friend class CdxTag;
  friend struct CdxStore;
  // With `tagsOnly`, the directory and tag headers only (no trees, no unflushed mark check);
  // without `keepLeaves` the leaves are checked and let go, to be read back from fd_.
  int Load(std::string_view bytes, const KeyTypeOf& keyTypeOf, bool tagsOnly, bool keepLeaves);
  CdxNode* FetchLeaf(uint32_t slot);
  void LoadAll();
  void Trim();
  bool HoldsLeavesInMemoryOnly() const;
  bool WriteBackLeaves();
  bool WriteMarkedImage();
  bool WriteWholeImage(bool marked);
  int Damaged(const std::string& why);
  void Reset();
  void Relayout();
  std::string Serialize() const;
  int WriteInPlace(bool sync);

  std::unique_ptr<CdxStore> store_;
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::vector<uint32_t> dirSlots_;  // nodes of the tag directory
  uint32_t dirRoot_ = 0;
  std::filesystem::path path_;
  int fd_ = -1;
  bool open_ = false;
  bool imageOnly_ = false;
  uint32_t version_ = 0;  // change counter kept in the file header
  std::string error_;
  size_t leafBudget_ = kDefaultLeafBudget;
  bool markedOnDisk_ = false;  // the file on disk carries the unflushed mark
  bool readFailed_ = false;
  bool holdFailed_ = false;    // leaves could not be written back: they stay until the next flush
};

}  // namespace xbase
