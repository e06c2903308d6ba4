// The spelling checker of the cause fields (the rules behind the form TfrmSpellClass).
//
// Before a word reaches the speller the text is brought into a normal form (connectives,
// abbreviations written with points, parentheses); words with digits, external-cause prompt
// codes and the words that the coding dictionary table already knows are passed over. Every
// unknown word is put to the coder in a dialog (a seam: the Qt form, or a script in tests) that
// answers the word to use; a changed word replaces its first occurrence in the text.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/Utilfuns.h"
#include "common/platform/speller.h"
#include "entry/certificate/CertFieldSeams.h"

namespace plox {

class TEditBrowseCert;

// The longest cause field: the bound of a replacement when the caller names none.
inline constexpr size_t kSpellTextLimit = 250;
// Words are checked by at most their first 33 characters.
inline constexpr size_t kSpellWordLimit = 33;
// Working copies hold up to 500 characters so that the normalising replacements never cut them.
inline constexpr size_t kSpellWorkLimit = 500;
// The answer that replaces an unknown word when the dialog is not allowed on a certificate that
// has an additional-information record; the batch spelling listing looks for it.
inline constexpr const char* kAIFlagIsTrue = "AIFlagIsTrue";

// What the dialog answers: the word to use, and whether the coder entered the retype box.
struct SpellDialogAnswer {
  std::string chosenWord;
  bool retyped = false;
};

class ISpellDialog {
 public:
  virtual ~ISpellDialog() = default;
  // Shows the dialog modally for `currentWord` with the speller's suggestions, placed over
  // `callingForm` (may be null).
  virtual SpellDialogAnswer Run(const std::string& currentWord, const std::vector<std::string>& suggestions,
                                TEditBrowseCert* callingForm) = 0;
};

class TSpellChk : public ICertSpeller {
 public:
  // `speller` may be empty (no speller: CanSpell answers false). `dialog` is not owned.
  TSpellChk(std::unique_ptr<ISpeller> speller, ISpellDialog* dialog);
  // The program's checker: a speller over "PLOX_Spell" of the table folder; the library's
  // message in a message box when it cannot be made.
  static std::unique_ptr<TSpellChk> Create(const std::filesystem::path& tableFolder, ISpellDialog* dialog);

  void SetDialog(ISpellDialog* dialog) { dialog_ = dialog; }
  // Hides the progress form while the dialog needs a hidden calling form shown (the listing).
  void SetHideProgress(std::function<void()> hide) { hideProgress_ = std::move(hide); }

  // ICertSpeller
  bool CanSpell() override { return speller_ != nullptr; }
  bool CheckText(const std::string& text, TEditBrowseCert& form, bool dialogAllowed, size_t maxLength) override;
  std::string ResultText() override { return resultText_; }

  // The whole check with an optional calling form; `maxLength` bounds every replacement.
  bool CheckText(const std::string& text, TEditBrowseCert* form, bool dialogAllowed,
                 size_t maxLength = kSpellTextLimit);
  // Normalises a copy of `text`, splits it into words and checks them; a changed word replaces
  // its first occurrence in `text` within `maxLength` characters.
  void ScanText(std::string& text, size_t maxLength = kSpellTextLimit);
  // The normalising replacements and the abbreviation pass, in place.
  static void NormalizeText(std::string& text);
  // True when the word stays; false when it was replaced (the replacement is in `word`).
  bool CheckToken(std::string& word);
  // The word to use in place of `word`.
  std::string CheckWord(const std::string& word);

  // Set whenever the dialog opened; the batch spelling listing reads and clears it.
  bool TakeDialogShown() override {
    const bool shown = dialogShown_;
    dialogShown_ = false;
    return shown;
  }

  std::filesystem::path DictionaryFolder;
  TEditBrowseCert* CallingForm = nullptr;
  bool DialogAllowed = false;
  std::string CurrentWord;
  std::string ChosenWord;
  bool Retyped = false;
  std::string GivenText;

 private:
  std::unique_ptr<ISpeller> speller_;
  ISpellDialog* dialog_;
  std::function<void()> hideProgress_;
  std::string resultText_;
  bool dialogShown_ = false;
};

// ---- the dialog's own rules ----

inline constexpr const char* kSpellAcceptCaption = "&ACCEPT this word not found in dictionary";
inline constexpr const char* kSpellRetypeLabel = "Retype (then press 'Enter' to recheck word):";
inline constexpr const char* kSpellRetypeHint = "Retype the word here.";
inline constexpr const char* kSpellChooseLabel = "Choose from List:";
inline constexpr const char* kSpellOrLabel = "- OR -";
inline constexpr const char* kSpellChangeCaption = "Change";

// "Spelling Check:     " followed by the word.
std::string SpellDialogCaption(std::string_view word);
// The dialog's place: centred over the calling form; at the screen widths 800, 1024, 1152, 1280
// and 1600 then moved down by half the form's height less 5/11 of its own, and right by half the
// form's width less 4/7 of its own (fractions cut towards zero).
Rect SpellDialogPlacement(const Rect& callingForm, int width, int height, int screenWidth);

}  // namespace plox
