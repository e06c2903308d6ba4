// Nodes of a CDX file: key comparison, leaf compression and the 512-byte node layouts.
//
// Interior node: attributes (2 bytes), key count (2), left and right sibling offsets (4 each),
// then per entry the whole key, the record number and the child offset (both 4 bytes, high byte
// first). The entry's key and record number are those of the last entry under the child.
//
// Leaf node: attributes, key count, siblings, then free bytes (2), record-number mask (4),
// duplicate-count and trailing-count masks (1 each), the bit counts of the three fields (1 each)
// and the bytes of one entry (1). From byte 24 the entries follow, each a little-endian number
// holding record number, duplicate count and trailing count from the low bits up; the keys fill
// the node from its end backwards, each without the bytes it shares with the key before it and
// without its trailing pad.
#include "common/xbase/cdxnode.h"

#include <algorithm>
#include <bit>

namespace xbase {

uint32_t CdxNode::Total() const {
  if (leaf) return static_cast<uint32_t>(recNos.size());
  uint32_t total = 0;
  for (uint32_t s : sizes) total += s;
  return total;
}

uint32_t CdxStore::Allocate(SlotUse what, CdxTag* tag) {
  uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = SlotCount();
    use.push_back(SlotUse::kFree);
    nodes.emplace_back();
    owner.push_back(nullptr);
  }
  use[slot] = what;
  owner[slot] = tag;
  return slot;
}

uint32_t CdxStore::NewNode(bool leaf, CdxTag* tag) {
  const uint32_t slot = Allocate(SlotUse::kNode, tag);
  nodes[slot] = std::make_unique<CdxNode>();
  nodes[slot]->leaf = leaf;
  if (leaf) ++arrived;
  return slot;
}

void CdxStore::Free(uint32_t slot) {
  nodes[slot].reset();
  use[slot] = SlotUse::kFree;
  owner[slot] = nullptr;
  freeSlots.push_back(slot);
}

int CompareForSeek(const CdxKeyFormat& f, const uint8_t* stored, const uint8_t* key, size_t n) {
  const size_t len = static_cast<size_t>(f.length);
  int c = std::memcmp(stored, key, std::min(n, len));
  if (c == 0 && n > len) c = -1;
  return f.descending ? -c : c;
}

int TrailCount(const CdxKeyFormat& f, const uint8_t* key) {
  int n = f.length;
  while (n > 0 && key[n - 1] == f.pad) --n;
  return f.length - n;
}

int DupCount(const CdxKeyFormat& f, const uint8_t* prev, const uint8_t* key) {
  const int limit = f.length - std::max(TrailCount(f, prev), TrailCount(f, key));
  int n = 0;
  while (n < limit && prev[n] == key[n]) ++n;
  return n;
}

int DupBits(const CdxKeyFormat& f) {
  return static_cast<int>(std::bit_width(static_cast<unsigned>(f.length)));
}

static int RecNoBits(int entryBytes, int dupBits) {
  return std::min(8 * entryBytes - 2 * dupBits, 32);
}

int EntryBytes(const CdxKeyFormat& f, uint32_t maxRecNo) {
  const int need = std::max(1, static_cast<int>(std::bit_width(maxRecNo)));
  const int db = DupBits(f);
  int eb = 3;
  while (RecNoBits(eb, db) < need) ++eb;
  return eb;
}

uint32_t MaxRecNo(const CdxNode& leaf) {
  uint32_t m = 0;
  for (uint32_t r : leaf.recNos) m = std::max(m, r);
  return m;
}

int LeafBytes(const CdxKeyFormat& f, const CdxNode& leaf) {
  return leaf.Count() * EntryBytes(f, MaxRecNo(leaf)) + static_cast<int>(leaf.keyBytes);
}

void RecountKeyBytes(const CdxKeyFormat& f, CdxNode& leaf) {
  uint32_t bytes = 0;
  for (int i = 0; i < leaf.Count(); ++i)
    bytes += static_cast<uint32_t>(
        StoredBytes(f, i > 0 ? leaf.KeyAt(f, i - 1) : nullptr, leaf.KeyAt(f, i)));
  leaf.keyBytes = bytes;
}

int InteriorCapacity(const CdxKeyFormat& f) { return kInteriorRoom / (f.length + 8); }

static uint32_t Mask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u; }

