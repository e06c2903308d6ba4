// A long command stopped by the end of the session: an end signal (SIGTERM at a logout or a
// shutdown, SIGHUP, SIGINT), the desktop session's end, or a close of the main window confirmed
// while the command ran (ProgramEnd.h). No Part describes such a stop: the command stops as its
// Cancel (or its failure) would, keeps every earlier file whole, and says what happened and how
// far it got, in words the three programs share:
//
//   message:  "<The command> was stopped by the end of the session after <how far>; <what that
//             leaves>."
//   log line: "<the command's menu path> -- stopped by the end of the session after <how far>"
//
// Nothing that says "Complete" or another success follows such a stop.
#pragma once

#include <string>
#include <string_view>

namespace plox {

// The message: `command` begins it ("The backup of ABCDEFG"), `howFar` follows "after" ("3 of 7
// files"), `leaves` says what the stop leaves ("ABCDEFG.EBK was not written").
std::string SessionEndStopMessage(std::string_view command, std::string_view howFar, std::string_view leaves);

// The action-log line: the command's usual menu path ("Backup|All") and how far it got.
std::string SessionEndStopLogLine(std::string_view menuPath, std::string_view howFar);

// "1 certificate", "0 certificates", "5,470 certificates".
std::string CountOf(long count, std::string_view one, std::string_view many);
// "3 of 7 files", "1 of 1 file".
std::string CountOf(long count, long total, std::string_view one, std::string_view many);

// Shows the message through the user-dialog seam. A stop by an end signal that the program has
// not yet noticed is noticed first (ProgramEndRequested runs the window's end hook), so that the
// message reaches the unattended seam (standard error) rather than a box that nobody will answer.
void SayStoppedBySessionEnd(const std::string& message);

}  // namespace plox
