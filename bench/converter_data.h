// What the converter's benchmarks share: the generated tables (BBD and ERN for the first pass,
// CVTERN.2K8 and ECCVTIN for the second), the generated .10N and .2IN records, each pass run as
// the controller runs it, and the baseline of a pass (reading its input lines and writing as many
// output lines of its record length).
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "common/platform/atomic_file.h"
#include "common/tables/FixedTable.h"
#include "common/tables/TextTable.h"
#include "common/xbase/xbase.h"
#include "converter/pass1/FirstPass.h"
#include "converter/pass1/Pass100.h"
#include "converter/pass1/pass1_tables_fixture.h"
#include "converter/pass2/ConvertRecord.h"
#include "converter/pass2/Pass200Run.h"
#include "converter/pass2/SecondPass.h"

namespace plox::bench {

namespace fs = std::filesystem;

// The generated entity numbers: kGeneratedRows numbers from kFirstErn, in BBD, ERN and CVTERN.2K8.
inline constexpr long kGeneratedRows = 200000;
inline constexpr long kFirstErn = 100000;

// The time of one run: wall clock and processor time.
struct TimedRun {
  double seconds = 0;
  double cpu = 0;
};

// ---- the first pass ----

// The dictionary in `tables`: BBD keys of two or three random words run together, each under the
// entity number of its row (kGeneratedRows of them from kFirstErn); ERN the same numbers with
// their words, and `extraErn` (a number of the generated range keeps its generated row); BBD also
// gets `extraBbd` (a key already made keeps its generated row). With them the sample word files
// and SUBERN.FIL. Answers the generated terms.
inline std::vector<std::string> WriteDictionary(const fs::path& tables,
                                                const std::vector<vorel200::testing_support::ErnRow>& extraErn,
                                                const std::vector<vorel200::testing_support::BbdRow>& extraBbd = {}) {
  using namespace vorel200::testing_support;
  std::mt19937 rng(20031010);
  std::vector<std::string> terms;
  std::vector<BbdRow> bbd;
  std::vector<ErnRow> ern;
  std::set<std::string> keys;
  while (static_cast<long>(terms.size()) < kGeneratedRows) {
    std::string term = RandomLetters(rng, 4, 10) + " " + RandomLetters(rng, 4, 10);
    if (rng() % 3 == 0) term += " " + RandomLetters(rng, 3, 8);
    std::string key;
    for (char c : term)
      if (c != ' ') key += c;
    if (key.size() > 80 || !keys.insert(key).second) continue;
    bbd.push_back({SixDigits(kFirstErn + static_cast<long>(terms.size())), "0", key});
    ern.push_back({kFirstErn + static_cast<long>(terms.size()), term});
    terms.push_back(term);
  }
  for (const ErnRow& row : extraErn)
    if (row.ern < kFirstErn || row.ern >= kFirstErn + kGeneratedRows) ern.push_back(row);
  for (const BbdRow& row : extraBbd)
    if (keys.insert(row.keytxt).second) bbd.push_back(row);
  if (!MakeBbdTable(tables, bbd) || !MakeErnTable(tables, ern)) std::fprintf(stderr, "the tables could not be made\n");
  const fs::path sample = fs::path(PLOX_SOURCE_DIR) / "sample" / "converter";
  for (const char* name : {"DELWORD.FIL", "SYNONYM.FIL", "ABBREV.FIL"})
    fs::copy_file(sample / name, tables / name, fs::copy_options::overwrite_existing);
  std::string text, subern;
  ReadWholeFile(sample / "SUBERN.FIL.txt", text);
  BuildFixedTableFromText(*FindFixedTableLayout("SUBERN.FIL"), text, "SUBERN.FIL.txt", subern);
  plox::bench::Require(WriteFileAtomically(tables / "SUBERN.FIL", subern));
  return terms;
}

// Where the terms of a generated VOREL100 record come from.
struct Vorel100Terms {
  const std::vector<std::string>* texts = nullptr;  // dictionary terms written as text
  std::function<std::string(std::mt19937&)> number;  // the entity number of a term
  std::function<std::string(std::mt19937&)> external;  // the external-cause number (column 361)
  // Part I lines put before the generated ones ("" for none), and the manner of death (column 347)
  // with the date of injury after it; a record with a date of injury has an external cause.
  std::function<std::string(std::mt19937&)> leadingLines;
  std::function<std::string(std::mt19937&)> manner;
  // Of the terms drawn as one the dictionary does not know, one in this many is written so; the
  // others are entity numbers.
  unsigned unknownOneIn = 1;
};

// The generated numbers and external causes of the first pass's benchmark: any generated number,
// and one of 1,000 external-cause numbers from 900000 (ERN only).
inline Vorel100Terms GeneratedTerms(const std::vector<std::string>& texts) {
  Vorel100Terms t;
  t.texts = &texts;
  t.number = [](std::mt19937& rng) { return SixDigits(kFirstErn + static_cast<long>(rng() % kGeneratedRows)); };
  t.external = [](std::mt19937& rng) { return SixDigits(900000 + static_cast<long>(rng() % 1000)); };
  return t;
}

// One VOREL100 record: one to three Part I lines of one to three entity numbers, a text term now
// and then (a term of the dictionary, or one it does not know), durations, sometimes a Part II
// and an external cause.
inline std::string Vorel100Record(const Vorel100Terms& terms, std::mt19937& rng, long n) {
  std::string cause = terms.leadingLines ? terms.leadingLines(rng) : std::string();
  const int lines = 1 + static_cast<int>(rng() % 3);
  for (int l = 0; l < lines; ++l) {
    if (!cause.empty()) cause += "/";
    const int perLine = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < perLine; ++k) {
      if (k > 0) cause += ";";
      const unsigned kind = rng() % 20;
      if (kind < 2) cause += (*terms.texts)[rng() % terms.texts->size()];
      else if (kind == 2 && (terms.unknownOneIn <= 1 || rng() % terms.unknownOneIn == 0))
        cause += "UNKNOWN " + RandomLetters(rng, 5, 9);
      else cause += terms.number(rng);
      if (rng() % 6 == 0) cause += "&0" + std::to_string(10 + rng() % 90);
    }
  }
  if (rng() % 10 == 0) cause += "*" + terms.number(rng);
  std::string record(504, ' ');
  auto put = [&](size_t at, const std::string& text) { record.replace(at, text.size(), text.substr(0, record.size() - at)); };
  put(0, "2003AD" + SixDigits(n % 1000000) + "1004210070000000010100115M1065");
  put(43, cause.substr(0, 299));
  put(343, "N");
  const std::string manner = terms.manner ? terms.manner(rng) : std::string();
  put(346, !manner.empty() ? manner : rng() % 8 == 0 ? "A" : "N");
  if (manner.size() > 1 || rng() % 8 == 0) put(360, terms.external(rng));
  put(422, "DR FICTIONAL");
  record[503] = '.';
  return record;
}

