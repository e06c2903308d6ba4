// The code tables of the coding stages and the one search they all use: binary files of
// fixed-length records in the table folder, sorted by their key bytes, searched by halving. A
// code is 5 characters, blank-padded; every look-up pads its argument to 5 characters before it
// builds the key. In TABA.2KX, TABB.2KX and OBLXTAB.2KX byte 31 at offset 5 marks the first
// record of a group of records with one code, so a search for code + byte 31 finds the group's
// first record, which is then read forward.
//
// A table is read once and kept for the run (ResetCodeTableCache, which each run calls, lets the
// tables go): every answer, counter and message is that of opening the file at each look-up. A
// table that cannot be opened shows "Cannot open - " + its path + " " + the system's reason at
// every look-up that needs it and answers as not found; the optional tables (ASTERISK.2K8,
// ZCODE.2K8, WITHSUB.2K8, FOREIGN.2K8) are looked for first and give no message when missing.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plox::quil {

// The table files, by name and record length.
enum class CodeTableId { kVcodes, kTriv, kSupinj, kAsterisk, kZcode, kWithsub, kConv, kTabA, kTabB, kOblxtab, kCount };
struct CodeTableFile {
  const char* name;
  int recordLength;
  bool optional;  // a missing file is no error
};
const CodeTableFile& CodeTableFileOf(CodeTableId table);

// The byte offset of a record whose first `keyLength` bytes equal the key, or -1 (also for an
// empty file, a key longer than a record and a file that cannot be opened, which shows the open
// failure message). The key is at most 16 bytes; a shorter text is padded with NUL bytes.
long SearchCodeTable(std::string_view key, const std::string& path, int recordLength, int keyLength);

// Validity class: -1 not valid; 0 to 4 the class of VCODES.2KX (3 for a code of ASTERISK.2K8 or
// ZCODE.2K8). A class digit 5 to 9 gives the digit - 5 and sets the record's rare-cause flag;
// digits 3 and 4 give -1 while FOREIGN.2K8 is missing from the table folder.
int LoadValidCode(std::string_view code);
// 1 when the code is in TRIV.2KX (counted), else 0.
int IsTrivialCode(std::string_view code);
// 1 when the code's first four characters are in SUPINJ.2K8, else 0.
int LookupSupinj(std::string_view code);
// 3 when the file exists and holds the code, else -1.
int LookupAsterisk(std::string_view code);
int LookupZcode(std::string_view code);

// The first 26 bytes of a WITHSUB.2K8 record: code (0-4), then three substitutes of 6 bytes at
// 6, 13 and 20, every blank of which has become a string terminator.
struct WithsubRecord {
  std::array<char, 26> bytes{};
  // Substitute 1 to 3 up to its first terminator.
  std::string Substitute(int n) const;
};
// -1 when WITHSUB.2K8 does not exist; 0 when the code is not in it; else the number of
// substitutes (2 when the second is not blank, 3 when the third is not blank, else 1) and the
// record in `record`.
int LookupWithsub(std::string_view code, WithsubRecord& record);

// When CONV.2KX holds the code: the code becomes the replacement (5 characters), the conversion
// is counted, 1. Else 0 and the code is unchanged.
int ConvertCreatedCode(std::string& code);
// 1 and the 10-byte record when CONV.2KX holds the code, else 0.
int LookupConv(std::string& record, std::string_view code);

// high five blanks: code equals low; else low <= code <= high (5-character comparisons).
bool CodeInRange(std::string_view low, std::string_view code, std::string_view high);

// Decision table A.
long FindTableAGroup(std::string_view code);
// Reads the group at `offset` forward while its records hold `code`; true at the first whose
// range holds `second` (that record in `record`).
bool LookupTableA(std::string& record, long offset, std::string_view code, std::string_view second);
// Whether the first code is due to the second: -1 no group (counted as no), 0 no (counted),
// 1 yes (counted), 2 maybe (the record is marked 'M'; counted as maybe and as yes).
int IsDueTo(std::string_view code, std::string_view second);

// Decision table B.
long FindTableBGroup(std::string& record, std::string_view code);
// As LookupTableA, and the rule name's first letter must be `kind`.
bool LookupTableB(std::string& record, long offset, std::string_view code, std::string_view second, char kind);
struct TableBResult {
  std::string code;  // the record's result code (5 characters, padding blanks kept), empty when blank
  std::string rule;  // the record's rule name (5 characters)
};
// 0 when no record matches; else 1, or 2 when the record is marked 'M', plus 10 when its result
// class is '1' or 20 when it is '2'. The result receives the record's result code and rule name.
int LinkThroughTableB(std::string_view code, std::string_view second, char kind, TableBResult& result);

// OBLXTAB.2KX, the tables of the multiple-cause stage, 28-byte records: 0 code (5), 5 group mark
// (byte 31 on the first record of a code's linkage group, else a blank), 6 table id ("CD" linkage
// table 1, "CM" linkage table 2, "DE" a deletion entry), 8 not read (3), 11 range low (5), 16
// range high (5; blank: the single code of range low), 21 output code, the recode (5; blank in
// deletion entries), 26 ambivalence indicator ("0": the certificate's last digit decides; any
// other character: the next entry for the same pair), 27 ambivalence rule character (blank for a
// plain entry, "1" to "5"). Sorted by code, mark and table id: a code's group holds its "CD"
// records, then its "CM" records; its "DE" records, never marked, follow them.
inline constexpr int kOblxRecordLength = 28;
struct OblxEntry {
  std::array<char, kOblxRecordLength> bytes{};
  std::string_view Code() const { return Field(0, 5); }
  std::string_view Table() const { return Field(6, 2); }
  std::string_view Low() const { return Field(11, 5); }
  std::string_view High() const { return Field(16, 5); }
  std::string_view Output() const { return Field(21, 5); }
  char Indicator() const { return bytes[26]; }
  char Rule() const { return bytes[27]; }

 private:
  std::string_view Field(size_t at, size_t n) const { return std::string_view(bytes.data() + at, n); }
};
// The offset of the code's group (the record of code + byte 31), or -1; when found, `table` gets
// the table id of the group's first record.
long LookupOblxAnchor(std::string_view code, std::string& table);
// Reading forward from `offset` while the records start with the key's first `keyLength` bytes:
// true at the first record whose table id ends in 'M' (byte 7; a record of table "CM"), `offset`
// then set to it.
bool LookupOblxMaybe(long& offset, std::string_view key, int keyLength);
// Reading forward from `offset` (the record there always, the following ones while they start
// with the key's first `keyLength` bytes, up to the last record of the table): true at the first
// record whose range holds `code`, `offset` then set to it and the record in `entry`.
bool LookupOblxLinkage(OblxEntry& entry, long& offset, std::string_view key, std::string_view code, int keyLength);
// 1 and the offset of the first record of key code + " DE" (the lowest when several share it),
// else 0.
int LookupOblxDeletion(std::string_view code, long& offset);

// True when VCODES.2KX, TRIV.2KX, CONV.2KX, TABA.2KX and TABB.2KX of the folder can all be opened,
// tested in that order; the first that cannot shows the open failure message.
bool CheckCriticalTable(const std::string& tableFolder);

// Whether FOREIGN.2K8 is in the folder (no message either way).
bool ForeignTablePresent(const std::string& tableFolder);

// Lets every table read so far go; the next look-up reads its table again.
void ResetCodeTableCache();

// The code padded with blanks (or cut) to 5 characters.
std::string PadCode(std::string_view code);

}  // namespace plox::quil
