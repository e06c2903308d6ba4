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
FixedColumn Int16(const char* name) { return {name, K::kInt16, 2}; }
FixedColumn IntKey(const char* name) { return Int32(name, true); }
// A flag word read bit 15 first, and a flag byte whose bits 0 to 7 stand for columns in order.
FixedColumn Word(const char* name) { return {name, K::kBitsHigh, 2}; }
FixedColumn FlagByte(const char* name) { return {name, K::kBitsLow, 1}; }

// The numbers of the conversion table's records, in the order of the entry columns they fill:
// the eleven of both sets, then the six of CVTERN.2K8 only.
std::vector<FixedColumn> CvternNumbers(bool twoK8) {
  std::vector<FixedColumn> columns;
  for (const char* name : {"MALE", "NEWBORN", "INFANT", "CONGAGE", "CHILD", "SHORTDUR", "LONGDUR", "CONGENITAL",
                           "LATEEFFECT", "TRAUMATIC", "RHDTABLE"})
    columns.push_back(Int32(name));
  if (twoK8)
    for (const char* name : {"TOXIC", "THERAPYPOISON", "CARRIED1", "CARRIED2", "CARRIED3", "CARRIED4"})
      columns.push_back(Int32(name));
  return columns;
}

// The conversion table in its two sets, both from the source CVTERN.txt: the entity number, three
// ICD-10 codes, the flag bytes, the class characters and the recode numbers.
FixedTableLayout Cvtern(bool twoK8) {
  std::vector<FixedColumn> columns = {IntKey("ERN"), Text("CODE1", 5), Text("CODE2", 5), Text("CODE3", 5)};
  if (twoK8) {
    columns.insert(columns.end(), {Unread(1), FlagByte("FLAGS1"), FlagByte("FLAGS2"), FlagByte("FLAGS3"),
                                   FlagByte("FLAGS4"), FlagByte("FLAGS5"), FlagByte("FLAGS6"), Text("LATECLASS", 1),
                                   Text("TRAUMACLASS", 1), Text("DRUGCLASS", 1), Text("COLUMN174", 1), Unread(2)});
  } else {
    columns.insert(columns.end(), {FlagByte("FLAGS1"), FlagByte("FLAGS2"), Unread(1), FlagByte("FLAGS3"),
                                   FlagByte("FLAGS4"), FlagByte("FLAGS5"), Text("LATECLASS", 1),
                                   Text("TRAUMACLASS", 1), Unread(1)});
  }
  const std::vector<FixedColumn> numbers = CvternNumbers(twoK8);
  columns.insert(columns.end(), numbers.begin(), numbers.end());
  return {twoK8 ? "CVTERN.2K8" : "CVTERN.W99", columns, {}, "CVTERN"};
}

// The subanchor flags of the intent-of-certifier step: eight words in ICSTIN.2K8, seven and two
// bytes not read in ICSTIN.W99, both from the source ICSTIN.txt.
FixedTableLayout Icstin(bool twoK8) {
  std::vector<FixedColumn> columns = {IntKey("ERN")};
  for (const char* name : {"WORD0", "WORD1", "WORD2", "WORD3", "WORD4", "WORD5", "WORD6"}) columns.push_back(Word(name));
  columns.push_back(twoK8 ? Word("WORD7") : Unread(2));
  return {twoK8 ? "ICSTIN.2K8" : "ICSTIN.W99", columns, {}, "ICSTIN"};
}

// An anchor-instruction table (ICATIN, MCATIN, ASPATIN): the key of sequence digit and anchor
// (sequence x 1000000 + anchor), a 16-bit number, the result entity number and the continuation
// flag.
FixedTableLayout AnchorInstructions(const char* fileName, const char* numberName) {
  return {fileName,
          {IntKey("KEY"), Int16(numberName), Unread(2), Int32("RESULT"), Text("CONTINUE", 1), Unread(3)}};
}

// A pair table (IPTABLE, HISTCAN, LPTABLE): two six-digit entity numbers as the 12-character key
// and the result entity number.
FixedTableLayout PairTable(const char* fileName, const char* secondName) {
  return {fileName, {Key("ANCHOR", 6), Key(secondName, 6), Int32("RESULT")}};
}

