// The controller's listings and scans: each runs the listing of the same name (entry/tools) over
// the open batch.
#include "entry/app/clsControllerToolHost.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/tools/clsListings.h"

namespace plox {

namespace {

// Runs one listing: `member` is called at once with a TListings built for this call alone, and its
// answer, converted to bool, goes back to the caller. Nothing is kept between two runs.
template <typename Member>
bool RunListing(TOmnVorel& controller, Member member) {
  // Declared before the listings, which are built on it, so that it is destroyed after them.
  TControllerToolHost host(controller);
  TListings listings(host, controller.EntityEntries);
  return member(listings);
}

}  // namespace

void TOmnVorel::WriteErnFile() {
  // A writer set here takes the listing's place entirely: neither host nor TListings is built.
  if (ernFileWriter_) {
    ernFileWriter_();
    return;
  }
  // The listing's answer is dropped, as this method returns nothing.
  RunListing(*this, [](TListings& l) { return l.WriteErnFile(); });
}

bool TOmnVorel::CheckIllegibles(bool showReport) {
  return RunListing(*this, [showReport](TListings& l) { return l.CheckIllegibles(showReport); });
}
bool TOmnVorel::EditIllegibles(bool showReport) {
  return RunListing(*this, [showReport](TListings& l) { return l.EditIllegibles(showReport); });
}
bool TOmnVorel::CheckSpelling(bool showReport) {
  return RunListing(*this, [showReport](TListings& l) { return l.CheckSpelling(showReport); });
}
bool TOmnVorel::ListPlaceOfInjury() {
  return RunListing(*this, [](TListings& l) { return l.ListPlaceOfInjury(); });
}
bool TOmnVorel::ListAICertificates() {
  return RunListing(*this, [](TListings& l) { return l.ListAICertificates(); });
}
bool TOmnVorel::ListRareCauses() {
  return RunListing(*this, [](TListings& l) { return l.ListRareCauses(); });
}
bool TOmnVorel::ListNonUnitDurations() {
  return RunListing(*this, [](TListings& l) { return l.ListNonUnitDurations(); });
}
// Unlike WriteErnFile, this hands the listing's answer on to the caller.
bool TOmnVorel::WriteQueryLetters() {
  return RunListing(*this, [](TListings& l) { return l.WriteQueryLetters(); });
}

}  // namespace plox
