// The controller's printouts: each runs the report viewer (entry/tools/clsReportViewer.h) over the
// open batch.
#include "common/tables/clsVorelFile.h"
#include "entry/app/clsControllerToolHost.h"
#include "entry/app/clsOmnVorel.h"
#include "entry/tools/clsReportViewer.h"

namespace plox {

// Returns false when no batch is open, since the viewer is handed a reference made by
// dereferencing MainFile.
bool TOmnVorel::PrintAllCertificates() {
  if (!MainFile || !MainFile->IsOpen()) return false;
  TControllerToolHost host(*this);
  TReportViewer viewer(host, WorkRecord, *MainFile);
  return viewer.PrintCertificates(0);
}

// The open-batch check applies here too: the reject file's name goes to a viewer built over
// MainFile.
bool TOmnVorel::PrintRejectedCertificates(const std::string& rejectFileName) {
  if (!MainFile || !MainFile->IsOpen()) return false;
  TControllerToolHost host(*this);
  TReportViewer viewer(host, WorkRecord, *MainFile);
  return viewer.PrintRejects(rejectFileName);
}

// Needs no open batch: the viewer gets the caller's record instead of WorkRecord, and no table, so
// MainFile is never dereferenced.
bool TOmnVorel::PrintCertificate(const CertRecord& record) {
  TControllerToolHost host(*this);
  TReportViewer viewer(host, record);
  return viewer.PrintCertificates(1);
}

}  // namespace plox
