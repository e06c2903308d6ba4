// The QUIL stage: its driver and record loop. It opens the input and the three outputs, checks
// the code tables, shows the progress form, reads the QIN records one by one (in reject mode only
// those of the previous reject list), builds each record's 306-character .OIN work record,
// rejects at once the records that carry an intentional-reject code, and hands every other record
// to the selection step (SelectUnderlyingCause unless another is installed).
//
// The .OIN work record: 0-28 the identification part, 29-36 two fields copied, 37 "1010",
// 41 manner of death, 42 intentional-reject code, 43 reject mark, 44 place-of-injury code,
// 45 manual underlying cause (5), 50 selected underlying cause (5, blank until the selection
// writes it), 55 the entity axis (the 120 code characters and 40 blanks), 215-218 autopsy,
// findings, tobacco ("U" when blank) and pregnancy ("9" when blank), 219-305 the injury fields,
// the certifier, the activity code, 12 characters copied and the state-specific data.
#pragma once

#include <filesystem>
#include <string>

#include "coding/engine/quil_state.h"

namespace plox::quil {

// One run of the stage over data folder + input name (reject mode as set). Writes the statistics
// after a complete run outside reject mode; records the outcome (LastStageOutcome).
void RunQuilStage(const std::string& dataFolder, const std::string& inputName);
// The record loop: 102 worked to the end, 114 stopped.
int ProcessQuilRecords();

bool OpenQuilInput(const std::filesystem::path& path);
void CloseQuilInput();
// 0 at the end of the file or at a line that begins with character 26 (the record then 261 zero
// bytes); else the line's length + 1, with the record blank-padded or cut to 261 characters.
// -1 at a line that cannot be read as a record: one with more than blanks after its 261st
// character (UnreadableInputMessage says which); the record is then its first 261 characters.
// A line ends in LF, CR LF or a CR alone.
int ReadQuilInputRecord(std::string& record);
// Which line of the input ReadQuilInputRecord last found that cannot be read as a record, and why.
std::string UnreadableInputMessage();
// The message of line `line` (from 1) of the file `path`, which holds `length` characters.
std::string UnreadableRecordMessage(long line, const std::string& path, size_t length);

bool OpenOinOutput();
bool CloseOinOutput();

// "TEMP$$$.QRJ" of the data folder, read in reject mode; a line of at most 75 characters without
// trailing blanks; 0 at the end, else the length + 1.
bool OpenOldRejectList();
int ReadOldRejectLine(std::string& line);
void CloseOldRejectList();

// The work record of the QIN record; the record's QRJ line ("00" for a blank state code).
void BuildWorkRecord(const std::string& qin, std::string& work);
std::string MakeQrjLine(const std::string& qin);

// Writes the work record (306 characters and a line end) to the .OIN file.
bool WriteOinWorkRecord();
// Appends the QIN record and a line end to the input's namesake of kind ".RAR"; counted.
bool AppendRareCause(const std::string& qin);
// The message of a run that stopped and could not take its rare causes back out of the file
// `path` (which still holds them).
std::string RareCausesKeptMessage(const std::string& path);
// The reset at the start of every run: counters, the record and message state, the tables read.
void ClearWorkRecords();
// One more outcome of a decision kind 1 to 12 in slot 0 (positive) or 1 (ambivalent).
void CountOutcome(int kind, int index);

}  // namespace plox::quil
