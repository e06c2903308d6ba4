#include "entry/batchfiles/clsQDWExport.h"

#include "common/platform/atomic_file.h"
#include "common/platform/paths.h"

namespace plox {

int ParseExternalsSetting(std::string_view setting) {
  std::string head = LowerAscii(setting.substr(0, 3));
  if (head == "all") return 2;
  if (head == "on") return 1;
  return 0;
}

TQDWExport::TQDWExport() = default;
TQDWExport::~TQDWExport() = default;

bool TQDWExport::IsOpen() const { return file_ != nullptr; }

int TQDWExport::Open(const std::filesystem::path& fileName) {
  if (IsOpen()) return 0;
  fileName_ = fileName;
  error_.clear();
  auto file = std::make_unique<AtomicFile>(fileName);
  if (!file->Open()) {
    error_ = file->Error();
    return 0;
  }
  file_ = std::move(file);
  WriteHeader();
  return 1;
}

bool TQDWExport::Close() {
  if (!IsOpen()) return false;
  WriteFooter();
  bool ok = file_->Commit();
  if (!ok && error_.empty()) error_ = file_->Error();
  file_.reset();
  return ok;
}

void TQDWExport::WriteHeader() {
  WriteText("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
  WriteText("<ROWS>\n");
}

void TQDWExport::WriteFooter() { WriteText("</ROWS>\n"); }

void TQDWExport::WriteText(std::string_view text) {
  if (!IsOpen()) return;
  std::string bytes;
  bytes.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  if (!file_->Write(bytes) && error_.empty()) error_ = file_->Error();
}

void TQDWExport::WriteCertificate(CertRecord record, const HeaderRecord& header) { WriteRow(record, header); }

std::string RemoveControlCharacters(std::string_view fieldText) {
  std::string text;
  text.reserve(fieldText.size());
  for (char c : fieldText) {
    switch (c) {
      case '\n': case '\a': case '\b': case '\f': case '\r': case '\t': case '\v':
        break;
      default:
        text += c;
    }
  }
  return text;
}

std::string TQDWExport::CleanText(std::string_view fieldText) {
  std::string text = RemoveControlCharacters(fieldText);
  if (text.size() > kQdwFieldLimit) text.resize(kQdwFieldLimit);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

void TQDWExport::AddTextElement(XElement& row, std::string_view name, std::string_view fieldText) {
  std::string text = CleanText(fieldText);
  if (text.empty()) return;
  row.AddChild(XElement(std::string(name), std::move(text)));
}

void TQDWExport::WriteRow(const CertRecord& record, const HeaderRecord& header) {
  if (!IsOpen()) return;
  std::string key = header.dataYear.Str() + header.alphaState.Str() + record.certNumber.Str();
  XElement row("ROW");
  row.AddAttribute(XAttr("CERT", key));
  static constexpr const char* kLineNames[4][2] = {
      {"CODIA", "INTIA"}, {"CODIB", "INTIB"}, {"CODIC", "INTIC"}, {"CODID", "INTID"}};
  for (int i = 0; i < 4; ++i) {
    AddTextElement(row, kLineNames[i][0], record.lines[i].text.View());
    AddTextElement(row, kLineNames[i][1], record.lines[i].duration.View());
  }
  AddTextElement(row, "CODII", record.lines[4].text.View());
  AddTextElement(row, "LINJURY", record.injuryDescription.View());
  AddTextElement(row, "INJPLL", record.placeOfInjury.View());
  AddTextElement(row, "TRANSPL", record.transportInjury.View());
  WriteText(row.Serialize());
}

}  // namespace plox