// `records` generated records into `path`, CR LF after each; `copies` (whole records of other
// batches) take the place of every `copyEvery`-th record, renumbered.
inline void WriteVorel100File(const Vorel100Terms& terms, const fs::path& path, long records,
                              const std::vector<std::string>& copies = {}, long copyEvery = 0) {
  std::mt19937 rng(7);
  std::string text;
  text.reserve(static_cast<size_t>(records) * 506);
  size_t next = 0;
  for (long i = 0; i < records; ++i) {
    if (!copies.empty() && copyEvery > 0 && i % copyEvery == copyEvery - 1) {
      std::string copy = copies[next++ % copies.size()];
      copy.replace(6, 6, SixDigits((i + 1) % 1000000));
      text += copy + "\r\n";
      continue;
    }
    text += Vorel100Record(terms, rng, i + 1) + "\r\n";
  }
  plox::bench::Require(WriteFileAtomically(path, text));
}

// The first pass as a run drives it: the word files, the two tables in a context of the run, the
// pass from <batch>.10N into .2IN and .1TE (message files off), the .1ST.
struct FirstPassRun : TimedRun {
  vorel200::TPass100Counters counters;
};
inline FirstPassRun RunFirstPass(const fs::path& data, const fs::path& tables, const std::string& batch) {
  using namespace vorel200;
  TFirstPassFiles files;
  files.batchName = batch;
  files.dataFolder = data;
  files.input = data / (batch + ".10N");
  files.pass1Output = data / (batch + ".2IN");
  files.termErrors = data / (batch + ".1TE");
  files.statistics = data / (batch + ".1ST");
  files.tableFolder1 = files.tableFolder2 = tables;
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  TFirstPass pass;
  files.OpenForRun();
  pass.PrepareDictionary(files);
  xbase::Code4 code;
  pass.OpenDictionaryTable(code, tables);
  pass.OpenErnTable(code, tables);
  pass.Run(files);
  plox::bench::Require(pass.WriteStatistics(files));
  plox::bench::Require(files.CloseAll());
  pass.CloseProcessingTables();
  FirstPassRun r;
  r.seconds = Seconds(t0);
  r.cpu = CpuSeconds() - c0;
  r.counters = pass.Engine().Counters();
  return r;
}

