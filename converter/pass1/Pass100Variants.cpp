// The variant search of a text term: the term as written, then up to eight rewritten forms
// (preprocessing, the lung and lobe words, singulars, deleted words, the multiple step), in
// cycles that a synonym, the "M" forms and the lobe cycle start again; the qualifier words
// removed on the way decide whether a hit may be accepted.
#include <algorithm>

#include "converter/pass1/Pass100.h"
#include "converter/pass1/Pass100Text.h"

namespace plox::vorel200 {

using namespace pass100;

namespace {

// Longest working text that Preprocess and the rewriting steps let an insertion produce. An
// abbreviation that would exceed it is left out, a synonym is refused with a message, and SplitOff
// pads or cuts its result to it.
constexpr size_t kWorkingLimit = 79;  // characters of a working text
// "METASTATIC MALIGNANT" once both words were shortened: 'M', ten blanks, "MAL ".
const std::string kMetastaticMalignant = "M" + std::string(10, ' ') + "MAL ";

// Answers -1 for an empty or all-blank text, which Singular takes as nothing to do.
int LastNonBlank(const std::string& text) {
  const size_t at = text.find_last_not_of(' ');
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// True when `ending` has its last character at `i`. The length test comes first, so that an ending
// longer than the text before `i` is refused before compare gets a negative start.
bool EndsAt(const std::string& text, int i, std::string_view ending) {
  const int n = static_cast<int>(ending.size());
  return i + 1 >= n && text.compare(static_cast<size_t>(i + 1 - n), ending.size(), ending) == 0;
}

// The singular of the word ending at `i` (an 'S' followed by a blank or the end); answers the
// position to examine next.
int SingularAt(std::string& text, int i, bool& changed) {
  auto drop = [&](int from, int count) {
    text.erase(static_cast<size_t>(from), static_cast<size_t>(count));
    changed = true;
  };
  // CAUSES has to be tested before the USES ending below: that rule takes two characters and would
  // leave "CAUS" instead of "CAUSE".
  if (EndsAt(text, i, "CAUSES")) {
    drop(i, 1);
    return i - 1;
  }
  if (EndsAt(text, i, "IES")) {
    text.replace(static_cast<size_t>(i - 2), 3, "Y");
    changed = true;
    return i - 3;
  }
  // Two characters go, so the next position is `i - 2`: "BOXES" with `i` 4 becomes "BOX" and goes
  // on at 2. With "ABSCESSES" the next position is again an 'S' that ends the word, and the check
  // for a doubled 'S' below keeps it.
  for (const char* ending : {"SSES", "XES", "CHES", "SHES", "USES", "ZES"}) {
    if (EndsAt(text, i, ending)) {
      drop(i - 1, 2);
      return i - 2;
    }
  }
  // MES is what Preprocess makes of METASTASES. Its 'S' follows an 'E', so without this exception
  // it would become "ME". The word must stand alone, at the start or after a blank; in a longer
  // word the 'S' is dropped.
  const bool wordStart3 = i - 2 == 0 || (i - 3 >= 0 && text[static_cast<size_t>(i - 3)] == ' ');
  if (EndsAt(text, i, "MES") && wordStart3) return i - 1;
  if (EndsAt(text, i, "MIS") && i - 3 >= 0 && text[static_cast<size_t>(i - 3)] == ' ') return i - 1;
  // An 'S' at the very start counts as following a blank, so it is dropped like any other single
  // 'S'.
  const char before = i > 0 ? text[static_cast<size_t>(i - 1)] : ' ';
  if (before == 'S' || before == 'U' || before == 'I') return i - 1;
  drop(i, 1);
  return i - 1;
}

// Runs of blanks become one and exactly one blank ends the text, because the word searches that
// follow look for a word together with its closing blank. An empty term becomes a single blank.
std::string Tidy(const std::string& term) {
  std::string out;
  for (char c : TrimRight(term)) {
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  out += ' ';
  return out;
}

std::string WithoutBlanks(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

void PadTo79(std::string& text) { text = Padded(text, kWorkingLimit); }

// The first occurrence of `word` (which ends in a blank) has its characters from `keep` on
// replaced by `with` and blanks; false when the text does not hold it.
bool ShortenWord(std::string& text, std::string_view word, std::string_view with) {
  const size_t at = text.find(word);
  if (at == std::string::npos) return false;
  // The length of the text does not change and the closing blank of `word` stays: "ACUTE " becomes
  // 'A' and five blanks. The surplus blanks do no harm to the look-up, which removes blanks first.
  for (size_t i = 0; i + 1 < word.size(); ++i) text[at + i] = i < with.size() ? with[i] : ' ';
  return true;
}

// The repeated word: at the first word that occurs again later, its first occurrence after a
// blank is blanked; leading blanks go.
void RemoveRepeatedWord(std::string& text) {
  std::vector<std::string> words;
  for (size_t at = 0; at < text.size();) {
    const size_t start = text.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    const size_t end = text.find(' ', start);
    if (end == std::string::npos) break;  // a word is followed by a blank
    words.push_back(text.substr(start, end - start));
    at = end;
  }
  // One word is handled per call. In "CANCER OF LUNG OF LIVER " the word OF is the first that
  // comes again, and its first place is blanked. In "HEART HEART FAILURE " the first HEART has no
  // blank before it, so the second one is blanked.
  for (size_t j = 0; j < words.size(); ++j) {
    if (std::find(words.begin() + static_cast<long>(j) + 1, words.end(), words[j]) == words.end()) continue;
    const size_t at = text.find(" " + words[j] + " ");
    if (at != std::string::npos) std::fill_n(text.begin() + static_cast<long>(at) + 1, words[j].size(), ' ');
    text = TrimLeft(text);
    return;
  }
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

bool StartsWithOneOf(std::string_view word, std::initializer_list<std::string_view> starts) {
  for (std::string_view s : starts)
    if (StartsWith(word, s)) return true;
  return false;
}

}  // namespace

namespace pass100 {

// Walks from the end to the start, so that a removal shifts only characters already examined. With
// `every` false the walk covers just the last character, or reaches back to the end of the word
// before D or DISEASE: "KIDNEYS D" has its last character at 8, `lowest` is 6, and the 'S' there
// is dropped.
bool Singular(std::string& text, bool every) {
  const int last = LastNonBlank(text);
  if (last < 0) return false;
  int lowest = last;
  if (every) {
    lowest = 0;
  } else {
    const std::string trimmed = text.substr(0, static_cast<size_t>(last) + 1);
    const size_t n = trimmed.size();
    if (n >= 2 && trimmed.compare(n - 2, 2, " D") == 0) lowest = last - 2;
    else if (n >= 8 && trimmed.compare(n - 8, 8, " DISEASE") == 0) lowest = last - 8;
  }
  // A text that is just " D" or " DISEASE" gives -1 here, as there is no word before it.
  if (lowest < 0) lowest = 0;
  bool changed = false;
  for (int i = last; i >= lowest;) {
    const bool endsWord = static_cast<size_t>(i) + 1 >= text.size() || text[static_cast<size_t>(i) + 1] == ' ';
    if (text[static_cast<size_t>(i)] == 'S' && endsWord) i = SingularAt(text, i, changed);
    else --i;
  }
  return changed;
}

// A lobe word has to begin a word, since the short ones also end ordinary words: in "SMALL CELL
// LUNG " the first "LL " follows an 'A', so the answer is 0.
int IsLungTerm(const std::string& text) {
  if (text.find("LUNG") == std::string::npos && text.find("LCA ") == std::string::npos &&
      text.find("LCAR") == std::string::npos)
    return 0;
  for (const char* lobe : {"LOBE ", "RLL ", "RUL ", "RML ", "LLL ", "LUL ", "LML ", "LL ", "UL ", "ML "}) {
    const size_t at = text.find(lobe);
    if (at != std::string::npos && (at == 0 || text[at - 1] == ' ')) return 1;
  }
  return 0;
}

}  // namespace pass100

// ---- the search -------------------------------------------------------------------------------

bool TPass100::MatchText(std::string& term, std::string& result) {
  // 1. The lung flag, the retry marks, the tidied term.
  lungFlag_ = IsLungTerm(term);
  synonymUsed_ = false;
  firstMRetryUsed_ = false;
  secondMRetryUsed_ = false;
  qualifierText_.clear();
  preprocessed_.clear();
  std::string working = Tidy(term);

  // Each retry below sets its own mark before it starts another cycle, and no mark is taken back
  // within a call. There are four of them (synonym, two M forms, lobe), so the loop runs at most
  // five cycles.
  for (;;) {
    // 2. A cycle over the variants.
    qualifiers_ = TQualifierFlags();
    // The qualifiers belong to one cycle: words removed in an earlier cycle must not reject a hit
    // of this one. The text in `working` does carry over unless a retry sets it anew.
    qualifierText_.clear();
    previousText_.clear();
    variant3Changed_ = variant5Changed_ = variant4Counted_ = variant6Counted_ = false;
    bool hit = false;
    int variant = 0;
    std::string ern;
    int attributeClass = 0;
    // The variants build on each other, as NextTermVariant rewrites `working` in place; a variant
    // that does not apply is skipped without a look-up.
    for (variant = 0; variant <= 8 && !hit; ++variant) {
      if (!NextTermVariant(variant, working)) continue;
      std::string candidate = working;
      // A single leading M, A or X is tied on with an underscore, so that it stays apart once the
      // blanks go: "A RENAL FAILURE" is looked up as "A_RENALFAILURE". In the M retries this is
      // left out, and "M CARCINOMA" is looked up as "MCARCINOMA". `working` itself keeps its
      // blanks.
      const bool rewrite = !firstMRetryUsed_ && !secondMRetryUsed_;
      if (rewrite && candidate.size() >= 2 && candidate[1] == ' ' &&
          (candidate[0] == 'M' || candidate[0] == 'A' || candidate[0] == 'X'))
        candidate[1] = '_';
      candidate = WithoutBlanks(candidate);
      if (!candidate.empty() && !IsLetter(candidate[0]) && !IsDigit(candidate[0]) && candidate[0] != '>')
        candidate.erase(0, 1);
      if (variant > 0 || synonymUsed_) {
        WriteMessage100("TERM MODIFIED FOR ATTEMPT AT MATCH");
        WriteMessage100(candidate);
      }
      // Whatever follows BURN, except an 'S', is given up here: "TOTALBODYBURN2NDDEGREE" is looked
      // up as "TOTALBODYBURNS".
      if (StartsWith(candidate, "TOTALBODYBURN") && (candidate.size() == 13 || candidate[13] != 'S'))
        candidate = "TOTALBODYBURNS";
      candidate = TrimRight(candidate);
      // Nothing is left to look up, so the whole search ends here and the remaining variants and
      // retries are not tried. The caller can tell this from a plain miss by `result`.
      if (candidate.empty()) {
        result = kEmptiedTerm;
        return false;
      }
      // Two-character words are looked up with a closing underscore, such as "TB_".
      if (candidate.size() == 2) candidate += '_';
      if (LookUpWord(candidate, ern, attributeClass)) {
        hit = true;
        break;
      }
    }

    // 3. A hit against the qualifiers removed on the way.
    if (hit) {
      if (!RejectedByQualifiers(attributeClass)) {
        matchedVariant_ = variant;
        if (variant <= 3) ++counters_.firstAttemptMatches;
        else if (variant <= 5) ++counters_.secondAttemptMatches;
        else ++counters_.thirdAttemptMatches;
        result = ern;
        // AllDigits is also true of an empty string, on which std::stol throws, so emptiness is
        // tested first. A result with other characters than digits is passed on unchanged.
        if (!ern.empty() && AllDigits(ern))
          if (std::optional<long> substitute = SearchSubernFile(std::stol(ern))) result = SixDigits(*substitute);
        return true;
      }
      // After the synonym step a rejected hit ends the search; before it, a rejected hit goes on
      // to the retries like a miss.
      if (synonymUsed_) return false;
    }

    // 4. The retries.
    if (!synonymUsed_) {
      // The mark is set even when no synonym is found, so this step is taken once per term.
      // `working` goes back to the preprocessed text in both cases, and with the mark set variant
      // 0 leaves the text alone and variant 1 is skipped.
      synonymUsed_ = true;
      working = preprocessed_;
      if (SubstituteSynonym(working)) {
        // The replacement may bring in a word that the text already holds.
        RemoveRepeatedWord(working);
        continue;
      }
    }
    if (StartsWith(working, "M ") && !firstMRetryUsed_) {
      firstMRetryUsed_ = true;
      continue;
    }
    if (!secondMRetryUsed_ && working.size() >= 2 && working[0] == 'M' && working[1] != ' ' && working[1] != '_') {
      secondMRetryUsed_ = true;
      // The first letter is cut off and joined again by an underscore: "MELANOMA " becomes
      // "M_ELANOMA ". It starts from the preprocessed text, so an inserted synonym is not part of
      // it.
      working = ("M_" + preprocessed_.substr(preprocessed_.empty() ? 0 : 1)).substr(0, kWorkingLimit);
      continue;
    }
    if (lungFlag_ == 1) {
      // With 2 the next cycle blanks the LOBE word in variant 2, where the earlier cycles blanked
      // the LUNG word.
      lungFlag_ = 2;
      continue;
    }
    return false;
  }
}

// The first rule that rejects decides, so the order of the table settles which counter goes up.
// With `primary` set, a hit of class 5 is rejected and counted under cancerWithPrimary; a hit of
// class 9 passes that rule and is put to the next ones.
bool TPass100::RejectedByQualifiers(int attributeClass) {
  struct Rule {
    bool TQualifierFlags::*flag;
    std::initializer_list<int> classes;  // empty: every class but 3
    long TPass100Counters::*counter;
  };
  static const Rule rules[] = {
      {&TQualifierFlags::primary, {1, 5}, &TPass100Counters::cancerWithPrimary},
      {&TQualifierFlags::upper, {1, 5, 9}, nullptr},
      {&TQualifierFlags::degree, {}, &TPass100Counters::degreeWithBurns},
      {&TQualifierFlags::history, {4, 9}, &TPass100Counters::oldRemoteHealed},
      {&TQualifierFlags::multiple, {7, 9, 8, 6}, &TPass100Counters::congenitalMultiple},
      {&TQualifierFlags::acquired, {8}, nullptr},
      {&TQualifierFlags::both, {6}, &TPass100Counters::bothBilateral},
      {&TQualifierFlags::side, {5}, &TPass100Counters::rightOrLeft},
      {&TQualifierFlags::spontaneous, {9}, nullptr},
      {&TQualifierFlags::severity, {17, 49}, nullptr},
  };
  for (const Rule& rule : rules) {
    if (!(qualifiers_.*rule.flag)) continue;
    const bool rejects = rule.classes.size() == 0
                             ? attributeClass != 3
                             : std::find(rule.classes.begin(), rule.classes.end(), attributeClass) != rule.classes.end();
    if (!rejects) continue;
    // Counted when the retries follow, that is before the synonym retry.
    if (!synonymUsed_ && rule.counter != nullptr) ++(counters_.*rule.counter);
    return true;
  }
  return false;
}

// Answers false when variant `k` does not apply. Even then `text` may have changed, since variants
// 4 and 6 first put back the text from before the singular, and the later variants go on from
// that.
bool TPass100::NextTermVariant(int k, std::string& text) {
  switch (k) {
    case 0:
      // The preprocessed form is prepared here but `text` stays as written, so the first look-up
      // uses the term's own words; variant 1 then tries the prepared form if it differs in more
      // than closing blanks.
      if (!synonymUsed_) preprocessed_ = Preprocess(text);
      break;
    case 1:
      if (synonymUsed_ || TrimRight(preprocessed_) == TrimRight(text)) return false;
      text = preprocessed_;
      break;
    case 2: {
      if (lungFlag_ == 0) return false;
      const size_t at = text.find(lungFlag_ == 1 ? "LUNG" : "LOBE");
      if (at != std::string::npos) {
        // The blanking runs to the end of the word, so LUNGS goes as a whole. A text that names
        // the lung just as LCA or LCAR is passed on unchanged.
        size_t stop = text.find(' ', at);
        if (stop == std::string::npos) stop = text.size();
        std::fill(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(stop), ' ');
      } else if (text.find("LCA ") == std::string::npos && text.find("LCAR ") == std::string::npos) {
        return false;
      }
      break;
    }
    case 3: {
      std::string singular = text;
      if (!Singular(singular, false)) return false;
      previousText_ = text;
      variant3Changed_ = true;
      text = singular;
      break;
    }
    case 4:
      // Removing a word starts from the text before variant 3, so that the plural is still there
      // for variant 5 to change after the removal.
      if (variant3Changed_) text = previousText_;
      if (!DeletedWordStep(text)) return false;
      ++counters_.secondAttempts;
      variant4Counted_ = true;
      break;
    case 5: {
      std::string singular = text;
      if (!Singular(singular, false)) return false;
      previousText_ = text;
      variant5Changed_ = true;
      text = singular;
      // Variants 4 and 5 together count as one second attempt; 6 and 7 share a third attempt in
      // the same way.
      if (!variant4Counted_) ++counters_.secondAttempts;
      break;
    }
    case 6:
      if (variant5Changed_) text = previousText_;
      if (!MultipleStep(text)) return false;
      ++counters_.thirdAttempts;
      variant6Counted_ = true;
      break;
    case 7:
      if (!Singular(text, true)) return false;
      if (!variant6Counted_) ++counters_.thirdAttempts;
      break;
    case 8:
      if (!MultipleStep(text)) return false;
      ++counters_.thirdAttempts;
      break;
    default:
      return false;
  }
  // The later steps test the start of the text, so a word blanked there must not leave blanks
  // before the next one.
  text = TrimLeft(text);
  return true;
}

std::string TPass100::Preprocess(const std::string& source) {
  std::string text = source;
  // 1. The word forms, the first that applies each time, until none does.
  for (int guard = 0; guard < 200; ++guard) {
    if (ShortenWord(text, "METASTATIC ", "M")) continue;
    if (ShortenWord(text, "METASTASES ", "MES")) continue;
    if (ShortenWord(text, "METASTASIS ", "MIS")) continue;
    if (ShortenWord(text, "MALIGNANT ", "MAL")) continue;
    if (StartsWith(text, "M MAL ")) {
      text.replace(0, 6, "MAL M ");
      continue;
    }
    if (StartsWith(text, kMetastaticMalignant)) {
      // The old MAL is blanked and both words are written at the front in the other order. The
      // length stays the same, and the text no longer starts with 'M' and a blank, so the rule
      // does not apply twice.
      text.replace(11, 3, "   ");
      text.replace(0, 6, "MAL M ");
      continue;
    }
    if (ShortenWord(text, "SUBACUTE ", "SUBA")) continue;
    if (ShortenWord(text, "ACUTE ", "A")) continue;
    if (ShortenWord(text, "KAPOSIS ", "KAPOSI")) continue;
    break;
  }
  // 2. PENDING.
  const size_t pending = text.find("PENDING");
  if (pending != std::string::npos && (pending == 0 || text[pending - 1] == ' ')) text = "PENDING ";
  // 3. Alcohol levels: the unit and the figures before it go.
  std::string unit;
  // Later tests overrule earlier ones, so that the longer unit is blanked as a whole: "80 MG % "
  // first gives "%", then "MG", and ends with "MG %".
  if (text.find('%') != std::string::npos) unit = "%";
  const size_t mg = text.find("MG");
  if (mg != std::string::npos && (mg + 2 == text.size() || text[mg + 2] == ' ')) unit = "MG";
  if (text.find("MG%") != std::string::npos) unit = "MG%";
  if (text.find("MG %") != std::string::npos) unit = "MG %";
  else if (text.find("PERCENT") != std::string::npos) unit = "PERCENT";
  else if (text.find("PER CENT") != std::string::npos) unit = "PER CENT";
  if (!unit.empty() && (text.find("ALCOHOL ") != std::string::npos || text.find("ETOH ") != std::string::npos ||
                        text.find("ETHANOL ") != std::string::npos)) {
    const size_t at = text.find(unit);
    std::fill_n(text.begin() + static_cast<long>(at), unit.size(), ' ');
    // Goes back over figures and blanks and stops at any other character. In "ETHANOL 80 MG % " it
    // clears the 80 and stops at the 'L'.
    for (long p = static_cast<long>(at) - 1; p >= 0 && (IsDigit(text[static_cast<size_t>(p)]) || text[static_cast<size_t>(p)] == ' ');
         --p)
      text[static_cast<size_t>(p)] = ' ';
  }
  // 4. Abbreviations, then one repeated word.
  if (const std::vector<TWordPair>* abbreviations = words_.Abbreviations()) {
    // Each pair is applied at most once, to its first place, and the pairs after it see the
    // result. The repeated word is looked for afterwards, so that words from the replacements are
    // included.
    for (const TWordPair& pair : *abbreviations) {
      const size_t at = text.find(pair.word + " ");
      if (at == std::string::npos) continue;
      std::string replaced = text.substr(0, at) + pair.replacement + " " + text.substr(at + pair.word.size() + 1);
      if (TrimRight(replaced).size() <= kWorkingLimit) text = replaced;
    }
  }
  RemoveRepeatedWord(text);
  // 5. The duration qualifiers.
  durationQualifier_ = StartsWith(text, "CHRONIC") || StartsWith(text, "C ") || StartsWith(text, "A ");
  subaFlag_ = StartsWith(text, "SUBA ");
  chronicDuration_ = false;
  return text;
}

// Tries the removals in a fixed order and stops at the first that applies, so one call takes away
// one word at most. False means that the text is unchanged.
bool TPass100::DeletedWordStep(std::string& text) {
  // 1. The duration qualifiers of the text.
  durationQualifier_ = StartsWith(text, "CHRONIC") || StartsWith(text, "C ") || StartsWith(text, "A ");
  subaFlag_ = StartsWith(text, "SUBA ");
  const std::vector<TDeletedWord>& list = words_.DeletedWords();
  // 2. A deleted word at the start, with its duration.
  if (!durationQualifier_ && !list.empty()) {
    for (const TDeletedWord& word : list) {
      if (!StartsWith(text, word.text)) continue;
      if (!word.duration.empty()) {
        ++counters_.durationsAssumed;
        // The duration in place is read before SetDuration replaces it; the other order would
        // compare the new value.
        if (Duration(line_, position_) == "000") ++counters_.durationsOverridden;
        SetDuration(line_, position_, word.duration);
      }
      SplitOff(text, 0, word.text.size());
      return true;
    }
  }
  // 3. A deleted word at the start of the second word.
  if (!list.empty()) {
    const size_t limit = std::min<size_t>(text.size(), 60);
    // Finds the first blank that is followed by a word and tries the list at that place alone. The
    // duration of a listed word is not applied here.
    for (size_t i = 0; i + 1 < limit; ++i) {
      if (text[i] != ' ' || text[i + 1] == ' ') continue;
      for (const TDeletedWord& word : list) {
        if (text.compare(i + 1, word.text.size(), word.text) != 0) continue;
        SplitOff(text, i + 1, word.text.size());
        return true;
      }
      break;
    }
  }
  // 4. An acute or chronic prefix.
  if (durationQualifier_) {
    if (StartsWith(text, "A ")) {
      text.erase(0, 2);
      return true;
    }
    // The flag is also set by a longer word such as CHRONICALLY; neither prefix fits that, and the
    // text goes on to the last step.
    for (const char* prefix : {"CHRONIC ", "C "}) {
      if (!StartsWith(text, prefix)) continue;
      text.erase(0, std::string_view(prefix).size());
      chronicDuration_ = true;
      return true;
    }
  }
  // 5. Otherwise the singular of the last word, unless a qualifier went already.
  if (!qualifierText_.empty()) return false;
  return Singular(text, false);
}

bool TPass100::MultipleStep(std::string& text) {
  // After a removed MULT or MULTIPLE every word is made singular, so "FRACTURES RIBS" becomes
  // "FRACTURE RIB". Otherwise the remembered word is cleared first, because DeletedWordStep
  // refuses its closing singular step while one is set.
  if (qualifierText_ != "MULT " && qualifierText_ != "MULTIPLE ") {
    qualifierText_.clear();
    return DeletedWordStep(text);
  }
  return Singular(text, true);
}

// Takes `length` characters out at `place` and records which kind of qualifier they were. The
// flags add up over a cycle for RejectedByQualifiers, while `qualifierText_` holds the latest word
// alone.
void TPass100::SplitOff(std::string& text, size_t place, size_t length) {
  const std::string word = text.substr(place, length);
  qualifierText_ = word;
  // The PRIMARY group and the side group stand alone; of the others the first that names the
  // word.
  if (OneOf(word, {"PRIMARY ", "SECONDARY ", "AREA "})) qualifiers_.primary = true;
  if (StartsWithOneOf(word, {"RIGHT ", "RT ", "LEFT ", "LT "})) qualifiers_.side = true;
  if (OneOf(word, {"UPPER ", "LOWER ", "MIDDLE "})) qualifiers_.upper = true;
  else if (OneOf(word, {"1ST DEGREE ", "2ND DEGREE ", "3RD DEGREE "})) qualifiers_.degree = true;
  else if (OneOf(word, {"OLD ", "REMOTE ", "HEALED "}) || word.find("HISTORY") != std::string::npos ||
           word.find("HX") != std::string::npos)
    qualifiers_.history = true;
  else if (OneOf(word, {"BOTH ", "BILATERAL ", "BILATERALLY "})) qualifiers_.both = true;
  else if (StartsWith(word, "MULT")) qualifiers_.multiple = true;
  else if (StartsWith(word, "ACQUIRED")) qualifiers_.acquired = true;
  else if (StartsWith(word, "SPONTANEOUS")) qualifiers_.spontaneous = true;
  else if (OneOf(word, {"ADVANCED ", "GRAVE ", "SEVERE "})) qualifiers_.severity = true;

  std::string rebuilt = text.substr(0, place);
  // SUBA is not removed outright but reduced to A: "SUBA ENDOCARDITIS" becomes "A ENDOCARDITIS".
  if (word == "SUBA ") {
    rebuilt += "A ";
    if (subaFlag_) durationQualifier_ = true;
  }
  rebuilt += text.substr(std::min(text.size(), place + length));
  PadTo79(rebuilt);
  text = rebuilt;
}

// Replaces one synonym, the first pair in table order whose word stands between blanks or at an
// end of the text. For each pair just the first place is looked at.
bool TPass100::SubstituteSynonym(std::string& text) {
  const std::vector<TWordPair>* synonyms = words_.Synonyms();
  if (synonyms == nullptr) return false;
  for (const TWordPair& pair : *synonyms) {
    const size_t at = text.find(pair.word);
    if (at == std::string::npos) continue;
    const size_t end = at + pair.word.size();
    if ((at > 0 && text[at - 1] != ' ') || (end < text.size() && text[end] != ' ')) continue;
    // Measured without the closing blanks: a text of 75 characters whose word of 5 gives way to
    // one of 10 would reach 80, so it is refused. The pairs after it are then not tried either.
    if (pair.replacement.size() > pair.word.size() &&
        TrimRight(text).size() - pair.word.size() + pair.replacement.size() > kWorkingLimit) {
      WriteMessage100(Format("SYNONYM %s TOO LONG TO INSERT.", pair.replacement.c_str()));
      return false;
    }
    text = Padded(text.substr(0, at) + pair.replacement + text.substr(end), kWorkingLimit);
    return true;
  }
  return false;
}

}  // namespace plox::vorel200
