// The output phase of the record conversion: the suicide and homicide codes, the surgery marks,
// the placement of the output codes and the final decision between the QIN file and the reject
// file.
#pragma once

namespace plox::vorel200 {

struct TPass200;

int AddSuicideCode(TPass200& p);     // answers 1
int MarkSurgeryOutput(TPass200& p);  // answers 1
int StartOutputCodes(TPass200& p);   // answers 1
// 1 when there is a next output line, 0 after the last line.
int LimitCodesPerLine(TPass200& p);
int PlaceRecordCodes(TPass200& p);  // answers 1
int InsertMovedECode(TPass200& p);  // answers 1
// 1: the record goes to the QIN file; 0: to the reject file.
int AssignR99(TPass200& p);

}  // namespace plox::vorel200