// ---- the second pass ----

// Codes of the generated conversion table: diseases, and every tenth an accident E-code.
inline std::string GeneratedCode(long n) {
  char code[8];
  std::snprintf(code, sizeof code, "%c%02ld%ld", "ABCDEIJKN"[n % 9], n % 100, n % 10);
  return code;
}
inline std::string GeneratedECode(long n) {
  char code[8];
  std::snprintf(code, sizeof code, "%c%02ld", "VWX"[n % 3], n % 100);
  return code;
}

// The rows of a table's text form, parsed with the source fields of its layout; false (and a
// message) when it cannot be read.
inline bool ParseTableText(const char* tableName, std::string_view text, std::string_view label, TableData& out) {
  const RowReadResult result = ParseTextTable(text, FindFixedTableLayout(tableName)->SourceFields(), label, out);
  if (result.status != RowReadResult::kRead) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status == RowReadResult::kRead;
}

// The table `tableName` built from `generated` (its rows in its text form) and the rows of `extra`
// (the same table's rows from another source, matched by field name; a row whose key, the first
// field, is among them replaces the generated row of that key), written into `folder`.
inline bool WriteMergedTable(const fs::path& folder, const char* tableName, const std::string& generated,
                             const TableData* extra) {
  TableData rows;
  if (!ParseTableText(tableName, generated, tableName, rows)) return false;
  if (extra != nullptr && !extra->rows.empty()) {
    const int key = extra->FieldIndex(rows.fieldNames[0]);
    std::set<std::string> replaced;
    for (const auto& row : extra->rows) replaced.insert(row[static_cast<size_t>(key)]);
    std::erase_if(rows.rows, [&](const std::vector<std::string>& row) { return replaced.count(row[0]) != 0; });
    rows.lines.clear();
    for (const auto& row : extra->rows) {
      std::vector<std::string> mapped;
      for (const std::string& name : rows.fieldNames) {
        const int at = extra->FieldIndex(name);
        mapped.push_back(at < 0 ? std::string() : row[static_cast<size_t>(at)]);
      }
      rows.rows.push_back(std::move(mapped));
    }
  }
  rows.lines.clear();
  std::string bytes;
  const RowReadResult result = BuildFixedTable(*FindFixedTableLayout(tableName), rows, tableName, bytes);
  if (result.status != RowReadResult::kRead) std::fprintf(stderr, "%s\n", result.message.c_str());
  return result.status == RowReadResult::kRead && WriteFileAtomically(folder / tableName, bytes);
}

// CVTERN.2K8: kGeneratedRows records from kFirstErn, every tenth an accident E-code with an
// injury code, the others diseases; and the rows of `extra` (see WriteMergedTable).
inline bool WriteCvtern(const fs::path& folder, const TableData* extra = nullptr) {
  std::string text =
      "ERN|CODE1|CODE2|CODE3|FLAGS1|FLAGS2|FLAGS3|FLAGS4|FLAGS5|FLAGS6|LATECLASS|TRAUMACLASS|DRUGCLASS|COLUMN174|"
      "MALE|NEWBORN|INFANT|CONGAGE|CHILD|SHORTDUR|LONGDUR|CONGENITAL|LATEEFFECT|TRAUMATIC|RHDTABLE|TOXIC|"
      "THERAPYPOISON|CARRIED1|CARRIED2|CARRIED3|CARRIED4\n";
  text += "999999|R99|||00000000|00000000|00000000|00000000|00000000|00000000|0|0|0|0|||||||||||||||||\n";
  text.reserve(static_cast<size_t>(kGeneratedRows) * 110);
  for (long n = 0; n < kGeneratedRows; ++n) {
    const bool external = n % 10 == 9;
    text += std::to_string(kFirstErn + n) + "|" + (external ? GeneratedECode(n) : GeneratedCode(n)) + "|" +
            (external ? "S720" : "") + "||" + (external ? "01000000|10000000" : "00000000|00000000") + "|00000000|" +
            (external ? "00000000" : "01000000") + "|00000000|00000000|0|0|0|0|||||||||||||||||\n";
  }
  return WriteMergedTable(folder, "CVTERN.2K8", text, extra);
}

