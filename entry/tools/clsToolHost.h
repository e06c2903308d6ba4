// What the tools of the data-entry program (listings, filters, reject databases, file tools) ask
// of the program, without the toolkit: the controller's open batch and folders, its open, close
// and header operations, and the main window's caption and menu state. The program implements it
// over its controller and main window; the tools' tests implement it over a small batch of their
// own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "common/base/LocalClock.h"
#include "common/tables/CertRecord.h"

namespace plox {

inline constexpr const char* kStatesMissingMessage =
    "States03.TXT file not found. Please check the Tools/Options menu for the correct table path!";

class TVorelFile;
class IScanFormFactory;
class IScanSpeller;

class IToolHost {
 public:
  virtual ~IToolHost() = default;

  // ---- the controller ----
  // The data folder (DataPath of the settings, no trailing separator) and the table folder.
  virtual std::string DataPath() const = 0;
  virtual std::string TablePath() const = 0;
  // The open batch's file name: the full path of its certificate table; empty when none is open.
  virtual std::string CurrentFileName() const = 0;
  virtual bool FileIsOpen() const = 0;
  // Opens a batch by the path of its certificate table (asking first to close an open one) and
  // makes it the open batch, its header loaded into HeaderCopy(); true when open. Opening never
  // creates a table.
  virtual bool FileOpen(const std::string& fileName, bool open) = 0;
  // Closes the open batch and clears the header copy; true when no batch is open afterwards.
  virtual bool FileClose() = 0;
  // The header dialog over the open batch (edit: its OK writes the batch's .HDR); false when
  // cancelled.
  virtual bool EditHeaderInformation(bool edit) = 0;
  // The program-wide copy of the open batch's header record.
  virtual HeaderRecord& HeaderCopy() = 0;
  // The open batch's record files: the certificate table and the additional-information table
  // (whose object exists, not open, when the batch has none). Null while no batch is open.
  virtual TVorelFile* MainFile() = 0;
  virtual TVorelFile* AIFile() = 0;
  // The record through which a certificate is handed to the certificate form.
  virtual CertRecord& HandOverRecord() = 0;
  // The settings value AIBackgroundColor: the panel colour of an additional-information screen.
  virtual int32_t AIBackgroundColor() const = 0;
  // The command-line batch mode (no questions, nothing shown).
  virtual bool BatchMode() const = 0;
  // The state table that the listings require (States03.txt in the table folder, the program
  // folder when the table path is blank); nothing when it is missing.
  virtual std::optional<std::filesystem::path> StateTablePath() const = 0;
  // Shows a text report in the report viewer ("Viewing File: " and its name); a missing file is
  // reported ("The File:" + path + ", could not be found.") and answers false.
  virtual bool ViewReportFile(const std::string& path) = 0;
  // The certificate forms the scans open over a certificate, and the spelling checker; null when
  // the program has none.
  virtual IScanFormFactory* CertificateForms() = 0;
  virtual IScanSpeller* Speller() = 0;
  // The clock of the reports' run dates.
  virtual LocalClock Clock() const = 0;
  // Appends a line to the open batch's action log (the program's hosts; nothing otherwise).
  virtual void LogAction(const std::string& text) { static_cast<void>(text); }

  // ---- the main window ----
  // The program title alone for an empty name, else the title, "-" and the name.
  virtual void UpdateCaption(const std::string& name) = 0;
  // 0 batch with records, 1 no batch, 2 empty batch, 4 Generate VOREL200 File off, 5 all off.
  virtual void SetMenuState(int state) = 0;
  // While File > Process Multiple runs: set, with the current batch's number and the number of
  // batches.
  virtual bool ProcessingMultiple() const = 0;
  virtual int MultiFileIndex() const = 0;
  virtual int MultiFileCount() const = 0;
};

}  // namespace plox
