// The instruction steps of the second pass that the table logic of the record conversion runs,
// each a function over the run's state that answers 1 (the cancer-list steps that the frame
// chains answer 1 when they converted a term, else 0).
#pragma once

#include "converter/pass2/Pass200.h"

namespace plox::vorel200 {

// A term recoded as the certifier evidently meant it, by the qualifying term beside it.
int CheckIntentOfCertifier(TPass200& p);
// An infectious or parasitic condition with the organism or condition that qualifies it.
int CheckInfectiousParasitic(TPass200& p);
// A condition with the qualifying condition next to it, on its line or the lines around it.
int CheckRelatingModifying(TPass200& p);
// A cancer term with a qualifying term anywhere on the record.
int CheckMalignantCancers(TPass200& p);
// A cancer term with its histological type at the head of the next line.
int CheckHistologicalCancer(TPass200& p);
// The cancer lists: which cancer is primary and which are secondary.
int CheckCancerLists(TPass200& p);
// The cancers of a record whose primary site is unknown: 1 when a term was converted.
int CheckCancerListSubanchors(TPass200& p);

}  // namespace plox::vorel200
