// The error listing (.EER) of a processing run: a page heading, a certificate heading and one
// entry per uncoded term for each certificate that has them, paging, and the statistics block.
// The file is written under a temporary name in the data file's folder and renamed when it is
// closed, so no half-written listing ever stands under its own name. Lines end in CR LF.
#include <cstdio>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

#include "common/base/strfuns.h"
#include "common/platform/paths.h"
#include "entry/literal/TProcess.h"

namespace plox {

namespace {

// Both limits are tested with a strict greater-than. A certificate heading adds 4 to PageLines, so
// one started at 53 ends at 57, which still lets its first entry follow on the same page. Raising
// this limit alone could part a heading from its first entry.
constexpr int kPageBreakBeforeCertificate = 53;
constexpr int kPageBreakBeforeEntry = 57;
// The listing's lines are gathered and handed to the file in pieces of about this size.
constexpr size_t kListingWriteChunk = 64 * 1024;

ListingLine BlankLine() { return ListingLine(std::string(kListingLineWidth, ' ')); }

}  // namespace

std::filesystem::path TProcessCoder::ListingPath(const std::filesystem::path& dataFilePath) {
  return ReplaceKind(dataFilePath, ".EER");
}

void TProcessCoder::DeleteListing(const std::filesystem::path& dataFilePath) {
  const std::filesystem::path listing = ListingPath(dataFilePath);
  // The listing of this data file only: its own stem with the kind .EER, in any letter case.
  if (auto existing = FindFileNoCase(listing.parent_path(), listing.filename().string())) {
    // The error_code overload keeps a failed removal from throwing, and the caller is not told of
    // it.
    std::error_code ec;
    std::filesystem::remove(*existing, ec);
  }
}

// The formatted text must fit in 15 characters plus the terminator, because strftime leaves the
// buffer's contents unspecified when it does not. The run date takes 8.
std::string TProcessCoder::LocalClockText(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::string TProcessCoder::ListingRunDate() { return LocalClockText("%m/%d/%y"); }

void TProcessCoder::BuildListingHeading(const std::filesystem::path& dataFilePath) {
  BuildListingHeading(dataFilePath, ListingRunDate());
}

void TProcessCoder::BuildListingHeading(const std::filesystem::path& dataFilePath, std::string_view runDate) {
  ListingHeading[0] = center_text("OmniVOREL ERROR LISTING", static_cast<int>(kListingLineWidth));
  for (size_t i = 1; i < ListingHeading.size(); ++i) ListingHeading[i] = BlankLine();
  // The run date goes in before the path, so a path too long for the first 60 columns is written
  // over the date instead of being cut by it.
  PutText(ListingHeading[1], "RUN DATE: " + std::string(runDate), kListingLineWidth + 1, 60);
  PutText(ListingHeading[1], "FILE: " + dataFilePath.string(), kListingLineWidth + 1, 0);
  PutText(ListingHeading[2], "DATA YEAR: " + current_header_copy.dataYear.Str(), kListingLineWidth + 1, 60);
  PutText(ListingHeading[2], "STATE: " + current_header_copy.alphaState.Str(), kListingLineWidth + 1, 0);
  PutText(ListingHeading[3], "LOT NO: " + current_header_copy.lot.Str(), kListingLineWidth + 1, 0);
}

bool TProcessCoder::CreateListing(const std::filesystem::path& dataFilePath) {
  listingError_.clear();
  listingFailed_ = false;
  // Text gathered for a listing that was never closed must not run into this one.
  listingBytes_.clear();
  auto file = std::make_unique<AtomicFile>(ListingPath(dataFilePath));
  if (!file->Open()) {
    listingError_ = file->Error();
    // With no file held, later writes return at once, and FinishListing and CloseListing return
    // false.
    ListingFile.reset();
    return false;
  }
  ListingFile = std::move(file);
  return true;
}

void TProcessCoder::ListingWrite(std::string_view text) {
  ListingWrite(std::initializer_list<std::string_view>{text});
}

// Callers pass bare LF, and each becomes CR LF here; a CR already in the text would be doubled.
// The size is checked after all pieces are added, so the buffer can pass the chunk size by one
// call's text.
void TProcessCoder::ListingWrite(std::initializer_list<std::string_view> pieces) {
  if (!ListingFile) return;
  std::string& out = listingBytes_;
  for (std::string_view text : pieces) {
    for (size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
      out.append(text.substr(0, lf));
      out.append("\r\n");
      text.remove_prefix(lf + 1);
    }
    out.append(text);
  }
  if (out.size() >= kListingWriteChunk) WritePendingListing();
}

void TProcessCoder::WritePendingListing() {
  if (!ListingFile || listingBytes_.empty()) return;
  // Only the first failure's message is kept. The buffer is emptied either way, so it cannot grow
  // without end, and CloseListing later returns false.
  if (!ListingFile->Write(listingBytes_) && !listingFailed_) {
    listingFailed_ = true;
    listingError_ = ListingFile->Error();
  }
  listingBytes_.clear();
}

void TProcessCoder::WriteHeadingBlock() {
  ListingWrite({ListingHeading[0].View(), "\n\n"});
  for (size_t i = 1; i < ListingHeading.size(); ++i) {
    ListingWrite({ListingHeading[i].View(), "\n"});
  }
}

void TProcessCoder::WriteListingHeading() {
  WriteHeadingBlock();
  PageLines = 4;
}

void TProcessCoder::WritePageHeading() {
  ListingWrite("\f");
  for (const ListingLine& line : ListingHeading) {
    ListingWrite({line.View(), "\n"});
  }
  PageLines = 4;
}

// Adds 4 for its four line ends. CertHeadingDone must be back at 0 when the next certificate
// starts, or that one's entries would appear under this heading.
void TProcessCoder::WriteCertificateHeading() {
  if (PageLines > kPageBreakBeforeCertificate) WritePageHeading();
  ListingWrite({"\n\nCertificate: ", work_record.certNumber.View(), "\n\n"});
  PageLines += 4;
  CertHeadingDone = 1;
}

// The heading is written only when a first entry needs it, so a certificate without entries leaves
// no trace. It must come before the entry's own page test because it moves PageLines: from 54 the
// page breaks to 4, the heading makes 8 and the entry 10. A break between entries does not repeat
// the certificate heading.
void TProcessCoder::WriteEntry(std::string_view label, std::string_view text, std::string_view term) {
  if (!ListingFile) return;
  if (CertHeadingDone == 0) WriteCertificateHeading();
  if (PageLines > kPageBreakBeforeEntry) WritePageHeading();
  ListingWrite({label, text, "\n          ", term, "\n"});
  PageLines += 2;
}

void TProcessCoder::WriteCauseEntry(int group, int slot, std::string_view groupText, std::string_view term) {
  char label[32];
  // Group 1, slot 2 gives "   0102   ", ten characters, matching the indent of the term on the
  // line below; the injury label has the same width.
  std::snprintf(label, sizeof label, "   %02d%02d   ", group, slot);
  WriteEntry(label, groupText, term);
}

void TProcessCoder::WriteInjuryEntry(int slot, std::string_view term) {
  char label[32];
  std::snprintf(label, sizeof label, "   INJ%02d  ", slot);
  WriteEntry(label, work_record.injuryDescription.View(), term);
}

int TProcessCoder::PercentComplete(long incomplete, long processed) {
  const float share =
      processed == 0 ? 0.0f : static_cast<float>(incomplete) / static_cast<float>(processed) * 100.0f;
  const int truncated = static_cast<int>(share);
  // A share under one percent would truncate to 0 and read as 100, so 1 of 200 gives 99. Otherwise
  // the fraction is dropped: 1 of 3 is 33.3, giving 67.
  if (truncated == 0 && incomplete > 0) return 99;
  return 100 - truncated;
}

std::string TProcessCoder::StatisticsText(long recordsProcessed) const {
  char text[512];
  // The field widths make up for the differing label lengths so the digits line up in both
  // columns. The casts to long match the %ld conversions.
  std::snprintf(text, sizeof text,
                "            Records  Terms   \n\nProcessed %9ld %6ld\nComplete %10ld %6ld\nIncomplete %8ld "
                "%6ld\n%% Complete %8d%% %5d%%\n",
                recordsProcessed, static_cast<long>(TermsProcessed), recordsProcessed - IncompleteRecords,
                static_cast<long>(TermsProcessed - IncompleteTerms), static_cast<long>(IncompleteRecords),
                static_cast<long>(IncompleteTerms), PercentComplete(IncompleteRecords, recordsProcessed),
                PercentComplete(IncompleteTerms, TermsProcessed));
  return text;
}

bool TProcessCoder::FinishListing(long recordsProcessed) {
  if (!ListingFile) return false;
  ListingWrite("\f\n");
  WriteHeadingBlock();
  ListingWrite("\n");
  ListingWrite(StatisticsText(recordsProcessed));
  ListingWrite("\n");
  return CloseListing();
}

bool TProcessCoder::CloseListing() {
  if (!ListingFile) return false;
  // The gathered text must reach the file before Commit. Calling this without FinishListing, as
  // for a cancelled run, keeps the entries but adds no statistics.
  WritePendingListing();
  bool ok = !listingFailed_;
  if (!ListingFile->Commit()) {
    if (ok) listingError_ = ListingFile->Error();
    ok = false;
  }
  ListingFile.reset();
  return ok;
}

}  // namespace plox
