// The multiple-cause stage, OBLONIX: each record of the .OIN file that the first stage wrote
// becomes one .OBX record with the record axis of its multiple causes (oblonix_axis.h). The run
// shows a progress form, can be cancelled, stops when the disk is full or a write fails, counts
// its outcomes in TOBXstats (the .OST report) and, while the trace is on, traces every query into
// the .OMS file next to the .OST.
//
// The .OBX record, 407 characters and CR LF: 0 the .OIN characters 0 to 214 (identification,
// the first stage's fields, the entity axis); 215 the record axis (statistics character,
// underlying cause, 19 codes of 5); 316 the .OIN characters 215 to 305, the last of which
// (offset 406) becomes "." when it is a blank.
//
// Every output is written under a temporary name and renamed when closed: a cancelled run leaves
// no .OBX, and a run that stops on a full disk or a failed write keeps the .OBX records written
// whole. The run records its end in the stage outcome (LastStageOutcome).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "coding/engine/clsObxStats.h"

namespace plox::quil {

inline constexpr size_t kObxLength = 407;

// The state of a run, reset by RunOblonixStage.
struct OblonixRun {
  bool trace = false;
  long recordCount = 0;
  char lastDigit = ' ';  // the certificate's last digit (.OIN character 11)
  TOBXstats stats;
};
OblonixRun& Oblonix();

// One run over the .OIN file: 1 when the input was worked to its end, 0 when the input is
// missing or a file cannot be opened, 114 when the operator cancelled or the run stopped on a
// full drive or a failed write (then none of its files is put in place).
int RunOblonixStage(const std::filesystem::path& inputPath, bool trace);

// The files of a run: the input, the trace (when on) and the output; false after the error box
// (code 7 with the path) with nothing left open.
bool OpenOblonixFiles(const std::filesystem::path& inputPath);
bool OpenOinInput(const std::filesystem::path& inputPath);
bool OpenObxOutput();
bool OpenOblonixTrace();
// Closes the three files and writes the .OST summary; false when a file could not be completed.
[[nodiscard]] bool CloseOblonixFiles();

// Builds and writes the .OBX record of one .OIN record (306 characters); the write's result.
bool TranslateOinRecord(std::string_view record);
// Writes the record (407 characters and a line end), counts it and passes its statistics
// character to the statistics.
bool WriteObxRecord(std::string_view record);
// The text and a line end into the .OMS file, while the trace is on.
void WriteOblonixTraceLine(std::string_view text);
// The run heading of the trace.
void WriteOblonixRejectHeading();

}  // namespace plox::quil
