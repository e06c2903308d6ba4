// What the tools of the data-entry program (listings, filters, reject databases, file tools) ask
// of the program, without the toolkit: the controller's open batch and folders, its open, close
// and header operations, and the main window's caption and menu state. The program implements it
// over its controller and main window; the tools' tests implement it over a small batch of their
// own.
#pragma once

#include <string>

#include "common/tables/CertRecord.h"

namespace plox {

class TVorelFile;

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

  // ---- the main window ----
  // The program title alone for an empty name, else the title, "-" and the name.
  virtual void UpdateCaption(const std::string& name) = 0;
  // 0 batch with records, 1 no batch, 2 empty batch, 4 Generate VOREL200 File off, 5 all off.
  virtual void SetMenuState(int state) = 0;
};

}  // namespace plox
