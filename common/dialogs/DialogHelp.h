// Help contexts of the shared dialogs. Each program carries the same dialogs, and a dialog's
// context depends on the program, recognised by the first four letters of its file name,
// upper-cased: "OMNV" the data-entry program, "QUIL" the coding front end, "VORE" the converter.
#pragma once

#include <string_view>

namespace plox {

enum class HelpProgram { DataEntry, CodingFrontEnd, Converter, Other };

HelpProgram HelpProgramOf(std::string_view programFileName);

struct HelpContexts {
  int dataEntry = 0;
  int codingFrontEnd = 0;
  int converter = 0;
  int other = 0;  // 0: no help
};

int HelpContextFor(std::string_view programFileName, const HelpContexts& contexts);

// The contexts of the shared dialogs.
inline constexpr int kOptionsHelpContext = 36;
inline constexpr int kAboutHelpContext = 3;
inline constexpr HelpContexts kReportViewerHelp{125, 240, 82, 10};
inline constexpr int kReportViewerHelpButtonContext = 125;
inline constexpr HelpContexts kNewFileQueryHelp{99, 46, 0, 0};
inline constexpr HelpContexts kSequenceCheckHelp{126, 54, 80, 10};

}  // namespace plox
