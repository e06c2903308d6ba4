// The masked edit of the suite's forms, without a toolkit: an edit mask in the notation
// "mask;keep-literals;blank-character" and the text being edited under it. The forms put a
// line edit over it (common/dialogs/qtMaskEdit.h) that hands every key to this engine.
//
// Mask characters:
//   L  a letter, required          l  a letter, optional
//   A  a letter or digit, required a  a letter or digit, optional
//   C  any character, required     c  any character, optional
//   0  a digit, required           9  a digit, optional
//   #  a digit, blank, + or -, optional
//   >  upper case from here on     <  lower case from here on     <>  case as typed
//   !  blank positions lead the text instead of trailing it
//   \  the next character is a literal
//   _  a blank literal
//   any other character is a literal (the date and time separators "/" and ":" among them).
// After the first ";": "0" leaves the literals out of the text, "1" (the default) keeps them.
// After the second ";": the character that stands for an empty position (default "_").
//
// The shown text (EditText) always has one character per mask position: the literals, the
// characters typed, and the blank character where nothing was typed. The edit always
// overwrites: a typed character replaces the one at the caret, and the caret moves on to the
// next position that takes a character, jumping over literals; typing the literal that follows
// moves past it, and typing the literal just passed over is taken without a move. Backspace and Delete blank positions rather than closing the text up. After
// the text is set, the caret stands at position 0.
//
// The text the program reads (Text) is the characters of the positions without the literals and
// without the blank positions at its end (at its start under "!"), blanks as spaces; with
// literals kept, it is the whole shown text with blanks as spaces.
//
// Without a mask the engine is a plain edit: it inserts at the caret and stops at the maximum
// length (0: no limit).
//
// Texts are 8-bit bytes (Windows-1252); letters are those of that code page.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/paths.h"

namespace plox {

// Windows-1252 letters (their case: UpperAnsi and LowerAnsi of the platform layer).
bool IsAnsiLetter(char c);
bool IsAnsiDigit(char c);

class TEditMask {
 public:
  enum class Kind { Literal, Letter, LetterOrDigit, Any, Digit, DigitOrSign };
  enum class Case { AsTyped, Upper, Lower };
  struct Position {
    Kind kind = Kind::Literal;
    bool required = false;
    char literal = ' ';
    Case letterCase = Case::AsTyped;
  };

  TEditMask() = default;  // no mask
  explicit TEditMask(std::string_view editMask);

  bool IsMasked() const { return !positions_.empty(); }
  const std::string& Source() const { return source_; }
  size_t Length() const { return positions_.size(); }
  const Position& At(size_t i) const { return positions_[i]; }
  bool IsLiteral(size_t i) const { return positions_[i].kind == Kind::Literal; }
  bool KeepLiterals() const { return keepLiterals_; }
  char BlankChar() const { return blank_; }
  bool BlanksLead() const { return blanksLead_; }
  // Whether `c` may stand at position `i` (never at a literal).
  bool Accepts(size_t i, char c) const;
  // `c` in the case the mask asks for at position `i`.
  char InCase(size_t i, char c) const;
  // The shown text of an empty edit: literals and blank characters.
  std::string EmptyEditText() const;

 private:
  std::string source_;
  std::vector<Position> positions_;
  bool keepLiterals_ = true;
  char blank_ = '_';
  bool blanksLead_ = false;
};

class TMaskEngine {
 public:
  explicit TMaskEngine(std::string_view editMask = {}, int maxLength = 0);

  // Changes the mask; the text is kept (set again under the new mask).
  void SetEditMask(std::string_view editMask);
  const std::string& EditMask() const { return mask_.Source(); }
  const TEditMask& Mask() const { return mask_; }
  bool IsMasked() const { return mask_.IsMasked(); }
  // The limit of typing without a mask; it is also reported to callers under a mask.
  void SetMaxLength(int length) { maxLength_ = length < 0 ? 0 : length; }
  int MaxLength() const { return maxLength_; }
  // Typed letters, and texts set, appear in upper case.
  void SetUpperCase(bool on) { upperCase_ = on; }
  bool UpperCase() const { return upperCase_; }

  std::string Text() const;
  // Sets the text; under a mask it fills the positions in order (a longer text is cut), with
  // literals kept each run of characters between literals goes into its own run of positions.
  // Characters are not checked against the mask, so a stored value shows as it is. Caret at 0.
  void SetText(std::string_view text);
  // The shown text, one character per mask position.
  const std::string& EditText() const { return edit_; }
  void Clear() { SetText({}); }

  size_t SelStart() const { return selStart_; }
  size_t SelLength() const { return selLength_; }
  size_t Caret() const { return selStart_; }
  // Clamped to the shown text.
  void SetSelection(size_t start, size_t length);
  void SetCaret(size_t position) { SetSelection(position, 0); }
  std::string SelectedText() const;

  // A typed character; false when the mask refuses it (nothing changes then).
  bool KeyPress(char c);
  void Backspace();
  void Delete();
  // Removes the selected characters (with no selection the one at the caret) and closes the
  // following characters up; the caret stays where it was.
  void DeleteClosingUp();
  // Blanks (under a mask) or removes the selected characters; the caret goes to the start.
  void DeleteSelection();
  // Types the characters one after another; stops at the first one refused (false).
  bool Paste(std::string_view text);

  // Every required position holds a character; `position` receives the first that does not.
  bool Validate(size_t* position = nullptr) const;

 private:
  // The first position at or after `from` that takes a character; Length() when none.
  size_t NextEditable(size_t from) const;
  // The last position before `before` that takes a character; npos when none.
  size_t PriorEditable(size_t before) const;
  void BlankRange(size_t from, size_t to);
  char CaseOf(char c) const { return upperCase_ ? UpperAnsi(c) : c; }

  TEditMask mask_;
  int maxLength_ = 0;
  bool upperCase_ = false;
  std::string edit_;
  size_t selStart_ = 0;
  size_t selLength_ = 0;
};

}  // namespace plox
