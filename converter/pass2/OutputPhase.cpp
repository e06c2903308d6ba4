// The default steps of the output phase: each notes its call; AssignR99 sends a record to the
// reject file when a reject reason marked it, and every other record to the QIN file.
#include "converter/pass2/OutputPhase.h"

#include "converter/pass2/InstructionSteps.h"
#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

namespace {
constexpr size_t kRejectCodeColumn = 43;
}  // namespace

int AddSuicideCode(TPass200& p) {
  NoteDefaultStep(p, "AddSuicideCode");
  return 1;
}

int MarkSurgeryOutput(TPass200& p) {
  NoteDefaultStep(p, "MarkSurgeryOutput");
  return 1;
}

int StartOutputCodes(TPass200& p) {
  NoteDefaultStep(p, "StartOutputCodes");
  return 1;
}

int LimitCodesPerLine(TPass200& p) {
  NoteDefaultStep(p, "LimitCodesPerLine");
  return 1;
}

int PlaceRecordCodes(TPass200& p) {
  NoteDefaultStep(p, "PlaceRecordCodes");
  return 1;
}

int InsertMovedECode(TPass200& p) {
  NoteDefaultStep(p, "InsertMovedECode");
  return 1;
}

int AssignR99(TPass200& p) {
  NoteDefaultStep(p, "AssignR99");
  const TWorkRecord& rec = p.rec;
  return rec.OutputAt(kRejectCodeColumn) == '3' || rec.flags.IsSet(GeneralFlag::kReasonRejected) ? 0 : 1;
}

}  // namespace plox::vorel200
