// The pieces that the cancer-list steps share: the cancer entry of a term, its list number and
// .6 mark, the record, Part I and Part II scans, the subanchor and secondary message lines, the
// secondary conversion, and the list blocks ("when this holds, write this header, and convert
// the terms of these lists in this scan") that most list steps are made of.
//
// Every list step answers 1 when it converted a term (or when its Part says it ends the chain),
// else 0. The steps only set term statuses (and take a term out of later steps by its list
// number "00"); the list flags and counts stay as the record-flag step left them.
#pragma once

#include <array>
#include <string_view>

#include "converter/pass2/Pass200.h"
#include "converter/pass2/RecordFlags.h"

namespace plox::vorel200 {

// Besides the columns of a cancer entry that the record-flag step names.
namespace cancer {
inline constexpr size_t kListWidth = 2;
inline constexpr size_t kFlagCount = 72;      // the flag characters from kFlags
inline constexpr size_t kSiteFlagCount = 10;  // the first of them, which name the site
}  // namespace cancer

using TCancerEntry = FixedText<kCancerEntryLength>;

// The cancer entry of a cell, nullptr when the term has none.
const TCancerEntry* CancerEntryAt(const TWorkRecord& rec, int line, int term);
int CancerList(const TCancerEntry& e);
std::string_view CancerListText(const TCancerEntry& e);
bool HasSixMark(const TCancerEntry& e);
// Takes the term out of the later list steps (list "00").
void ClearCancerList(TWorkRecord& rec, int line, int term);

enum class CancerScan { kRecord, kPart1, kPart2 };
// The first and last line of a scan.
int ScanFirstLine(CancerScan scan);
int ScanLastLine(const TWorkRecord& rec, CancerScan scan);

// Lists of a block: list numbers (0 ends them); `plain22` takes list 22 terms only without the
// .6 mark.
struct TListSet {
  std::array<int, 9> lists{};
  bool plain22 = false;
  bool Has(const TCancerEntry& e) const;
};

// "     LINE ll TERM# tt ENTITY REFERENCE NO.: nnnnnn IS SUBANCHOR CODE FROM LIST " + the list.
void WriteCancerSubanchorLine(TPass200& p, int line, int term);
// The term to secondary: status '3', its secondary line, the rule counted.
void ConvertToSecondary(TPass200& p, int line, int term);
// Converts every term of `lists` in the scan, each after its subanchor line when asked: 1 when a
// term was converted. The work line and term follow the scan.
int ConvertLists(TPass200& p, CancerScan scan, const TListSet& lists, bool subanchorLines);

// A block of a list step: when `guard` holds (no guard: always), the header line (when there is
// one), then, when `convertGuard` holds too, the conversion of the lists in the scan.
using TListGuard = bool (*)(const TWorkRecord& rec);
struct TListBlock {
  TListGuard guard = nullptr;
  std::string_view header;
  TListGuard convertGuard = nullptr;
  TListSet lists;
  CancerScan scan = CancerScan::kRecord;
  bool subanchorLines = true;
};
// Runs the blocks in their order: 1 when one of them converted a term.
int RunListBlocks(TPass200& p, std::initializer_list<TListBlock> blocks);

inline bool CancerFlagSet(const TWorkRecord& rec, CancerFlag flag) { return rec.cancerFlags.IsSet(flag); }

// The list steps in the order of the chain.
int CheckList11(TPass200& p);
int CheckList30(TPass200& p);
int CheckList12_6(TPass200& p);
int CheckList12(TPass200& p);
int CheckList18(TPass200& p);
int CheckList19(TPass200& p);
int CheckList29(TPass200& p);
int CheckList16(TPass200& p);
int CheckList13(TPass200& p);
int CheckList14(TPass200& p);
int CheckList15(TPass200& p);
int CheckList17(TPass200& p);
int CheckList22(TPass200& p);
int CheckList26(TPass200& p);
int CheckList28(TPass200& p);
int CheckList23(TPass200& p);
int CheckList24(TPass200& p);
int CheckList25(TPass200& p);

// Whether the record holds a list 12, 12.6, 18, 19, 22 or 29 term that a list 11 or list 30
// record converts to secondary.
bool HasSecondaryLists(const TWorkRecord& rec);
inline constexpr TListSet kSecondaryLists{{12, 18, 19, 29, 22}};

}  // namespace plox::vorel200
