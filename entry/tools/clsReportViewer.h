// The certificate printouts of the data-entry program: one certificate from the entry form (F7),
// every live certificate of the open batch (View/Reports > Print All Certificates), and the
// certificates a later stage's reject file lists (View/Reports > Print Rejected Certificates).
//
// TReportViewer writes the fixed text layout into PRINT.TXT or PRINTREJ.TXT in the data folder
// (through a temporary name, lines ending in CR LF, a form feed as a line of its own), reads the
// file back and prints its lines as the report viewer lays them out on paper (ReportPages: 59
// lines a page, a form-feed line starting the next page) through the printer the program
// installs (SetReportViewerServices). Before printing it asks whether the operator wants the
// printer setup first; a cancelled setup prints nothing and says "Print cancelled.", a print that
// fails says so, and only a finished print is reported as sent to the printer.
//
// The coded entity string is decoded by the suite's one walk (read_coded_entities) with the
// printout's texts: "?" is "CANCER PRIMARY SITE UNKNOWN" with the entity number "?"; a number is
// its ERN term (or "CAUSE NOT FOUND IN DICTIONARY" and "999999"); an uncoded text is itself
// ("EXTERN" for "EXTERNAL CAUSE", else "999999"); each text cut to its width and trimmed.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/dialogs/ReportPrinting.h"
#include "common/tables/CertRecord.h"
#include "entry/tools/clsEntityDecoder.h"

namespace plox {

class IToolHost;
class TListingReport;
class TVorelFile;

inline constexpr const char* kPrintFileName = "PRINT.TXT";
inline constexpr const char* kPrintRejectsFileName = "PRINTREJ.TXT";
inline constexpr const char* kPrintAllQuestion = "Are you sure you want to print ALL the certificates?";
inline constexpr const char* kPrintSetupQuestion =
    "Do you need to see the Print Setup dialog in order to change a default setting (Orientation, Duplex, etc.)?";
inline constexpr const char* kPrintCancelledText = "Print cancelled.";
inline constexpr const char* kPrintFailedText = "The report could not be printed.";
inline constexpr const char* kCertificatesPrintedText = "Certificate information sent to the printer";
inline constexpr const char* kRejectsPrintedText = "Rejected certificates sent to the printer";
inline constexpr const char* kRejectsPrintQuestionSuffix = " records generated. Print rejects listing?";
inline constexpr const char* kAllCertificatesTitle = "All Certificates";
inline constexpr const char* kAllRejectsTitle = "All Rejected Certificates";
inline constexpr size_t kPrintedEntityWidth = 68;

// What the printouts take from the program: the printer of each print, and what a viewer holds
// while it lives (the program's shared state picker, made only when none exists and freed only by
// the holder that made it). Without a printer nothing is printed and the failure is said.
struct ReportViewerServices {
  std::function<std::unique_ptr<IReportPrinter>()> makePrinter;
  std::function<std::shared_ptr<void>(const std::string& tableFolder)> holdStatePicker;
};
void SetReportViewerServices(ReportViewerServices services);
const ReportViewerServices& CurrentReportViewerServices();

// Decodes a coded entity string into `entries` (cleared first) with the printouts' texts cut to
// `width` characters; answers the number of entries (0 to 30). The ERN table must be open.
int DecodePrintedEntities(std::string_view codedEntity, size_t width,
                          std::array<TCodedEntityEntry, kEntityEntryCount>& entries);

class TReportViewer {
 public:
  // The printout of one record (the entry form's); of the open batch's certificate table with the
  // controller's working record (`file` set: the listings read rows into HeldRecord).
  TReportViewer(IToolHost& host, const CertRecord& record);
  TReportViewer(IToolHost& host, const CertRecord& record, TVorelFile& file);
  ~TReportViewer();
  TReportViewer(const TReportViewer&) = delete;
  TReportViewer& operator=(const TReportViewer&) = delete;

  // Mode 0: every live certificate of RecordFile (the caller selected CERT_TAG) with headings,
  // additional information, processed data, form feeds and the trailer; any other mode: the held
  // record alone. Writes PRINT.TXT and prints it; true when printed.
  bool PrintCertificates(int mode);
  // The certificates listed in a .VRJ, QIN or .QRJ file, each found one on its own page, then the
  // trailer; asks before printing PRINTREJ.TXT. True when printed.
  bool PrintRejects(const std::string& rejectFileName);
  // Appends the certificate block of `record` to the file.
  void WriteCertificate(TListingReport& file, const CertRecord& record);
  // Decodes into EntityEntries; answers the number of entries.
  int ParseEntityString(std::string_view codedEntity);
  static std::string PadRight(const std::string& text, int width);
  // Prints the lines of the written file under the job title: the setup question, then the
  // printer; false when cancelled or failed (each said).
  bool PrintReport(const std::string& title);

  CertRecord HeldRecord;
  TVorelFile* RecordFile = nullptr;
  std::array<TCodedEntityEntry, kEntityEntryCount> EntityEntries;

 private:
  void WriteHeading(TListingReport& file, const char* title, const std::string& fileName);
  void WriteAIBlock(TListingReport& file, const CertRecord& record);
  void WriteProcessedData(TListingReport& file, const CertRecord& record);
  std::string RunDate() const;

  IToolHost& host_;
  std::string printFile_;  // the file PrintReport prints
  std::shared_ptr<void> picker_;
};

}  // namespace plox
