// The layouts of the fixed-record tables that the suite builds from its text sources.
#include "common/tables/FixedTable.h"

namespace plox {

namespace {

using K = FixedColumnKind;

FixedColumn Text(const char* name, int width, bool key = false) { return {name, K::kText, width, key}; }
FixedColumn Key(const char* name, int width) { return Text(name, width, true); }
FixedColumn Mark() { return {nullptr, K::kGroupMark, 1}; }
FixedColumn Unread(int width) { return {nullptr, K::kFill, width}; }
FixedColumn Int32(const char* name, bool key = false) { return {name, K::kInt32, 4, key}; }

// The code tables of the coding stages: every code is 5 characters, blank-padded; the decision
// tables A and B hold groups of records per code, the first marked with byte 31 at offset 5.
// The converter's substitute entity numbers: an entity number and its substitute, 32-bit each.
std::vector<FixedTableLayout> MakeLayouts() {
  return {
      {"SUBERN.FIL", {Int32("ERN", true), Int32("SUBSTITUTE")}},
      {"VCODES.2KX", {Key("CODE", 5), Text("CLASS", 1)}},
      {"TRIV.2KX", {Key("CODE", 5)}},
      {"SUPINJ.2K8", {Key("CODE", 4), Unread(2)}},
      {"ASTERISK.2K8", {Key("CODE", 5), Unread(2)}},
      {"ZCODE.2K8", {Key("CODE", 5), Unread(2)}},
      {"WITHSUB.2K8",
       {Key("CODE", 5), Unread(1), Text("SUB1", 6), Unread(1), Text("SUB2", 6), Unread(1), Text("SUB3", 6), Unread(2)}},
      {"CONV.2KX", {Key("CODE", 5), Text("REPLACEMENT", 5)}},
      {"TABA.2KX", {Key("CODE", 5), Mark(), Text("LOW", 5), Text("HIGH", 5), Text("MAYBE", 1)}},
      {"TABB.2KX",
       {Key("CODE", 5), Mark(), Text("RULE", 5), Text("LOW", 5), Text("HIGH", 5), Text("RESULT", 5), Text("MAYBE", 1),
        Text("RESULTCLASS", 1)}},
      // The linkage tables "CD" and "CM" and the deletion entries "DE" of the multiple-cause
      // stage: a code's "CD" and "CM" rows make its group, the first marked with byte 31, and
      // its "DE" rows stand unmarked after them (key code + " DE").
      {"OBLXTAB.2KX",
       {Key("CODE", 5), Mark(), Key("TABLE", 2), Unread(3), Text("LOW", 5), Text("HIGH", 5), Text("OUTPUT", 5),
        Text("INDICATOR", 1), Text("RULE", 1)},
       {1, "TABLE", "DE"}},
  };
}

}  // namespace

const std::vector<FixedTableLayout>& FixedTableLayouts() {
  static const std::vector<FixedTableLayout> layouts = MakeLayouts();
  return layouts;
}

}  // namespace plox
