// Inside the CDX library: nodes in memory, the store of a file's 512-byte slots, key comparison
// and leaf compression, and the conversion of nodes to and from their bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/xbase/bytes4.h"
#include "common/xbase/cdx.h"

namespace xbase {

inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
inline constexpr int kNodeHeaderLeaf = 24;                      // leaf header bytes
inline constexpr int kLeafRoom = cdxNodeSize - kNodeHeaderLeaf;  // 488 bytes of entries and keys
inline constexpr int kInteriorRoom = cdxNodeSize - 12;          // 500 bytes of entries

// One node of a tree. Keys are held whole (count x key length bytes); leaves learn their
// compressed size from keyBytes (the stored key bytes) and the record numbers.
struct CdxNode {
  bool leaf = true;
  bool dirty = true;
  uint64_t used = 0;  // when the node was last asked for (CdxStore::tick)
  uint32_t left = kNoSlot;   // sibling slots on the same level
  uint32_t right = kNoSlot;
  std::vector<uint8_t> keys;
  std::vector<uint32_t> recNos;
  std::vector<uint32_t> children;  // interior: child slots
  std::vector<uint32_t> sizes;     // interior: entries under each child
  uint32_t keyBytes = 0;           // leaf: key bytes stored after compression

  int Count() const { return static_cast<int>(recNos.size()); }
  const uint8_t* KeyAt(const CdxKeyFormat& f, int i) const {
    return keys.data() + static_cast<size_t>(i) * static_cast<size_t>(f.length);
  }
  uint32_t Total() const;  // entries in the subtree
};

enum class SlotUse : uint8_t { kFree, kHeader, kDirectory, kNode };

// The 512-byte slots of one file: which is what, and the nodes of every tag.
//
// Interior nodes stay in memory while the file is open. Leaves of a file opened for writing are
// read from the file when they are asked for and let go again when more of them are held than
// the file's leaf budget allows (CdxFile::Trim, between operations, never while an operation
// holds a node); changed ones are written back first. So the memory of an open index does not
// grow with its table. A file held wholly in memory (read-only, an image, one being created)
// keeps every node.
struct CdxStore {
  std::vector<std::unique_ptr<CdxNode>> nodes;  // by slot; null when the slot holds no node in memory
  std::vector<SlotUse> use;
  std::vector<CdxTag*> owner;  // the tag whose tree a node slot belongs to
  std::vector<uint32_t> freeSlots;
  bool readOnly = false;
  bool rewrite = false;  // the whole file is to be written anew at the next flush
  bool changed = false;
  CdxFile* file = nullptr;       // reads the leaves that are not in memory
  mutable uint64_t tick = 0;     // counts the nodes asked for
  mutable size_t arrived = 0;    // leaves read or made since the last trim

  CdxNode* At(uint32_t slot) const {
    CdxNode* n = nodes[slot].get();
    if (n == nullptr) n = Fetch(slot);
    n->used = ++tick;
    return n;
  }
  // A leaf that is not in memory, read from the file.
  CdxNode* Fetch(uint32_t slot) const;
  bool Resident(uint32_t slot) const { return nodes[slot] != nullptr; }
  uint32_t Allocate(SlotUse what, CdxTag* tag = nullptr);  // a free slot, or a new one at the end
  uint32_t NewNode(bool leaf, CdxTag* tag);
  void Free(uint32_t slot);
  uint32_t SlotCount() const { return static_cast<uint32_t>(use.size()); }
  // Between operations: lets the file trim its leaves once enough of them have come in.
  void Settle();
};

// ---- keys ---------------------------------------------------------------------------------------
inline int CompareKeys(const CdxKeyFormat& f, const uint8_t* a, const uint8_t* b) {
  const int c = std::memcmp(a, b, static_cast<size_t>(f.length));
  return f.descending ? -c : c;
}
// Tag order of (key, record number) pairs.
inline int CompareEntries(const CdxKeyFormat& f, const uint8_t* a, uint32_t ra, const uint8_t* b,
                          uint32_t rb) {
  const int c = CompareKeys(f, a, b);
  if (c != 0) return c;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}
// A stored key against a seek key of `n` bytes: only the first n bytes count when the seek key is
// shorter; a longer seek key sorts after the stored key it begins.
int CompareForSeek(const CdxKeyFormat& f, const uint8_t* stored, const uint8_t* key, size_t n);

int TrailCount(const CdxKeyFormat& f, const uint8_t* key);
// Leading bytes the key shares with the key before it in the node, never reaching into the
// trailing pad of either key.
int DupCount(const CdxKeyFormat& f, const uint8_t* prev, const uint8_t* key);
// Key bytes a leaf stores for `key` after `prev` (null for the first key of a node).
inline int StoredBytes(const CdxKeyFormat& f, const uint8_t* prev, const uint8_t* key) {
  return f.length - TrailCount(f, key) - (prev ? DupCount(f, prev, key) : 0);
}
int DupBits(const CdxKeyFormat& f);                           // bits of each count
int EntryBytes(const CdxKeyFormat& f, uint32_t maxRecNo);     // bytes of one leaf entry
uint32_t MaxRecNo(const CdxNode& leaf);
int LeafBytes(const CdxKeyFormat& f, const CdxNode& leaf);    // entries and keys of a leaf
void RecountKeyBytes(const CdxKeyFormat& f, CdxNode& leaf);
int InteriorCapacity(const CdxKeyFormat& f);

// ---- bytes --------------------------------------------------------------------------------------
inline uint32_t SlotOffset(uint32_t slot) { return slot == kNoSlot ? 0xFFFFFFFFu : slot * 512u; }

// Writes a node into 512 bytes. `slotOf` maps the node's slots (siblings, children) to the slots
// they have in the file being written.
void EncodeNode(const CdxKeyFormat& f, const CdxNode& node, bool root, uint8_t* out,
                const std::vector<uint32_t>* slotOf = nullptr);
// Reads a node from 512 bytes. False, with `why`, when the bytes cannot be a node of this tag.
// Child and sibling fields come back as byte offsets, not yet checked.
bool DecodeNode(const CdxKeyFormat& f, const uint8_t* in, CdxNode& node, bool* root,
                std::string* why);

// Packs sorted entries into full leaves and interior levels; slots come from `allocate`. The
// nodes are appended to `made` (slot, node); the answer is the root slot.
uint32_t BulkLoad(const CdxKeyFormat& f, const uint8_t* keys, const uint32_t* recNos, size_t n,
                  const std::function<uint32_t()>& allocate,
                  std::vector<std::pair<uint32_t, std::unique_ptr<CdxNode>>>& made);

}  // namespace xbase