static uint32_t MappedOffset(uint32_t slot, const std::vector<uint32_t>* slotOf) {
  if (slot == kNoSlot) return 0xFFFFFFFFu;
  return SlotOffset(slotOf ? (*slotOf)[slot] : slot);
}

void EncodeNode(const CdxKeyFormat& f, const CdxNode& node, bool root, uint8_t* out,
                const std::vector<uint32_t>* slotOf) {
  std::memset(out, 0, cdxNodeSize);
  const int n = node.Count();
  PutLe16(out, (node.leaf ? 2u : 0u) | (root ? 1u : 0u));
  PutLe16(out + 2, static_cast<uint32_t>(n));
  PutLe32(out + 4, MappedOffset(node.left, slotOf));
  PutLe32(out + 8, MappedOffset(node.right, slotOf));
  const size_t len = static_cast<size_t>(f.length);
  if (!node.leaf) {
    for (int i = 0; i < n; ++i) {
      uint8_t* e = out + 12 + static_cast<size_t>(i) * (len + 8);
      std::memcpy(e, node.KeyAt(f, i), len);
      PutBe32(e + len, node.recNos[static_cast<size_t>(i)]);
      PutBe32(e + len + 4, MappedOffset(node.children[static_cast<size_t>(i)], slotOf));
    }
    return;
  }
  const int eb = EntryBytes(f, MaxRecNo(node));
  const int db = DupBits(f);
  const int rb = RecNoBits(eb, db);
  int end = cdxNodeSize;
  for (int i = 0; i < n; ++i) {
    const uint8_t* key = node.KeyAt(f, i);
    const int trail = TrailCount(f, key);
    const int dup = i > 0 ? DupCount(f, node.KeyAt(f, i - 1), key) : 0;
    const int stored = f.length - dup - trail;
    end -= stored;
    std::memcpy(out + end, key + dup, static_cast<size_t>(stored));
    const uint64_t v = uint64_t(node.recNos[static_cast<size_t>(i)]) | uint64_t(dup) << rb |
                       uint64_t(trail) << (rb + db);
    uint8_t* e = out + kNodeHeaderLeaf + i * eb;
    for (int b = 0; b < eb; ++b) e[b] = uint8_t(v >> (8 * b));
  }
  PutLe16(out + 12, static_cast<uint32_t>(end - (kNodeHeaderLeaf + n * eb)));
  PutLe32(out + 14, Mask(rb));
  out[18] = uint8_t(Mask(db));
  out[19] = uint8_t(Mask(db));
  out[20] = uint8_t(rb);
  out[21] = uint8_t(db);
  out[22] = uint8_t(db);
  out[23] = uint8_t(eb);
}

bool DecodeNode(const CdxKeyFormat& f, const uint8_t* in, CdxNode& node, bool* root,
                std::string* why) {
  const uint32_t attr = Le16(in);
  const int n = Le16(in + 2);
  if (attr > 3) {
    *why = "bad node attributes";
    return false;
  }
  node.leaf = (attr & 2) != 0;
  *root = (attr & 1) != 0;
  node.left = Le32(in + 4);
  node.right = Le32(in + 8);
  node.dirty = false;
  const size_t len = static_cast<size_t>(f.length);
  node.keys.resize(static_cast<size_t>(n) * len);
  node.recNos.resize(static_cast<size_t>(n));
  if (!node.leaf) {
    if (static_cast<size_t>(n) * (len + 8) > static_cast<size_t>(kInteriorRoom)) {
      *why = "interior node holds more keys than fit";
      return false;
    }
    node.children.resize(static_cast<size_t>(n));
    node.sizes.assign(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i) {
      const uint8_t* e = in + 12 + static_cast<size_t>(i) * (len + 8);
      std::memcpy(node.keys.data() + static_cast<size_t>(i) * len, e, len);
      node.recNos[static_cast<size_t>(i)] = Be32(e + len);
      node.children[static_cast<size_t>(i)] = Be32(e + len + 4);
    }
    return true;
  }
  const uint32_t recMask = Le32(in + 14);
  const int rb = in[20], db = in[21], tb = in[22], eb = in[23];
  if (eb < 1 || eb > 8 || rb > 32 || db > 8 || tb > 8 || rb + db + tb > 8 * eb ||
      recMask != Mask(rb) || in[18] != Mask(db) || in[19] != Mask(tb)) {
    *why = "bad leaf entry layout";
    return false;
  }
  if (n * eb > kLeafRoom) {
    *why = "leaf holds more entries than fit";
    return false;
  }
  int end = cdxNodeSize;
  const int floor = kNodeHeaderLeaf + n * eb;
  for (int i = 0; i < n; ++i) {
    const uint8_t* e = in + kNodeHeaderLeaf + i * eb;
    uint64_t v = 0;
    for (int b = 0; b < eb; ++b) v |= uint64_t(e[b]) << (8 * b);
    const uint32_t recNo = static_cast<uint32_t>(v & recMask);
    const int dup = static_cast<int>((v >> rb) & Mask(db));
    const int trail = static_cast<int>((v >> (rb + db)) & Mask(tb));
    if (dup + trail > f.length || (i == 0 && dup > 0)) {
      *why = "bad leaf entry counts";
      return false;
    }
    const int stored = f.length - dup - trail;
    if (end - stored < floor) {
      *why = "leaf keys overlap its entries";
      return false;
    }
    end -= stored;
    uint8_t* key = node.keys.data() + static_cast<size_t>(i) * len;
    if (dup > 0) std::memcpy(key, key - len, static_cast<size_t>(dup));
    std::memcpy(key + dup, in + end, static_cast<size_t>(stored));
    std::memset(key + dup + stored, f.pad, static_cast<size_t>(trail));
    node.recNos[static_cast<size_t>(i)] = recNo;
  }
  // Our own count: another writer may have compressed differently.
  RecountKeyBytes(f, node);
  return true;
}

