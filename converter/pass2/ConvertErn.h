// The conversion step of a term: after the reselection step has made the term's entry, it decides
// whether the term's entity number is replaced by one that the entry names (for a male decedent,
// by the stated duration, for a congenital condition, by the age) or a repeated unknown cause is
// deleted. When no recode applies, the entry sets the record flags.
#pragma once

#include <cstdint>
#include <string_view>

namespace plox::vorel200 {

struct TPass200;

// The conversion step for the term at the current line and term, whose newest entry is the
// current entry. A recode leaves the new number in the current number and sets the reselected
// flag. Answers 1.
int ConvertErn(TPass200& p);

// The recodes by sex and by duration, then the congenital recode: 2 when it ended with a
// congenital reselection, else 1.
int RecodeBySexAndDuration(TPass200& p);
int RecodeCongenital(TPass200& p);
// Deletes a repeated unknown cause (code R97) of Part I or of Part II. Answers 1.
int CheckRepetitiveUnknown(TPass200& p);
// The adult, infant, congenital-age and child recodes; the record flags when none applies.
// Answers 1.
int RecodeByAge(TPass200& p);

// The reselect actions: the candidate becomes the current number, with the message line.
// ReselectAsCongenital answers 2, the others 1.
int ReselectByDuration(TPass200& p);
int ReselectAsCongenital(TPass200& p);
int ReselectByAge(TPass200& p);
int DeleteRepetitiveUnknown(TPass200& p);

// The age (unit and number as the work record holds them) and a duration code in minutes; a
// duration of "99" counts as 1.
int64_t AgeMinutes(char ageUnit, int ageNumber);
int64_t DurationMinutes(std::string_view duration);

}  // namespace plox::vorel200
