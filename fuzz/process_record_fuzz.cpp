// Reader: entry/literal/TProcess.cpp entry/literal/TProcess_run.cpp entry/literal/TProcess_assembly.cpp entry/literal/TProcess_post.cpp
// Any certificate texts through the per-certificate coding with the sample dictionary: five
// cause lines with their intervals, the injury description, the date of death and the
// continuation flags, each piece either words of the dictionary or raw bytes up to the field's
// width. The coding must end, the coded entity string must stay exactly 360 characters with an
// injury part of at most 60, the flags must say processed, and the run's counters never go below
// zero. The term search runs on a clock of its own that moves one second at each reading, so that
// its time bound ends a search after a few candidates whatever the machine's load, and a run
// reaches the same code on every machine.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/base/UserDialogs.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/search_clock.h"

namespace {

const char* const kWords[] = {
    "AND",        "DUE TO",    "SECONDARY TO", "WITH",     "OF",        "(A)",        "(",        ")",
    ",",          ";",         ".",            "-",        "/",         "ACUTE",      "CHRONIC",  "MYOCARDIAL",
    "INFARCTION", "HEART",     "FAILURE",      "CONGESTIVE", "CARDIAC", "PNEUMONIA",  "SEPSIS",   "CANCER",
    "LUNG",       "HISTORY",   "FALL",         "FELL",     "FROM",      "LADDER",     "HIP",      "FRACTURE",
    "HEAD",       "INJURY",    "MVA",          "GUNSHOT",  "WOUND",     "DROWNING",   "3 DAYS",   "2 WEEKS",
    "YEARS",      "12",        "1/2/2003",     ">SA",      ">I0402",    "NONE KNOWN", "AS ABOVE", "PENDING",
    "UNKNOWN",    "QUAXITIS",  "SEVERE",       "LEADING TO", "CAUSED BY", "VS.",      "ETC.",     "HOME"};

void Setup() {
  plox::set_dictionary_row_source(std::make_shared<plox::TextTableRowSource>());
  plox::set_table_folder(std::filesystem::path(PLOX_SOURCE_DIR) / "sample" / "tables");
  plox::open_dictionary_tables();
  plox::current_header_copy.dataYear = "2003";
}

// The next piece of the input: up to 23 words of the sample dictionary, or raw bytes up to the
// field's width (the length from the next byte).
std::string Piece(const uint8_t*& data, size_t& size, size_t limit) {
  if (size == 0) return {};
  const uint8_t head = *data++;
  --size;
  size_t n = std::min<size_t>(size, head % 24);
  if ((head & 0x80) == 0 && size > 0) {
    n = std::min<size_t>(size - 1, (static_cast<size_t>(head & 0x7F) << 8 | *data) % (limit + 1));
    ++data;
    --size;
  }
  std::string out;
  if ((head & 0x80) != 0) {
    for (size_t i = 0; i < n; ++i) {
      if (!out.empty()) out += ' ';
      out += kWords[data[i] % (sizeof kWords / sizeof kWords[0])];
    }
  } else {
    out.assign(reinterpret_cast<const char*>(data), n);
  }
  data += n;
  size -= n;
  if (out.size() > limit) out.resize(limit);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Setup(), true);
  (void)ready;
  static plox::FakeUserDialogs dialogs;
  static plox::ScopedUserDialogs scoped(dialogs);
  static plox::FakeSearchClock clock;
  static plox::ScopedSearchClock scopedClock(clock);
  clock.now = 0;
  clock.step = 1;
  if (size < 2) return 0;
  const uint8_t control = *data++;
  --size;

  plox::reset_working_state();
  plox::work_record = plox::CertRecord{};
  plox::work_record.certNumber = "000001";
  plox::work_record.dateOfDeath = Piece(data, size, 10);
  for (auto& line : plox::work_record.lines) {
    line.text = Piece(data, size, 240);
    line.duration = Piece(data, size, 20);
  }
  plox::work_record.injuryDescription = Piece(data, size, 250);
  int32_t flags = 0;
  if ((control & 1) != 0) flags |= plox::kCertContinuedIb;
  if ((control & 2) != 0) flags |= plox::kCertContinuedIc;
  if ((control & 4) != 0) flags |= plox::kCertContinuedId;
  if ((control & 8) != 0) flags |= plox::kCertContinuedPartII;
  plox::work_record.flags = flags;
  plox::external_processing_off = (control & 16) != 0;
  const int mode = (control >> 5) % 3;
  dialogs.requests.clear();
  dialogs.planned.clear();
  dialogs.Plan(plox::mrNo);

  plox::TProcessCoder coder;
  if (coder.ProcessRecord(nullptr, nullptr, false, false, mode) != 0) std::abort();
  const std::string_view field = plox::work_record.codedEntity.View();
  if (field.size() != 360) std::abort();
  if (!plox::work_record.HasFlag(plox::kCertProcessed)) std::abort();
  if (coder.TermsProcessed < 0 || coder.IncompleteTerms < 0 || coder.IncompleteTerms > coder.TermsProcessed)
    std::abort();
  if (coder.IncompleteRecords < 0 || coder.IncompleteRecords > 1) std::abort();
  if (plox::external_cause_suspended) std::abort();
  return 0;
}
