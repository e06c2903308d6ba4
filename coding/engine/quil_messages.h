// The decision states of the first stage and its message and reject files: every record leaves a
// head line and one line per decision in the .QMS file (261 characters a line: data year, state
// code, certificate number, a two-digit message number, two blanks and 245 characters of text),
// and a rejected record a line in the .QRJ list (state code, activity code, certificate number).
// Also the two listings built from them for the viewer: the input listing .RPT and the
// reject-message listing .RMS.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "coding/engine/quil_state.h"

namespace plox::quil {

// How a state is recorded: a .QRJ line only for the record's first reject, a .QRJ line every
// time, or only its message line.
enum class Recording { kRejectOnce, kRejectAlways, kMessageOnly };
// What a state's message adds to its fixed text.
enum class StateText { kFixed, kCode5, kText };

struct DecisionState {
  int state;
  const char* text;
  StateText arg;
  Recording recording;
  StateCounter counter;
};
// The state's row; a state outside 0 to 23 gets the row of state 0.
const DecisionState& DecisionStateOf(int state);
// The message of a state with its code or text (the first 5 characters for kCode5).
std::string ComposeStateMessage(int state, std::string_view text);

// The exception that ends a record whose selection asks for a hundredth message line; the record
// loop catches it and goes on with the next record.
class RecordRunaway : public std::runtime_error {
 public:
  explicit RecordRunaway(const std::string& certificate)
      : std::runtime_error("runaway record " + certificate) {}
};

// The .QMS file of the run (data folder + message name), created empty.
bool OpenQmsFile();
bool CloseQmsFile();
// Blank 261 characters; data year, state code and certificate number of the QIN record; "01";
// the record's 120 code characters at 16.
void MakeQmsHeadLine(const std::string& qin, std::string& line);
// Writes exactly 261 characters of the line and a line end; false without writing when the file
// is not open, and when the write failed.
bool WriteQmsLine(const std::string& line);
// The record's next message line with the text of the message buffer (cut at 245 characters).
// The hundredth line records state 23, shows "Error in record # ..." and throws RecordRunaway.
void WriteQuilMessage();
// The same with `text` as the message buffer.
void WriteQuilMessage(std::string_view text);
// The record's message numbering starts again after its head line ("01").
void RestartMessageNumbering();
// Records a decision state: its message line, its counts and its reject line; sets `written`.
void WriteRejectMessage(int state, bool& written, std::string_view text);
// The record gets a reject line through the state (the loop writes the line of the states it
// sets before the selection): the statistics count the record as rejected, once, by the first
// state that gives it one. A new record goes among those rejected during processing when the
// state's counter is one of theirs, is one of the reject 5 or reject 9 records already, or else
// among the new-record rejects; an agreement counted for it is taken back, since the record is
// not in the .OIN file. A reprocessed record goes among the reprocessed rejects.
void CountRejectedRecord(int state);

// The .QRJ file of the run, created empty; closing removes it when nothing was written.
bool OpenQrjFile();
bool CloseQrjFile();
// Counts one reject line. In batch mode without the reprocess flag the work record goes to the
// .OIN file instead; otherwise the line and a line end go to the .QRJ file.
bool WriteQrjLine(const std::string& line);

// The input listing: the path's last 4 characters replaced by ".RPT" (the path is replaced by
// the report's path). True, also when the input cannot be opened (no report then); false when
// the report cannot be written.
bool FormatRejectReport(std::filesystem::path& path);
// The listing of the input's namesake of the kind (".QIN" or ".VRJ"); true when the .RPT exists
// afterwards.
bool ViewQuilInput(std::string_view kind);
// The reject-message listing of the .QMS file of the path and the .QRJ list beside it, into the
// path with the kind ".RMS" (the path is replaced by it). False after an engine error box (code
// 5) when a file cannot be opened or written.
bool FormatRejectMessages(std::filesystem::path& path);
// True when the run's .QRJ exists with at least 6 bytes, its .QMS exists and the .RMS was made.
bool ViewQuilRejectMessages();

// The first and the last certificate number (characters 6-11) of a file of records: the first
// line's, and that of the last line read from size - 411 on that holds the whole number. "000000" both when nothing is read; false
// for an empty file. The file is rewound.
bool ReadLastCertificates(std::FILE* file, std::string& first, std::string& last, long fileSize);

// `count` characters of the text from the 0-based position when the text is longer than the
// position, else an empty text.
std::string SubstringAfter(std::string_view text, size_t position, size_t count);

}  // namespace plox::quil
