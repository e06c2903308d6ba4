#include "entry/literal/EXTPROMPT.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>

#include "common/base/UserDialogs.h"
#include "common/base/Utilfuns.h"
#include "common/platform/paths.h"

namespace plox {

namespace {

constexpr std::string_view kTitleMark = "@TITLE=";
constexpr std::string_view kLinkMark = "@LINK=";
constexpr std::string_view kFileError = "Error in external cause prompt file.";
constexpr std::string_view kTooManySections =
    "The external cause prompt file has more than 100 sections; the others are not used.";
constexpr std::string_view kTooManyLines =
    "The external cause prompt section has more than 300 lines; the others are not shown.";
constexpr std::string_view kLineTooLong =
    "A line of the external cause prompt file is longer than 511 characters; its end is not shown.";
constexpr std::string_view kTooManyLinks =
    "The external cause prompt section has more than 100 links; the others are not used.";

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

struct PromptState {
  std::unique_ptr<std::FILE, FileCloser> file;
  std::filesystem::path name;
  std::array<prompt_section, kPromptSectionCount> sections;
  int current = -1;
  std::array<std::string, kPromptLineCount> lines;
  int count = 0;
  std::array<prompt_link, kPromptLinkCount> links;
  std::string chosen;
  PromptPicker own_picker;
  PromptPicker* picker = nullptr;
};

PromptState& State() {
  static PromptState state;
  return state;
}

PromptPicker& Picker() {
  PromptState& s = State();
  return s.picker != nullptr ? *s.picker : s.own_picker;
}

void Report(std::string_view text) { ShowMessage(std::string(text)); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One line of the file, without the CR and LF at its end; false at the end of the file. At
// most `width` characters are kept; `cut` tells that the line had more.
bool ReadPromptLine(std::FILE* f, size_t width, std::string& out, bool& cut) {
  out.clear();
  cut = false;
  bool any = false;
  size_t total = 0;
  size_t content_end = 0;  // the length up to the last character that is not a CR
  for (int c; (c = std::fgetc(f)) != EOF;) {
    any = true;
    if (c == '\n') break;
    if (total < width) out.push_back(static_cast<char>(c));
    ++total;
    if (c != '\r') content_end = total;
  }
  if (content_end > width) {
    cut = true;
    out.resize(width);
  } else {
    out.resize(content_end);
  }
  return any;
}

}  // namespace

void set_prompt_picker(PromptPicker* picker) { State().picker = picker; }
PromptPicker& prompt_picker() { return Picker(); }

std::filesystem::path prompt_file_in(const std::filesystem::path& table_folder) {
  if (auto found = FindFileNoCase(table_folder, kPromptFileName)) return *found;
  return JoinPath(table_folder, kPromptFileName);
}

int open_prompt_file(const std::filesystem::path& name) {
  PromptState& s = State();
  s.current = 0;
  std::error_code ec;
  if (!std::filesystem::exists(name, ec)) {
    ShowInfo("File could not be opened.");
    return 0;
  }
  if (s.file && s.name != name) close_prompt_file();
  if (!s.file) {
    s.file.reset(std::fopen(name.c_str(), "rb"));
    if (!s.file) {
      ShowInfo("File could not be opened.");
      return 0;
    }
    s.name = name;
  }
  free_prompt_lines();
  index_sections();
  const int n = load_section("MAIN");
  if (n > 0) {
    load_links(n);
    return 1;
  }
  ShowInfo("File is empty.");
  return 0;
}

void index_sections() {
  PromptState& s = State();
  for (prompt_section& section : s.sections) section = prompt_section{};
  if (!s.file) return;
  std::FILE* f = s.file.get();
  std::rewind(f);
  int used = 0;
  bool too_many = false;
  bool unnamed = false;  // a title without a name, or a file too large to index
  std::string line;
  bool cut = false;
  while (ReadPromptLine(f, kPromptLineWidth, line, cut)) {
    if (!StartsWith(line, kTitleMark)) continue;
    const std::string_view name = std::string_view(line).substr(kTitleMark.size(), kPromptNameWidth);
    if (name.empty()) {
      unnamed = true;  // an empty name would end the table
      continue;
    }
    if (used >= kPromptSectionCount) {
      too_many = true;
      continue;
    }
    const long position = std::ftell(f);
    if (position < 0 || position > INT32_MAX) {
      unnamed = true;  // a position the table cannot hold: the file is not usable from here on
      break;
    }
    prompt_section& section = s.sections[static_cast<size_t>(used++)];
    section.name = name;
    section.position = static_cast<int32_t>(position);
  }
  if (unnamed) Report(kFileError);
  if (too_many) Report(kTooManySections);
}

int find_section(std::string_view name) {
  PromptState& s = State();
  s.current = -1;
  for (int i = 0; i < kPromptSectionCount; ++i) {
    const prompt_section& section = s.sections[static_cast<size_t>(i)];
    if (section.name.Empty()) break;
    if (section.name == name) {
      s.current = i;
      break;
    }
  }
  return s.current;
}

int load_section(std::string_view name) {
  PromptState& s = State();
  PromptPicker& picker = Picker();
  picker.display.clear();
  const int index = find_section(name);
  if (index < 0 || !s.file) {
    Report(kFileError);
    return s.count;
  }
  free_prompt_lines();
  std::FILE* f = s.file.get();
  std::clearerr(f);
  if (std::fseek(f, s.sections[static_cast<size_t>(index)].position, SEEK_SET) != 0) {
    Report(kFileError);
    return s.count;
  }
  bool too_long = false;
  bool too_many = false;
  std::string line;
  bool cut = false;
  while (ReadPromptLine(f, kPromptLineWidth, line, cut)) {
    if (StartsWith(line, kTitleMark)) break;
    if (s.count >= kPromptLineCount) {
      too_many = true;
      break;
    }
    too_long = too_long || cut;
    try {
      s.lines[static_cast<size_t>(s.count)] = line;
      picker.display.push_back(prompt_display_text(line));
    } catch (const std::bad_alloc&) {
      s.lines[static_cast<size_t>(s.count)].clear();
      Report("Insuficient memory to load external prompts");
      return s.count;
    }
    ++s.count;
  }
  if (too_long) Report(kLineTooLong);
  if (too_many) Report(kTooManyLines);
  return s.count;
}

void load_links(int n) {
  PromptState& s = State();
  for (prompt_link& link : s.links) link = prompt_link{};
  if (n > s.count) n = s.count;
  int used = 0;
  bool malformed = false;
  bool too_many = false;
  for (int i = 0; i < n; ++i) {
    std::string& line = s.lines[static_cast<size_t>(i)];
    for (size_t at; (at = line.find(kLinkMark)) != std::string::npos;) {
      const size_t start = at + kLinkMark.size();
      const size_t c1 = line.find(',', start);
      const size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
      const size_t c3 = c2 == std::string::npos ? c2 : line.find(',', c2 + 1);
      if (c3 == std::string::npos) {
        malformed = true;
        line.erase(at);
        break;
      }
      const std::string_view l(line);
      const std::string_view key = l.substr(start, c1 - start);
      const std::string_view code = l.substr(c1 + 1, c2 - c1 - 1);
      const std::string_view target = l.substr(c2 + 1, c3 - c2 - 1);
      if (key.empty() || key.size() > kPromptKeyWidth || code.size() > kPromptCodeWidth || target.empty() ||
          target.size() > kPromptTargetWidth) {
        malformed = true;
      } else if (used >= kPromptLinkCount) {
        too_many = true;
      } else {
        prompt_link& link = s.links[static_cast<size_t>(used++)];
        link.key = key;
        link.code = code;
        link.target = target;
      }
      line.erase(at, c3 - at + 1);
    }
  }
  if (malformed) Report(kFileError);
  if (too_many) Report(kTooManyLinks);
}

int find_link(std::string_view key) {
  PromptState& s = State();
  for (int i = 0; i < kPromptLinkCount; ++i) {
    const prompt_link& link = s.links[static_cast<size_t>(i)];
    if (link.target.Empty()) break;
    if (link.key == key) {
      s.chosen = link.code.View();
      return i;
    }
  }
  return -1;
}

int prompt_choice(std::string_view answer) {
  std::string key;
  if (!answer.empty() && answer[0] >= 'A' && answer[0] <= 'R') key = ">";
  key += answer;
  const int i = find_link(key);
  if (i < 0) {
    Report("Invalid selection. Please choose again.");
    return i;
  }
  const std::string target = State().links[static_cast<size_t>(i)].target.Str();
  PromptPicker& picker = Picker();
  if (target == "EXIT") {
    picker.modal_result = mrOk;
    return i;
  }
  const int n = load_section(target);
  load_links(n);
  picker.selection.clear();
  picker.list_box = picker.display;
  return i;
}

int prompt_answer(std::string_view answer) {
  const int i = prompt_choice(answer);
  if (i >= 0) {
    PromptPicker& picker = Picker();
    picker.answer += State().chosen;
    picker.caption = "Select External Cause: " + picker.answer;
  }
  return i;
}

void free_prompt_lines() {
  PromptState& s = State();
  for (int i = 0; i < s.count; ++i) std::string().swap(s.lines[static_cast<size_t>(i)]);
  s.count = 0;
}

void close_prompt_file() {
  PromptState& s = State();
  s.file.reset();
  s.name.clear();
}

bool prompt_file_is_open() { return State().file != nullptr; }
std::string_view prompt_chosen_code() { return State().chosen; }
int prompt_current_section() { return State().current; }

const prompt_section& prompt_section_at(int index) {
  static const prompt_section none;
  if (index < 0 || index >= kPromptSectionCount) return none;
  return State().sections[static_cast<size_t>(index)];
}

int prompt_line_count() { return State().count; }

std::string_view prompt_line(int index) {
  const PromptState& s = State();
  if (index < 0 || index >= s.count) return {};
  return s.lines[static_cast<size_t>(index)];
}

const prompt_link& prompt_link_at(int index) {
  static const prompt_link none;
  if (index < 0 || index >= kPromptLinkCount) return none;
  return State().links[static_cast<size_t>(index)];
}

std::string prompt_display_text(std::string_view line) {
  std::string shown;
  if (!line.empty() && line[0] == '@') {
    int commas = 0;
    size_t i = 0;
    for (; i < line.size(); ++i)
      if (line[i] == ',' && ++commas == 3) break;
    if (commas == 3 && i + 2 <= line.size()) shown = line.substr(i + 2);
  } else {
    shown = line;
  }
  for (size_t at; (at = shown.find('@')) != std::string::npos;) {
    int commas = 0;
    size_t j = at;
    for (; j < shown.size(); ++j)
      if (shown[j] == ',' && ++commas == 3) break;
    if (commas == 3)
      shown.erase(at, j - at + 1);
    else
      shown.erase(at);
  }
  for (char& c : shown)
    if (c == '~') c = ' ';
  if (shown.empty()) shown = " ";
  return shown;
}

}  // namespace plox
