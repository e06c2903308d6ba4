/*
 * Decodes the coded entity string of one copied certificate record into grid rows. FormCreate
 * opens the ERN table before FillGrid, because the decoding relies on it. The decoded entries stay
 * in EntityEntries, and HasProcessedData tells whether there is anything to show.
 */
#include "entry/tools/clsProcOutput.h"

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "entry/literal/access.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

TProcOutputModel::TProcOutputModel(const CertRecord& record) : HeldRecord(record) {
  grid_[0] = {"   L/T", std::string(57, ' ') + "ENTITY", "  DUR", "     ERN"};
}

void TProcOutputModel::FormCreate() {
  HasProcessedData = false;
  open_ern_table();
  HasProcessedData = FillGrid();
}

void TProcOutputModel::ClearEntityEntries() { EntityEntries.fill(TCodedEntityEntry{}); }

int TProcOutputModel::ParseEntityString(std::string_view codedEntity) {
  return DecodePrintedEntities(codedEntity, kProcOutputTextWidth, EntityEntries);
}

bool TProcOutputModel::FillGrid() {
  // The string is decoded as stored: its injury part stands at a fixed offset.
  const int count = trim(HeldRecord.codedEntity.View()).empty() ? 0 : ParseEntityString(HeldRecord.codedEntity.View());
  if (count == 0) {
    ShowMessage(kNoProcessedInfoText);
    return false;
  }
  // Entry i goes to row i + 1, so a sixteenth entry is dropped.
  for (int i = 0; i < count && i + 1 < kProcOutputRows; ++i) {
    const TCodedEntityEntry& e = EntityEntries[static_cast<size_t>(i)];
    std::string ern = trim(e.ern.View());
    // Padding comes first and the checks below compare padded forms: "428" becomes "000428", an
    // empty number becomes "000000" and then blank, "?" becomes "00000?" and then "?" again.
    if (ern.size() < 6) ern.insert(0, 6 - ern.size(), '0');
    if (ern == "000000") ern.clear();
    if (ern == "00000?") ern = "?";
    grid_[static_cast<size_t>(i + 1)] = {std::to_string(e.line) + "/" + std::to_string(e.position),
                                         trim(e.text.View().substr(0, kProcOutputTextWidth)), trim(e.duration.View()),
                                         ern};
  }
  return true;
}

}  // namespace plox
