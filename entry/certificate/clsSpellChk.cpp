/*
 * Checks the words of a cause text against the coding dictionary and the speller and writes
 * corrections back into it. CheckText upper-cases the text and hands it to ScanText, which takes
 * the words from a normalised copy but makes its changes in the text itself. Words the dictionary
 * does not settle go through CheckToken to CheckWord, which may ask the coder. These steps share
 * Retyped: CheckWord sets it from the dialog's answer, ScanText then checks the word again, and
 * CheckText scans a second time before clearing it.
 */
#include "entry/certificate/clsSpellChk.h"

#include <array>
#include <utility>

#include "common/base/strfuns.h"
#include "entry/certificate/clsEditBrowseCert.h"
#include "entry/literal/access.h"
#include "entry/literal/place_interval.h"
#include "entry/literal/token.h"

namespace plox {

namespace {

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The 21 characters that end a word.
bool IsDelimiter(char c) {
  switch (c) {
    case ' ': case ']': case '[': case '}': case '{': case '=': case '.': case ',': case ':':
    case ';': case '/': case '-': case '_': case '*': case '|': case '!': case '\n': case '&':
    case '^': case '"': case '\'':
      return true;
    default:
      return false;
  }
}

// ---- the abbreviation pass ----

constexpr char kSeparator = '.';
// ClassOf never yields this letter, so a marked position cannot be mistaken for a classified one.
constexpr char kMark = 'D';

char ClassOf(char c) {
  if (c == ' ' || c == '.' || c == '-' || c == '/') return kSeparator;
  if (IsDigit(c)) return 'N';
  if (c == ';' || c == ',') return 'P';
  return 'X';
}

// The class at a position; a position outside the text has none (0).
char At(const std::string& classes, long i) {
  return i >= 0 && i < static_cast<long>(classes.size()) ? classes[static_cast<size_t>(i)] : '\0';
}

bool MarkSeparatorOrP(char c) { return c == kMark || c == kSeparator || c == 'P'; }

bool StartsLikeAbbreviation(std::string_view four) {
  return four == "X.X." || four == "X.XD" || four == "X.XP";
}

// The class string has one letter per character, so its positions fit the text until the erasing
// at the end. "C.O.P.D. " is classed X.X.X.X.. and marked XDXDXDXD. which leaves "COPD ".
void AbbreviationRun(std::string& text, bool& removed) {
  std::string c;
  c.reserve(text.size());
  for (char ch : text) c.push_back(ClassOf(ch));
  const long n = static_cast<long>(c.size());

  // A single letter followed by two separators: the first separator goes.
  if (c.find("..") != std::string::npos) {
    for (long i = 0; i < n; ++i) {
      // The look two places back spares longer words: "E. COLI" loses its point, "END. NEXT" keeps
      // it.
      if (At(c, i) == kSeparator && At(c, i + 1) == kSeparator && At(c, i - 1) == 'X' && At(c, i - 2) != 'X') {
        c[static_cast<size_t>(i)] = kMark;
        removed = true;
      }
    }
  }
  // The separators between the single letters of an abbreviation go.
  if (c.find("X.X.") != std::string::npos || c.find("X.XD") != std::string::npos ||
      c.find("X.XP") != std::string::npos) {
    removed = true;
    // Position 0 stands for the first point, which has nothing two places before it. Marks count
    // as separators, so a point taken earlier does not stop the next one from being taken.
    for (long k = 0; k < n; ++k) {
      if (k == 0) {
        const bool leadingAC = text.size() > 2 && text[0] == 'A' && text[2] == 'C';
        if (n >= 4 && StartsLikeAbbreviation(std::string_view(c).substr(0, 4)) && !leadingAC) c[1] = kMark;
      } else if (At(c, k) == kSeparator && MarkSeparatorOrP(At(c, k - 2)) && MarkSeparatorOrP(At(c, k + 2)) &&
                 At(c, k - 1) == 'X' && At(c, k + 1) == 'X') {
        c[static_cast<size_t>(k)] = kMark;
      }
      if (k == n - 1 && k > 0 && At(c, k) == kMark && At(c, k - 1) == kSeparator) c[static_cast<size_t>(k - 1)] = kMark;
    }
  }
  if (removed && c.find(".D") != std::string::npos) {
    for (long i = 0; i + 1 < n; ++i) {
      if (c[static_cast<size_t>(i)] == kSeparator && c[static_cast<size_t>(i + 1)] == kMark) {
        std::swap(c[static_cast<size_t>(i)], c[static_cast<size_t>(i + 1)]);
      }
    }
  }
  if (removed) {
    // Erasing from the end keeps the positions still to be visited in step with the class string.
    for (long i = n - 1; i >= 0; --i) {
      if (c[static_cast<size_t>(i)] == kMark) text.erase(static_cast<size_t>(i), 1);
    }
  }
}

}  // namespace

TSpellChk::TSpellChk(std::unique_ptr<ISpeller> speller, ISpellDialog* dialog)
    : speller_(std::move(speller)), dialog_(dialog) {}

std::unique_ptr<TSpellChk> TSpellChk::Create(const std::filesystem::path& tableFolder, ISpellDialog* dialog) {
  SpellerCreation made = MakeAspellSpeller(tableFolder);
  // The checker is returned even without a speller; CanSpell then answers false and CheckWord
  // keeps each word.
  if (made.speller == nullptr) ShowMessage(made.error);
  auto checker = std::make_unique<TSpellChk>(std::move(made.speller), dialog);
  checker->DictionaryFolder = tableFolder;
  return checker;
}

bool TSpellChk::CheckText(const std::string& text, TEditBrowseCert& form, bool dialogAllowed, size_t maxLength) {
  return CheckText(text, &form, dialogAllowed, maxLength);
}

bool TSpellChk::CheckText(const std::string& text, TEditBrowseCert* form, bool dialogAllowed, size_t maxLength) {
  DialogAllowed = dialogAllowed;
  CallingForm = form;
  ChosenWord.clear();
  CurrentWord.clear();
  resultText_.clear();
  GivenText = UpperCase(text);
  if (GivenText.empty()) return false;
  std::string buffer = GivenText;
  ScanText(buffer, maxLength);
  // The flag is that of the last dialog shown: a retype followed by a plain answer to a later word
  // gives no second scan.
  if (Retyped) {
    ScanText(buffer, maxLength);
    Retyped = false;
  }
  resultText_ = Trimmed(buffer);
  return true;
}

void TSpellChk::ScanText(std::string& text, size_t maxLength) {
  text = Trimmed(text);
  // Only this copy is normalised; the text keeps its typed spacing and points and receives nothing
  // but corrections.
  std::string b = replace_substring(text, " C CELL", " CCELL", kSpellWorkLimit - 1);
  b = replace_substring(b, "SECOND TO ", "SECONDARY TO ", kSpellWorkLimit - 1);
  NormalizeText(b);

  std::string rebuilt;
  rebuilt.reserve(b.size() * 3);
  for (char c : b) {
    if (c == '(' || c == ')' || c == '?') {
      rebuilt.push_back(' ');
      rebuilt.push_back(c);
      rebuilt.push_back(' ');
    } else if (c != '\'') {
      rebuilt.push_back(c);
    }
  }
  b = Trimmed(rebuilt);

  // Every run of delimiters shrinks to its last character.
  for (size_t i = 0; i + 1 < b.size();) {
    if (IsDelimiter(b[i]) && IsDelimiter(b[i + 1])) {
      b.erase(i, 1);
    } else {
      ++i;
    }
  }

  const size_t n = b.size();
  size_t s = 0;
  // Running up to n lets the end of the text close the last word: in "AB CD" the blank at 2 gives
  // AB and i = 5 gives CD.
  for (size_t i = 0; i <= n && s < n; ++i) {
    if (i < n && !IsDelimiter(b[i])) continue;
    const std::string w = b.substr(s, i - s);
    s = i + 1;
    if (w.find_first_of("0123456789") != std::string::npos) continue;

    std::string word;
    // -1 sends the word to the speller. A table row may carry -1 too, so a word can be found there
    // and still be checked.
    int32_t category = -1;
    if (w.size() > kSpellWordLimit) {
      word = w.substr(0, kSpellWordLimit);
    } else {
      word = Trimmed(w);
      if (!word.empty() && word[0] == '>') {
        category = 7;
      } else if (is_number_text(word) != 0) {
        category = 2;
      } else {
        // The coding dictionary's look-up of a word (kind blank), over the word's whole length:
        // the dictionary entry holds 34 characters where the coding engine's token holds 32.
        if (!table_is_open(DictTable::DICT)) open_dict_table();
        // Short keys are padded to three characters, so DT is looked up as DT_.
        std::string key = word;
        while (key.size() < 3) key.push_back('_');
        if (const DictEntry* hit = seek_dictionary(DictTable::DICT, key)) {
          word = Trimmed(hit->LITERAL.View());
          category = hit->CATEGORY;
        }
        if (word == "DUE1" || word == "DUE2") word = "DUE";
      }
    }

    // Taken after the look-up, so a literal from the table, such as DUE for DT, is not itself
    // written into the text; only a change by CheckToken is.
    const std::string old = word;
    if (category == -1) CheckToken(word);
    if (Retyped) CheckToken(word);
    if (word != old) {
      text = Trimmed(text);
      text = replace_substring(text, old, word, maxLength);
    }
  }
}

void TSpellChk::NormalizeText(std::string& text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kReplacements{{
      {".  ", ". "},
      {" / ", "/"},
      {"   ", " AND "},
      {" AND AND ", " AND "},
      {" AND  AND ", " AND "},
      {" - ", "-"},
  }};
  // One replacement can create the pattern of another, hence the repeat until nothing changes. Six
  // blanks first become " AND " and three blanks, then a second AND appears and the pair shrinks
  // to one.
  while (true) {
    const std::string before = text;
    for (const auto& [find, replacement] : kReplacements) {
      text = replace_substring(text, find, replacement, kSpellWorkLimit);
    }
    if (text == before) break;
  }
  // The blank serves as the separator after a final letter: without it the point in a closing
  // "C.D" would stay.
  if (text.size() < kSpellTextLimit) text.push_back(' ');
  bool removed = false;
  // The second run finishes what the first uncovers: "A. B. C " becomes "A B C " and then "ABC ".
  AbbreviationRun(text, removed);
  AbbreviationRun(text, removed);
}

bool TSpellChk::CheckToken(std::string& word) {
  if (word == "(" || word == ")") return true;
  std::string r = CheckWord(word);
  if (Trimmed(r) != Trimmed(word)) {
    word = std::move(r);
    return false;
  }
  return true;
}

std::string TSpellChk::CheckWord(const std::string& word) {
  CurrentWord = UpperCase(word);
  if (speller_ == nullptr || speller_->Check(CurrentWord) || word.find(' ') != std::string::npos) {
    ChosenWord = word;
    return word;
  }
  if (CallingForm != nullptr && CallingForm->Closed()) {
    // A form that has closed is not shown again: the word stays as it is.
    ChosenWord = word;
    return word;
  }
  const std::vector<std::string> suggestions = speller_->Suggest(CurrentWord);
  if (CallingForm != nullptr && !CallingForm->Visible()) {
    if (hideProgress_) hideProgress_();
    CallingForm->ShowNonBlocking();
  }
  // This answer goes into the text as the replacement word. It is given before the dialog is
  // reached, so dialogShown_ stays as it was.
  if (CallingForm != nullptr && CallingForm->HasAIRecord && !DialogAllowed) return kAIFlagIsTrue;
  if (dialog_ == nullptr) {
    ChosenWord = CurrentWord;
    return ChosenWord;
  }
  // The dialog clears Retyped when it opens; the answer says whether the coder retyped.
  Retyped = false;
  dialogShown_ = true;
  const SpellDialogAnswer answer = dialog_->Run(CurrentWord, suggestions, CallingForm);
  ChosenWord = answer.chosenWord;
  Retyped = answer.retyped;
  return ChosenWord;
}

std::string SpellDialogCaption(std::string_view word) { return "Spelling Check:     " + std::string(word); }

// Each fraction is cut on its own. For a form at 100, 50 of 800 by 600 and a dialog of 160 by 100
// the centred place is left 420, top 300; at screen width 1024 it becomes left 420 + 400 - 91 =
// 729 and top 300 + 300 - 45 = 555.
Rect SpellDialogPlacement(const Rect& callingForm, int width, int height, int screenWidth) {
  Rect placed{callingForm.left + callingForm.width / 2 - width / 2, callingForm.top + callingForm.height / 2 - height / 2,
              width, height};
  switch (screenWidth) {
    case 800: case 1024: case 1152: case 1280: case 1600:
      placed.top = placed.top + callingForm.height / 2 - (5 * height) / 11;
      placed.left = placed.left + callingForm.width / 2 - (4 * width) / 7;
      break;
    default:
      break;
  }
  return placed;
}

}  // namespace plox