// ECCVTIN.W99: the 300 codes V00 to X99, each with its suicide, homicide, undetermined and
// late-effect codes and an N-code; and the rows of `extra`.
inline bool WriteEccvtin(const fs::path& folder, const TableData* extra = nullptr) {
  std::string text = "ECODE|SUICIDE|HOMICIDE|UNDETERMINED|LATEEFFECT|NCODE|ALTERNATIVE\n";
  for (char letter : {'V', 'W', 'X'})
    for (int n = 0; n < 100; ++n) {
      char code[8];
      std::snprintf(code, sizeof code, "%c%02d", letter, n);
      text += std::string(code) + "|X80|Y30|Y34|Y86|T149|0\n";
    }
  return WriteMergedTable(folder, "ECCVTIN.W99", text, extra);
}

// One .2IN record of 430 characters with three to six terms of the generated numbers on lines 1,
// 2, ... (two to a line).
inline std::string Pass200Record(size_t n, std::mt19937& random) {
  std::string line(vorel200::kPass200InputLength, ' ');
  auto put = [&](size_t column, std::string_view value) { line.replace(column, value.size(), value); };
  char text[32];
  std::snprintf(text, sizeof text, "2003AD%06zu10001001", n % 1000000);
  put(0, text);
  put(29, "10100115M1065");
  put(43, std::string(150, '0'));
  put(193, std::string(105, '0'));
  put(301, "N");
  put(357, std::string(24, '0'));
  const int terms = 3 + static_cast<int>(random() % 4);
  int counts[13] = {};
  int lastLine = 0;
  for (int t = 0; t < terms; ++t) {
    const int lineNo = 1 + t / 2;
    const long ern = kFirstErn + static_cast<long>(random() % kGeneratedRows);
    std::snprintf(text, sizeof text, "%02d%02d%06ld", lineNo, ++counts[lineNo], ern);
    put(43 + 10 * static_cast<size_t>(t), text);
    lastLine = lineNo;
  }
  for (int l = 1; l <= 12; ++l) {
    std::snprintf(text, sizeof text, "%02d", counts[l]);
    put(357 + 2 * static_cast<size_t>(l - 1), text);
  }
  std::snprintf(text, sizeof text, "%02d%02d", lastLine, lastLine);
  put(381, text);
  put(387, "0");
  return line;
}

inline bool WritePass200File(const fs::path& path, size_t records) {
  std::mt19937 random(11);
  std::string bytes;
  bytes.reserve(records * 432);
  for (size_t n = 0; n < records; ++n) bytes += Pass200Record(n + 1, random) + "\r\n";
  return WriteFileAtomically(path, bytes);
}

// The second pass over `input` (a .2IN file) with the tables of `tableFolder`, its outputs in
// `dataFolder`, as the controller runs it (MultipleCauseActive on, message files off).
inline TimedRun RunSecondPass(const fs::path& dataFolder, const fs::path& tableFolder, const fs::path& input) {
  using namespace vorel200;
  TSecondPassNames names;
  names.batchName = input.stem().string();
  names.pass1Output = input;
  names.dataFolder = dataFolder;
  names.tableFolder = tableFolder;
  TSecondPass pass(&ConvertRecord);
  const auto start = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  const bool ran = pass.Run(names);
  TimedRun r;
  r.seconds = Seconds(start);
  r.cpu = CpuSeconds() - c0;
  if (!ran) std::fprintf(stderr, "the second pass failed\n");
  return r;
}

// ---- the baseline of a pass ----

// Reads the lines of `input` (empty lines skipped) and writes as many lines of `length`
// characters (the first 12 those of the line read) and CR LF through an atomic file: the time,
// or 0 when nothing was read.
inline TimedRun ReadAndWriteLines(const fs::path& input, const fs::path& output, size_t length) {
  const auto start = std::chrono::steady_clock::now();
  const double c0 = CpuSeconds();
  std::FILE* in = std::fopen(input.c_str(), "rb");
  AtomicFile out(output);
  if (in == nullptr || !out.Open()) {
    if (in != nullptr) std::fclose(in);
    return {};
  }
  char line[1100];
  std::string record(length, ' ');
  record += "\r\n";
  long records = 0;
  while (std::fgets(line, sizeof line, in) != nullptr) {
    if (line[0] == '\r' || line[0] == '\n') continue;
    ++records;
    record.replace(0, 12, line, 12);
    plox::bench::Require(out.Write(record));
  }
  std::fclose(in);
  plox::bench::Require(out.Commit());
  TimedRun r;
  if (records > 0) {
    r.seconds = Seconds(start);
    r.cpu = CpuSeconds() - c0;
  }
  return r;
}

// Keeps the faster of two runs by wall clock; a run that did not happen (0 s) is not kept.
inline void KeepFaster(TimedRun& best, const TimedRun& run) {
  if (run.seconds > 0 && (best.seconds == 0 || run.seconds < best.seconds)) best = run;
}

}  // namespace plox::bench
