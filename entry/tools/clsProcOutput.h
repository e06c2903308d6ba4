// The processed output of one certificate (F6 of the entry form): the coded entities that the last
// processing run left in the record's coded entity string, one grid row each with its line and
// position, entity text, duration code and entity number. The model decodes and fills the rows;
// the form (frmProcOutput.h) only shows them, and only when there is something to show.
//
// The decoding is the printout's (clsReportViewer.h) with texts cut to 65 characters; the ERN
// table is opened for it when it is not open and left open.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/tables/CertRecord.h"
#include "entry/tools/clsEntityDecoder.h"

namespace plox {

inline constexpr const char* kNoProcessedInfoText = "There is no processed information for this record.";
inline constexpr const char* kProcOutputCaption =
    "Processed Output Since Last \"Process All Records\" (Esc to Exit)";
inline constexpr int kProcOutputRows = 16;  // the heading row and 15 entries
inline constexpr int kProcOutputColumns = 4;
inline constexpr size_t kProcOutputTextWidth = 65;

using ProcOutputRow = std::array<std::string, kProcOutputColumns>;

class TProcOutputModel {
 public:
  // The heading row set, the record copied; nothing decoded yet.
  explicit TProcOutputModel(const CertRecord& record);

  // Opens the ERN table when needed and fills the grid; HasProcessedData keeps the answer.
  void FormCreate();
  // True when at least one entry was shown; otherwise the message was shown.
  bool FillGrid();
  int ParseEntityString(std::string_view codedEntity);
  void ClearEntityEntries();

  // Row 0 the heading, rows 1 to 15 the entries (empty cells below the last one).
  const std::array<ProcOutputRow, kProcOutputRows>& Grid() const { return grid_; }

  CertRecord HeldRecord;
  std::array<TCodedEntityEntry, kEntityEntryCount> EntityEntries;
  bool HasProcessedData = false;

 private:
  std::array<ProcOutputRow, kProcOutputRows> grid_;
};

}  // namespace plox
