// The data-entry program's listings and scans over the open batch: the illegibles list and edit
// scan (.EIL), the spelling scan (.EPL), the place-of-injury, additional-information, rare-cause
// and non-unit duration listings (.POI, .AIL, .RCL, .DUR), the .ERN file and the query letters
// (.EQY). Each walks the batch's record files through the listing frame (clsListingFrame.h) and
// writes its report beside the batch; the controller's members of the same names run them.
//
// How a member treats the additional-information record that supersedes its parent:
// - the illegibles scans skip a parent that has one and then walk the additional-information file;
// - the certificate listings, the .ERN file and the letters use it in the parent's place;
// - the additional-information listing walks that file alone;
// - the spelling scan walks both files in full.
//
// Each answers true when it found at least one item.
#pragma once

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "common/base/LocalClock.h"
#include "common/tables/CertRecord.h"
#include "entry/tools/clsEntityDecoder.h"

namespace plox {

class IToolHost;
class TListingReport;

// Messages and texts of the illegibles scans.
inline constexpr const char* kNoIllegiblesText = "No Illegibles Found.";
inline constexpr const char* kIllegiblesDoneText = "Illegibles Check Completed!";
inline constexpr const char* kCheckIllegiblesCaption = "Checking Illegibles... (ESC to Exit)";
inline constexpr const char* kCheckAIIllegiblesCaption = "Checking AI Illegibles... (ESC to Exit)";
inline constexpr const char* kEditIllegiblesCaption = "Editing Illegibles... (ESC to Exit)";

// Messages of the certificate listings and the .ERN file.
inline constexpr const char* kErnDoneText = "ERN file generated.";
inline constexpr const char* kErnCancelQuestion = "Are you sure you want to Cancel the ERN File generation?";
inline constexpr const char* kErnCaption = "Generating ERN File ... (ESC to Exit)";

// Messages of the letters.
inline constexpr const char* kLettersCaption = "Getting Query Letters... (ESC to Exit)";
inline constexpr const char* kLettersCancelQuestion = "Are you sure you want to Cancel the Query Letters?";
inline constexpr const char* kNoLettersToViewText = "There are no Query Letters to view.";

// Messages of the spelling scan.
inline constexpr const char* kNoSpellingErrorsText = "No Spelling Errors Found.";
inline constexpr const char* kSpellingDoneText = "Spell Check Completed!";
inline constexpr const char* kSpellingCaption = "Checking Spelling... (ESC to Exit)";
inline constexpr const char* kAISpellingCaption = "Checking AI Spelling... (ESC to Exit)";

// The duration words of the non-unit duration listing, in the order searched.
extern const std::array<const char*, 81> kDurationWords;

class TListings {
 public:
  // `entries` are the controller's coded entity entries, which the decoding members fill.
  TListings(IToolHost& host, TEntityDecoder& entries) : host_(host), entries_(entries) {}

  bool CheckIllegibles(bool showReport);
  bool EditIllegibles(bool showReport);
  bool CheckSpelling(bool showReport);
  bool ListPlaceOfInjury();
  bool ListAICertificates();
  bool ListRareCauses();
  bool ListNonUnitDurations();
  // The .ERN file. Esc and Yes to the question leave the lines written so far under its name and
  // say nothing; a pass stopped by the program's end keeps the earlier file (or none), says so
  // with how far it got and logs "Process|Generate_VOREL200_File -- stopped by the end of the
  // session after N of M certificates of the ERN file". True when it wrote at least one line.
  bool WriteErnFile();
  bool WriteQueryLetters();

 private:
  bool Illegibles(bool edit, bool showReport);
  // The duration listing's lines of one record (nothing when none is listed).
  std::string DurationBlock(const CertRecord& record, bool additional);

  IToolHost& host_;
  TEntityDecoder& entries_;
};

// True when the record's cause lines, durations or injury description hold "ILLEGIBLE" or
// "UNINTELLIGIBLE" (letter case as stored).
bool HasIllegibles(const CertRecord& record);
// The certificate block of the illegibles and spelling reports: the number (with `suffix`), the
// five cause lines, the injury description and the durations of lines Ia to Id, all trimmed.
std::string CertificateBlock(const CertRecord& record, const char* suffix = "");

// What one letter is filled with besides the template.
struct QueryLetterFacts {
  std::string certNumber;
  std::string lotNumber;
  std::string today;       // MM/DD/YY
  std::string dataYear;    // the header's: completes a date of death still short of ten
  std::string causeText;
  std::string deathDate;
  std::string editCause;
};

// One filled template appended to the letters file, ended by a form feed; nothing at all when
// the template cannot be read.
void WriteQueryLetter(TListingReport& letters, const std::array<TCodedEntityEntry, kEntityEntryCount>& entries,
                      const std::filesystem::path& templatePath, const QueryLetterFacts& facts);

}  // namespace plox
