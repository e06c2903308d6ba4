// View/Reports > Query Letters: for every cause that the dictionary marks for a query, a pair of
// letters to the certifier filled from templates of the table folder, one after another in .EQY,
// each ended by a form feed.
#include <cstdio>
#include <memory>
#include <string>

#include "common/base/Utilfuns.h"
#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/literal/coded_entity.h"
#include "entry/tools/clsListingFrame.h"
#include "entry/tools/clsListings.h"
#include "entry/tools/clsToolHost.h"

namespace plox {

namespace {

constexpr size_t kTemplateRead = 299;   // characters of a template line read at a time
constexpr size_t kLetterLine = 300;     // a placeholder is replaced only within this length
// Five less than kLetterLine, the length of a prefix such as " 1/1 " that is put before the line.
constexpr size_t kCertificateLine = 295;

// The QRYLEVEL bits of the letters.
constexpr int kRareBit = 0;
// The bits from 13 up are looked at only when this one is set too.
constexpr int kLastEntityBit = 2;
constexpr int kHivBit = 6;
constexpr int kHivSuppressedBit = 12;
constexpr int kSpecBit = 13;
constexpr int kMentBit = 14;
constexpr int kTrivBit = 15;
constexpr int kPregBit = 16;
constexpr int kMarkedTrivBit = 17;

// False unless the lookup answers 1, so callers use the level only for a term that was found.
bool Level(std::string_view text, int32_t& level) {
  level = 0;
  return term_query_level(text, level) == 1;
}

bool Bit(int32_t level, int bit) { return bit_is_set(level, bit) != 0; }

std::string EntryLine(const TCodedEntityEntry& e) { return Format("%2d/%d ", e.line, e.position); }

std::unique_ptr<std::FILE, int (*)(std::FILE*)> OpenTemplate(const std::filesystem::path& path) {
  return {std::fopen(path.c_str(), "rb"), &std::fclose};
}

}  // namespace

void WriteQueryLetter(TListingReport& letters, const std::array<TCodedEntityEntry, kEntityEntryCount>& entries,
                      const std::filesystem::path& templatePath, const QueryLetterFacts& facts) {
  // Without a template nothing is written, not even the closing form feed.
  auto file = OpenTemplate(templatePath);
  if (!file) return;
  std::string deathDate = facts.deathDate;
  // "03/20" with the year "2009" becomes "03/20/2009"; a year that is not four digits leaves the
  // date as it is.
  if (deathDate.size() < 10 && facts.dataYear.size() == 4 &&
      facts.dataYear.find_first_not_of("0123456789") == std::string::npos) {
    deathDate += "/" + facts.dataYear;
  }
  const std::pair<const char*, const std::string*> placeholders[] = {
      {"$CERTNUM$", &facts.certNumber}, {"$LOTNUM$", &facts.lotNumber},     {"$DATE$", &facts.today},
      {"$DEATH_DATE$", &deathDate},     {"$EDIT_CAUSE$", &facts.editCause}, {"$CAUSE$", &facts.causeText},
  };
  // A longer template line comes in pieces, each written as a line of its own: 350 characters give
  // lines of 299 and 51. A placeholder cut by such a split is not replaced.
  while (std::optional<std::string> read = read_line(file.get(), kTemplateRead)) {
    std::string line = *read;
    for (const auto& [name, value] : placeholders) line = replace_substring(line, name, *value, kLetterLine);
    if (line.find("$CERTIFICATE$") == std::string::npos) {
      letters.Write(line + "\n");
      continue;
    }
    const TCodedEntityEntry& first = entries[0];
    // The first entry shares the template's line and its number goes in front of the whole line,
    // as in " 1/1 Causes: KALA AZAR"; the other entries follow on lines of their own.
    letters.Write(EntryLine(first) + replace_substring(line, "$CERTIFICATE$", first.text.View(), kCertificateLine) + "\n");
    // The entries after the first, up to the first unused one; an entry without text (a '?', a
    // number the ERN table lacks) is passed over.
    for (size_t i = 1; i < entries.size() && entries[i].Used(); ++i) {
      if (entries[i].text.Empty()) continue;
      letters.Write(EntryLine(entries[i]) + entries[i].text.Str() + "\n");
    }
  }
  letters.Write("\f");
}

// Needs an open main file. The result is true once a pair was called for, even if its templates
// were missing and the report stayed empty.
bool TListings::WriteQueryLetters() {
  TVorelFile* main = host_.MainFile();
  if (main == nullptr || !main->IsOpen()) return false;
  open_dictionary_tables();
  TListingReport letters(ReportPath(host_.CurrentFileName(), ".EQY"));
  if (!letters.Open()) return false;
  TVorelFile* ai = host_.AIFile() != nullptr && host_.AIFile()->IsOpen() ? host_.AIFile() : nullptr;
  const HeaderRecord& header = host_.HeaderCopy();
  const std::filesystem::path folder = table_folder();
  QueryLetterFacts facts;
  facts.lotNumber = header.lot.Str();
  facts.today = ShortDate(host_.Clock());
  facts.dataYear = trim(header.dataYear.View());

  int pairs = 0;
  CertRecord record;
  CertRecord aiRecord;
  TListingPass pass(*main, kLettersCaption, kLettersCancelQuestion);
  const bool ended = pass.Run(record, [&](CertRecord& r) {
    // An additional-information record with the same number supplies the entities and the date of
    // death in place of the main record's.
    const bool additional = ai != nullptr && ai->Seek(aiRecord, r.certNumber.View()) == 0;
    const CertRecord& chosen = additional ? aiRecord : r;
    facts.certNumber = r.certNumber.Str();
    facts.deathDate = ListedDeathDate(chosen.dateOfDeath.View(), header.dataYear.View());
    entries_.ParseEntityString(chosen.codedEntity.View());
    const auto& entries = entries_.Entries;

    // These facts concern the whole certificate and are gathered before any letter is written,
    // since a later entry can suppress the HIV pair of an earlier one.
    int coded = 0;
    bool hivSuppressed = false;
    bool marked = false;
    for (const TCodedEntityEntry& e : entries) {
      if (!e.ern.Empty()) ++coded;
      int32_t level = 0;
      if (Level(e.text.View(), level) && Bit(level, kHivSuppressedBit)) hivSuppressed = true;
      if (e.text.At(0) == '>') marked = true;
    }

    for (size_t i = 0; i < entries.size(); ++i) {
      const TCodedEntityEntry& e = entries[i];
      int32_t level = 0;
      if (!Level(e.text.View(), level)) continue;
      const int nextLine = i + 1 < entries.size() ? entries[i + 1].line : 0;
      const bool last = coded == 1 || (e.line >= 1 && e.line < kFirstPartIILine && (nextLine == 0 || nextLine > 9));
      auto write = [&](const char* name) {
        facts.causeText = e.text.Str();
        // "QL_HIV" stands for QL_HIV.LET followed by QL_HIV2.LET.
        for (const char* suffix : {".LET", "2.LET"}) {
          const std::string file = std::string(name) + suffix;
          WriteQueryLetter(letters, entries, FindFileNoCase(folder, file).value_or(folder / file), facts);
        }
        ++pairs;
      };
      // The tests are independent, so one entry can raise several pairs: level 65 has bits 0 and 6
      // and asks for both the rare and the HIV pair.
      if (Bit(level, kRareBit)) write("QL_RARE");
      if (Bit(level, kHivBit) && !hivSuppressed) write("QL_HIV");
      if (Bit(level, kLastEntityBit) && last) {
        if (Bit(level, kSpecBit)) write("QL_SPEC");
        if (Bit(level, kMentBit)) write("QL_MENT");
        if (Bit(level, kTrivBit)) write("QL_TRIV");
        if (Bit(level, kPregBit)) write("QL_PREG");
        if (Bit(level, kMarkedTrivBit) && marked) write("QL_TRIV");
      }
    }
  });
  // A pass that was broken off reports false and shows nothing, whatever letters were already
  // written.
  if (!ended) {
    letters.Close();
    return false;
  }
  if (pairs == 0) letters.Write("\nNo Query Letters necessary.");
  if (!letters.Close()) return false;
  std::error_code ec;
  const auto size = std::filesystem::file_size(letters.Path(), ec);
  // The size is read after Close, when the text is in the file. The pair count is tested as well
  // because the "No Query Letters" line also makes the file non-empty.
  if (pairs > 0 && !ec && size > 0) {
    host_.ViewReportFile(letters.Path().string());
  } else {
    ShowMessage(kNoLettersToViewText);
  }
  return pairs > 0;
}

}  // namespace plox
