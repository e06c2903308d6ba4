#include "common/dialogs/DialogHelp.h"

#include "common/platform/paths.h"

namespace plox {

HelpProgram HelpProgramOf(std::string_view programFileName) {
  const std::string prefix = UpperAscii(programFileName.substr(0, 4));
  if (prefix == "OMNV") return HelpProgram::DataEntry;
  if (prefix == "QUIL") return HelpProgram::CodingFrontEnd;
  if (prefix == "VORE") return HelpProgram::Converter;
  return HelpProgram::Other;
}

int HelpContextFor(std::string_view programFileName, const HelpContexts& contexts) {
  switch (HelpProgramOf(programFileName)) {
    case HelpProgram::DataEntry: return contexts.dataEntry;
    case HelpProgram::CodingFrontEnd: return contexts.codingFrontEnd;
    case HelpProgram::Converter: return contexts.converter;
    case HelpProgram::Other: return contexts.other;
  }
  return contexts.other;
}

}  // namespace plox
