// The file dialogs of the main window as data: title, filter, default extension. The filter is
// written the way the settings and the stored descriptions write it, "Description|pattern|..."
// pairs; the form turns it into its toolkit's filters, with every letter of a pattern matching
// both cases because batch files arrive from Windows in any case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plox {

struct TFileDialogSpec {
  std::string title;
  std::string filter;            // "ASCII File (*.e10)|*.e10|All Files (*.*)|*.*"
  std::string defaultExtension;  // without the dot
};

// The three dialogs that the main window owns for the commands.
TFileDialogSpec ImportDialogSpec();
TFileDialogSpec MergeDialogSpec();
TFileDialogSpec DeleteDialogSpec();

struct TFilterPart {
  std::string description;
  std::vector<std::string> patterns;  // case-blind patterns: "*.[eE]10"; "*.*" becomes "*"
};

// Splits "Description|pattern;pattern|..." into its parts. An odd last description is dropped.
std::vector<TFilterPart> SplitDialogFilter(std::string_view filter);

// "*.e10" -> "*.[eE]10"; other characters unchanged.
std::string CaseBlindPattern(std::string_view pattern);

}  // namespace plox
