// The batch's external-cause XML file (kind .QDW): one ROW element per certificate handed to the
// external-cause coder, with the certificate's free texts as child elements.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <ROWS>
//   <ROW CERT="2009NY000123"><CODIA>FALL FROM LADDER</CODIA>
//   <LINJURY>FELL FROM LADDER AT HOME</LINJURY>
//   </ROW>
//   </ROWS>
//
// The file is written as text with CR LF line ends; characters are written as they are stored,
// one byte each. It is built under a temporary name beside the final one and takes the final name
// only when Close completes it, so a run that stops half way never leaves half a file (an older
// file of the name stays as it was).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/tables/CertRecord.h"
#include "entry/batchfiles/clsXMLBase.h"

namespace plox {

class AtomicFile;

// The Externals setting: 2 for a text beginning "all", 1 for exactly "on", 0 otherwise (the text
// is lower-cased and cut to three characters first: "ALL", "Allow" give 2, "On" 1, "on " and
// "one" 0).
int ParseExternalsSetting(std::string_view setting);

// The field text without its line feeds, bells, backspaces, form feeds, carriage returns, tabs
// and vertical tabs (the text closes up), as the batch files carry free text.
std::string RemoveControlCharacters(std::string_view fieldText);

// The longest text a child element keeps.
inline constexpr size_t kQdwFieldLimit = 250;

class TQDWExport {
 public:
  TQDWExport();
  // Discards a file still open (Close was not called): nothing half-written takes the final name.
  ~TQDWExport();
  TQDWExport(const TQDWExport&) = delete;
  TQDWExport& operator=(const TQDWExport&) = delete;

  // Starts the file `fileName` and writes its header lines. 1 when it started, 0 when a file is
  // already open (nothing changes) or the file cannot be created (Error() says why).
  int Open(const std::filesystem::path& fileName);
  bool IsOpen() const;
  // Writes the "</ROWS>" line and completes the file under its name. True when the file now
  // stands complete; false when nothing was open or a write, the flush or the rename failed
  // (Error() says why; an older file of the name is then left as it was).
  bool Close();

  void WriteHeader();
  void WriteFooter();
  // Writes the text as it is, each "\n" as CR LF.
  void WriteText(std::string_view text);
  // One ROW for the certificate; nothing when no file is open. The key is the header's data year
  // and alpha state code followed by the certificate number.
  void WriteCertificate(CertRecord record, const HeaderRecord& header);
  void WriteRow(const CertRecord& record, const HeaderRecord& header);
  // Adds a child with the field's cleaned text (control characters removed, cut to 250
  // characters, trailing blanks removed); nothing when the cleaned text is empty.
  static void AddTextElement(XElement& row, std::string_view name, std::string_view fieldText);
  static std::string CleanText(std::string_view fieldText);

  const std::filesystem::path& FileName() const { return fileName_; }
  const std::string& Error() const { return error_; }

 private:
  std::filesystem::path fileName_;
  std::unique_ptr<AtomicFile> file_;
  std::string error_;
};

}  // namespace plox