// A synonym table (IPSYNS, RMSYNS, HISTSYN): an entity number and its synonym.
FixedTableLayout Synonyms(const char* fileName) { return {fileName, {IntKey("ERN"), Int32("SYNONYM")}}; }

// The relating-and-modifying code tables (RMCALC, RMEDEMA): an entity number and three codes of
// four characters.
FixedTableLayout RmCodes(const char* fileName) {
  return {fileName, {IntKey("ERN"), Text("CODEA", 4), Text("CODEB", 4), Text("CODEC", 4)}};
}

// The code tables of the coding stages: every code is 5 characters, blank-padded; the decision
// tables A and B hold groups of records per code, the first marked with byte 31 at offset 5.
// The converter's substitute entity numbers (an entity number and its substitute, 32-bit each)
// and the table files of its second pass; integers are 32-bit little-endian unless named 16-bit.
std::vector<FixedTableLayout> MakeLayouts() {
  return {
      {"SUBERN.FIL", {Int32("ERN", true), Int32("SUBSTITUTE")}},
      Cvtern(false),
      Cvtern(true),
      // The cancer table: eight ICD-10 codes, the cancer list number and five flag words.
      {"CANTIN.W99",
       {IntKey("ERN"), Text("CODE1", 5), Text("CODE2", 5), Text("CODE3", 5), Text("CODE4", 5), Text("CODE5", 5),
        Text("CODE6", 5), Text("CODE7", 5), Text("CODE8", 5), Int16("LIST"), Word("WORD1"), Word("WORD2"),
        Word("WORD3"), Word("WORD4"), Word("WORD5")}},
      // The rheumatic-heart-disease table: the table number, the list word and four entity numbers.
      {"RHDTIN.W99",
       {IntKey("TABLE"), Word("LISTS"), Unread(2), Int32("CODE1"), Int32("CODE2"), Int32("CODE3"), Int32("CODE4")}},
      PairTable("IPTABLE.W99", "SUBANCHOR"),
      Synonyms("IPSYNS.W99"),
      {"RMTABLE.W99", {Key("ANCHOR", 6), Key("SUBANCHOR", 6), Int32("RESULT"), Text("ACTION", 1), Unread(3)}},
      Synonyms("RMSYNS.W99"),
      RmCodes("RMEDEMA.W99"),
      RmCodes("RMCALC.W99"),
      PairTable("HISTCAN.W99", "SUBANCHOR"),
      Synonyms("HISTSYN.W99"),
      AnchorInstructions("ICATIN.W99", "INSTRUCTION"),
      Icstin(true),
      Icstin(false),
      AnchorInstructions("MCATIN.W99", "TABLE"),
      {"MCSTIN.W99", {IntKey("ERN"), Word("TABLES"), Unread(2)}},
      AnchorInstructions("ASPATIN.W99", "INSTRUCTION"),
      {"ASPSTIN.W99", {IntKey("ERN"), Word("FLAGS1"), Word("FLAGS2"), Word("FLAGS3"), Unread(2)}},
      PairTable("LPTABLE.W99", "ECODEERN"),
      // The external-cause code rules: an E-code and its six variants.
      {"ECCVTIN.W99",
       {Key("ECODE", 5), Text("SUICIDE", 5), Text("HOMICIDE", 5), Text("UNDETERMINED", 5), Text("LATEEFFECT", 5),
        Text("NCODE", 5), Text("ALTERNATIVE", 5)}},
      // The drug complications: an entity number, the recode classes of therapy indexes 0 to 199
      // (index 200 is the first character of RECODE1) and three recode numbers of six digits.
      {"DRUGCOMP.W99",
       {Key("ERN", 6), Text("CLASSES", 200), Text("RECODE1", 6), Text("RECODE2", 6), Text("RECODE3", 6), Unread(2)}},
      // The surgery lists: list 1 an entity number and its flag word; list 2 an entity number, five
      // entity numbers and the list-2 mark.
      {"LST1FIL.W99", {IntKey("ERN"), Word("FLAGS"), Unread(2)}},
      {"LST2FIL.W99",
       {IntKey("ERN"), Unread(4), Int32("NUMBER1"), Int32("NUMBER2"), Int32("NUMBER3"), Int32("NUMBER4"),
        Int32("NUMBER5"), Text("MARK", 1), Unread(3)}},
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
