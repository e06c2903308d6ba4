#include "entry/literal/coded_entity.h"

#include <algorithm>

#include "entry/literal/WORDUTIL.h"
#include "entry/literal/access.h"
#include "entry/literal/engine_state.h"

namespace plox {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool EndsEntryText(char c) { return c == '*' || c == '&' || c == '/' || c == ';' || c == '\n'; }

void ReadPart(std::string_view text, size_t begin, size_t end, int firstLine, std::vector<CodedEntry>& out) {
  size_t stop = begin;
  while (stop < end && stop < text.size() && text[stop] != '\0') ++stop;
  int line = firstLine;
  int position = 1;
  size_t i = begin;
  while (i < stop && out.size() < static_cast<size_t>(kCodedEntryLimit)) {
    const char c = text[i];
    if (c == ';') {
      ++position;
      ++i;
      continue;
    }
    if (c == '/') {
      ++line;
      position = 1;
      ++i;
      continue;
    }
    if (c == '*') {
      line = kFirstPartIILine;
      position = 1;
      ++i;
      continue;
    }
    if (c == ' ' || c == '\n') {  // a line feed where an entry could start holds no text
      ++i;
      continue;
    }
    if (c == '&') {  // a code with no entry before it
      i = std::min(stop, i + 4);
      continue;
    }
    CodedEntry e;
    e.line = line;
    e.position = position;
    if (c == '?') {
      e.kind = CodedEntryKind::kUnknownPrimary;
      e.code = "?";
      ++i;
    } else if (IsDigit(c) && i + 6 <= stop &&
               std::all_of(text.begin() + static_cast<long>(i), text.begin() + static_cast<long>(i + 6), IsDigit)) {
      e.kind = CodedEntryKind::kNumber;
      e.code = std::string(text.substr(i, 6));
      i += 6;
    } else {
      size_t j = i;
      while (j < stop && !EndsEntryText(text[j])) ++j;
      e.kind = CodedEntryKind::kText;
      e.code = std::string(text.substr(i, j - i));
      i = j;
    }
    if (i < stop && text[i] == '&') {
      e.modifier = std::string(text.substr(i + 1, std::min<size_t>(3, stop - i - 1)));
      i = std::min(stop, i + 4);
    }
    out.push_back(std::move(e));
  }
}

}  // namespace

// --- Writer ---

void clean_coded_separators(std::string& text) {
  // Each replacement takes out one '/' or ';' of a run of them, so the clean-up ends in the one
  // text in which no pair is left, whatever the order of the replacements. In it a run before
  // '*' is gone ("/*" and ";*" take out its last character until none is left); any other run
  // keeps its '/' ("/;", ";/" and ";;" take out every ';' beside a '/' or another ';', and
  // nothing takes out a '/' there), or one ';' when it holds no '/'. One pass writes that text.
  auto isSeparator = [](char c) { return c == '/' || c == ';'; };
  size_t out = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (!isSeparator(text[i])) {
      text[out++] = text[i++];
      continue;
    }
    size_t slashes = 0;
    for (; i < text.size() && isSeparator(text[i]); ++i)
      if (text[i] == '/') ++slashes;
    if (i < text.size() && text[i] == '*') continue;
    if (slashes == 0) text[out++] = ';';
    for (size_t k = 0; k < slashes; ++k) text[out++] = '/';
  }
  text.resize(out);
}

void clean_coded_part2(std::string& text) {
  while (!text.empty() && text.front() == ';') {
    text.front() = ' ';
    text = std::string(TrimBlanks(text));
  }
  while (!text.empty() && text.back() == ';') text.pop_back();
}

// --- Reader ---

std::vector<CodedEntry> read_coded_entities(std::string_view text) {
  std::vector<CodedEntry> out;
  ReadPart(text, 0, kCodedPart1ReadEnd, 1, out);
  ReadPart(text, kCodedPart2Start, kCodedEntityWidth, kFirstInjuryLine, out);
  return out;
}

std::vector<CodedEntry> read_coded_entities(const CodedEntityField& field) {
  return read_coded_entities(std::string_view(field.data, kCodedEntityWidth));
}

ErnTermLookup ern_table_lookup() {
  return [](int32_t number, std::string& term) {
    FixedText<80> t;
    if (ern_text(number, t) != 1) return false;
    term = t.Str();
    return true;
  };
}

CodedEntityEntry coded_entity_entry(const CodedEntry& entry, const ErnTermLookup& lookup) {
  CodedEntityEntry r;
  r.line = entry.line;
  r.position = entry.position;
  r.duration = entry.modifier;
  switch (entry.kind) {
    case CodedEntryKind::kUnknownPrimary:
      r.entityText = "CANCER PRIMARY SITE UNKNOWN";
      break;
    case CodedEntryKind::kNumber: {
      std::string term;
      if (lookup && lookup(std::stoi(entry.code), term)) {
        r.entityText = term;
        r.ern = entry.code;
      } else {
        r.entityText = "CAUSE NOT FOUND IN DICTIONARY";
        r.ern = kNotFoundErn;
      }
      break;
    }
    case CodedEntryKind::kText: {
      r.entityText = std::string(TrimBlanks(entry.code));
      r.ern = r.entityText == "EXTERNAL CAUSE" ? kExternErn : kNotFoundErn;
      break;
    }
  }
  return r;
}

std::vector<CodedEntityEntry> coded_entity_entries(std::string_view text, const ErnTermLookup& lookup) {
  std::vector<CodedEntityEntry> out;
  for (const CodedEntry& e : read_coded_entities(text)) out.push_back(coded_entity_entry(e, lookup));
  return out;
}

}  // namespace plox