uint32_t BulkLoad(const CdxKeyFormat& f, const uint8_t* keys, const uint32_t* recNos, size_t n,
                  const std::function<uint32_t()>& allocate,
                  std::vector<std::pair<uint32_t, std::unique_ptr<CdxNode>>>& made) {
  const size_t len = static_cast<size_t>(f.length);
  std::vector<uint32_t> level;  // slots of the level just made
  const size_t first = made.size();
  auto start = [&](bool leaf) {
    const uint32_t slot = allocate();
    made.emplace_back(slot, std::make_unique<CdxNode>());
    made.back().second->leaf = leaf;
    if (!level.empty()) {
      CdxNode& prev = *made[made.size() - 2].second;
      prev.right = slot;
      made.back().second->left = level.back();
    }
    level.push_back(slot);
    return made.back().second.get();
  };
  // Leaves, each filled as far as it goes.
  CdxNode* leaf = start(true);
  uint32_t maxRec = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* key = keys + i * len;
    const uint8_t* prev = leaf->Count() > 0 ? key - len : nullptr;
    int stored = StoredBytes(f, prev, key);
    uint32_t newMax = std::max(maxRec, recNos[i]);
    const int bytes =
        (leaf->Count() + 1) * EntryBytes(f, newMax) + static_cast<int>(leaf->keyBytes) + stored;
    if (bytes > kLeafRoom && leaf->Count() > 0) {
      leaf = start(true);
      stored = StoredBytes(f, nullptr, key);
      newMax = recNos[i];
    }
    leaf->keys.insert(leaf->keys.end(), key, key + len);
    leaf->recNos.push_back(recNos[i]);
    leaf->keyBytes += static_cast<uint32_t>(stored);
    maxRec = newMax;
  }
  // Interior levels until one node is left.
  const int cap = InteriorCapacity(f);
  size_t lowerBegin = first;  // where the level below starts in `made`
  while (level.size() > 1) {
    std::vector<uint32_t> lower;
    lower.swap(level);
    const size_t lowerEnd = made.size();
    CdxNode* node = nullptr;
    for (size_t j = 0; j < lower.size(); ++j) {
      if (!node || node->Count() == cap) node = start(false);
      const CdxNode& child = *made[lowerBegin + j].second;
      const int last = child.Count() - 1;
      const uint8_t* key = child.KeyAt(f, last);
      node->keys.insert(node->keys.end(), key, key + len);
      node->recNos.push_back(child.recNos[static_cast<size_t>(last)]);
      node->children.push_back(lower[j]);
      node->sizes.push_back(child.Total());
    }
    lowerBegin = lowerEnd;
  }
  return level.front();
}

}  // namespace xbase
