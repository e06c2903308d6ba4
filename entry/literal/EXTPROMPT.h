// The external-cause prompt file EXTERN10.DAT of the table folder: named sections of display
// lines with link definitions that say which answer leads to which code fragment and to which
// next section. A coder who types ">>" in a cause line walks through it in a picker; every
// answer appends the fragment of its link to the answer being built, which then stands in the
// cause line as a prompt-answer code (">O01").
//
// File layout (plain text, CR LF or LF):
//   @TITLE=<name>          starts a section; its name is the 19 characters after "@TITLE="
//   any other line         a line of the section, shown to the coder
//   @LINK=<key>,<code>,<target>,   inside a line: the answer <key> (">" and a letter A-R, at most
//                          2 characters) appends <code> (at most 4) and goes on to the section
//                          <target> (at most 20), or closes the picker when it is "EXIT"
// The first section shown is "MAIN". Display: "~" shows as a blank; a line beginning with "@"
// shows what follows its third comma less one character; an "@" inside the shown text starts a
// part that is left out up to and including the third comma after it; an empty line shows as
// one blank.
//
// Limits: 100 sections, 300 lines of at most 511 characters per section, 100 links per section.
// What lies beyond them is not used, and the file is reported. A link definition without its
// three commas, or with an empty or too wide field, is reported and not used.
//
// The module serves one picker at a time and holds its state program-wide. It fills the
// picker's display list and, on a choice, its list box; the form shows them.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/FixedText.h"

namespace plox {

inline constexpr const char* kPromptFileName = "EXTERN10.DAT";
inline constexpr int kPromptSectionCount = 100;
inline constexpr int kPromptLineCount = 300;
inline constexpr int kPromptLinkCount = 100;
inline constexpr size_t kPromptLineWidth = 511;
inline constexpr size_t kPromptNameWidth = 19;
inline constexpr size_t kPromptTargetWidth = 20;
inline constexpr size_t kPromptKeyWidth = 2;
inline constexpr size_t kPromptCodeWidth = 4;

struct prompt_section {
  FixedText<23> name;     // empty: the end of the table
  int32_t position = 0;   // file offset just after the title line
};

struct prompt_link {
  FixedText<kPromptTargetWidth> target;  // empty: the end of the table
  FixedText<kPromptKeyWidth> key;
  FixedText<kPromptCodeWidth> code;
};

// What the module reads and fills of the picker form.
struct PromptPicker {
  std::vector<std::string> display;   // one display text per line of the loaded section
  std::string selection;              // the selection edit
  std::vector<std::string> list_box;  // what the list box shows
  int modal_result = 0;               // mrOk once an answer leads to EXIT
  std::string answer;                 // the prompt answer built so far
  std::string caption;                // "Select External Cause: " and the answer
};

// The picker the module works for; nullptr goes back to the module's own.
void set_prompt_picker(PromptPicker* picker);
PromptPicker& prompt_picker();

// Opens the file and loads "MAIN": 1 when it has lines; 0 with "File could not be opened." when
// the file does not exist or cannot be read, "File is empty." when MAIN is missing or empty.
// A file still open under the same name is reused and rewound.
int open_prompt_file(const std::filesystem::path& name);
// The prompt file of the table folder, found without regard to letter case (the folder joined
// with EXTERN10.DAT when there is none, which then cannot be opened).
std::filesystem::path prompt_file_in(const std::filesystem::path& table_folder);
// Fills the section table from the whole file.
void index_sections();
// The index of the section, -1 when there is none; also kept as the current section.
int find_section(std::string_view name);
// Loads the lines of the section and their display texts: the number of lines. A section that
// does not exist gives "Error in external cause prompt file." and the count as it was.
int load_section(std::string_view name);
// Fills the link table from the first n loaded lines, cutting the definitions out of them.
void load_links(int n);
// The index of the first link of the key, or -1; a link found sets the chosen code.
int find_link(std::string_view key);
// One answer of the coder: a letter A-R is the key ">" + letter, anything else is its own key.
// A link to EXIT closes the picker (its modal result becomes OK); a link to a section loads it
// and refills the list box. No link: "Invalid selection. Please choose again.".
int prompt_choice(std::string_view answer);
// The picker's answer handler: prompt_choice, and when a link is found its code is appended to
// the picker's answer and the caption shows it.
int prompt_answer(std::string_view answer);
void free_prompt_lines();
void close_prompt_file();

// --- Reading the module's state ---------------------------------------------------------------

bool prompt_file_is_open();
std::string_view prompt_chosen_code();
int prompt_current_section();
const prompt_section& prompt_section_at(int index);  // index 0-99
int prompt_line_count();
std::string_view prompt_line(int index);             // empty outside the loaded lines
const prompt_link& prompt_link_at(int index);        // index 0-99

// The display text of one section line.
std::string prompt_display_text(std::string_view line);

}  // namespace plox
