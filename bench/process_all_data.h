// Data of the Process All benchmark: a synthetic dictionary of many terms in the text-table form
// that the dictionary module reads (sample/README.md), and a batch of certificates whose cause
// lines are typical wordings made of the sample dictionary's terms. Also the baseline of the
// benchmarks that walk a batch: every row read and rewritten.
//
// The synthetic dictionary is the sample dictionary (so that the certificates code as they do in
// the tests) plus filler: invented words in DICT and THESAUR, and terms made of them in BBD and
// ERN, some of them beginning with the key of a real term so that the key space is dense where
// the look-ups go. `plox_build_tables <folder> <table folder>` turns the same text tables into
// FoxPro tables.
#pragma once

#include <cstdlib>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "bench/bench_support.h"
#include "common/platform/atomic_file.h"
#include "common/tables/CertRecord.h"
#include "common/tables/clsVorelFile.h"
#include "entry/literal/access.h"
#include "entry/literal/dictionary_rows.h"

namespace plox::bench_data {

namespace fs = std::filesystem;

using bench::RandomLetters;
using bench::SixDigits;

// Writes one table in the text form: the header of the layout's field names, then the rows.
inline bool WriteTextTable(const fs::path& folder, DictTable table, const TableData& data, std::string* error) {
  const TableLayout& layout = dictionary_layout(table);
  std::string text = "# Synthetic benchmark table.\r\n";
  for (size_t i = 0; i < layout.fields.size(); ++i) {
    if (i > 0) text += " | ";
    text += layout.fields[i].name;
  }
  text += "\r\n";
  std::vector<int> columns;
  for (const FieldLayout& f : layout.fields) columns.push_back(data.FieldIndex(f.name));
  for (const auto& row : data.rows) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) text += " | ";
      if (columns[i] >= 0) text += row[static_cast<size_t>(columns[i])];
    }
    text += "\r\n";
  }
  return WriteFileAtomically(folder / (std::string(layout.fileName) + ".txt"), text, error);
}

// The sample tables of `sampleFolder` plus filler up to `terms` rows of BBD, written as text
// tables into `outFolder`. False, with `error` set, when a table cannot be read or written.
inline bool WriteSyntheticDictionary(const fs::path& sampleFolder, const fs::path& outFolder, size_t terms,
                                     uint32_t seed, std::string* error) {
  TextTableRowSource source;
  TableData tables[kDictTableCount];
  for (int t = 0; t < kDictTableCount; ++t) {
    RowReadResult r = source.ReadTable(sampleFolder, kDictTables[t], tables[t]);
    if (r.status != RowReadResult::kRead) {
      if (error) *error = "cannot read sample table " + std::string(dictionary_file_name(kDictTables[t])) + ": " + r.message;
      return false;
    }
    // The rows are rewritten in the layout's field order.
    TableData ordered;
    const TableLayout& layout = dictionary_layout(kDictTables[t]);
    for (const FieldLayout& f : layout.fields) ordered.fieldNames.push_back(f.name);
    for (const auto& row : tables[t].rows) {
      std::vector<std::string> out;
      for (const FieldLayout& f : layout.fields) {
        const int i = tables[t].FieldIndex(f.name);
        out.push_back(i >= 0 ? row[static_cast<size_t>(i)] : std::string());
      }
      ordered.rows.push_back(std::move(out));
    }
    tables[t] = std::move(ordered);
  }
  TableData& bbd = tables[0];
  TableData& dict = tables[1];
  TableData& ern = tables[2];
  TableData& thesaur = tables[5];

  std::mt19937 rng(seed);
  // Invented words: sites (5) and conditions (7, 9), with a few qualifiers and modifiers.
  constexpr size_t kWords = 20000;
  std::vector<std::string> words;
  words.reserve(kWords);
  static const int kCategories[] = {1, 2, 5, 5, 5, 7, 7, 7, 9, 9};
  for (size_t i = 0; i < kWords; ++i) {
    std::string w = "Q" + RandomLetters(rng, 4, 11);
    words.push_back(w);
    const int category = kCategories[i % 10];
    dict.rows.push_back({w, w, std::to_string(category), std::to_string(i % 7 == 0 ? 1 : 0), "0", "0"});
    if (i % 10 == 0) thesaur.rows.push_back({w + "#S", words[i / 2], "0", "0", "0", "0"});
  }
  // Real keys that filler terms may extend.
  std::vector<std::string> realKeys;
  for (const auto& row : bbd.rows) realKeys.push_back(row[3]);

  std::uniform_int_distribution<size_t> pickWord(0, kWords - 1);
  std::uniform_int_distribution<size_t> pickReal(0, realKeys.size() - 1);
  std::uniform_int_distribution<int> wordsPerTerm(1, 4);
  std::unordered_set<std::string> keys(realKeys.begin(), realKeys.end());
  uint32_t number = 300000;
  while (bbd.rows.size() < terms) {
    std::string key;
    std::string term;
    if (number % 8 == 0) {  // a real term's key with more words after it
      key = realKeys[pickReal(rng)];
      term = key;
    }
    const int n = wordsPerTerm(rng);
    for (int k = 0; k < n; ++k) {
      const std::string& w = words[pickWord(rng)];
      if (key.size() + w.size() > 80) break;
      key += w;
      if (!term.empty()) term += ' ';
      term += w;
    }
    if (!keys.insert(key).second) continue;  // every key once
    if (term.size() > 80) term.resize(80);
    const std::string ernText = SixDigits(number);
    bbd.rows.push_back({ernText, number % 13 == 0 ? "6" : "0", "0", key});
    ern.rows.push_back({ernText, term});
    ++number;
  }

  std::error_code ec;
  fs::create_directories(outFolder, ec);
  for (int t = 0; t < kDictTableCount; ++t) {
    if (!WriteTextTable(outFolder, kDictTables[t], tables[t], error)) return false;
  }
  return true;
}

// The synthetic dictionary of `terms` BBD rows (over the sample tables, seed 20261219) with a
// States03.txt of the state ZA, written as text tables into `tables` and opened as the coding
// engine's dictionary. False, with the reason on stderr, when a table cannot be written.
inline bool OpenSyntheticDictionary(const fs::path& tables, size_t terms) {
  std::string error;
  if (!WriteSyntheticDictionary(fs::path(PLOX_SOURCE_DIR) / "sample" / "tables", tables, terms, 20261219, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  plox::bench::Require(WriteFileAtomically(tables / "States03.txt", "ZA0151Zarland\r\n"));
  set_dictionary_row_source(std::make_shared<TextTableRowSource>());
  set_table_folder(tables);
  open_dictionary_tables();
  return true;
}

// Reads every live row of `file` in certificate-number order and rewrites it by its certificate
// number, after `change` when one is given, as the runs over a batch do; the number of rows.
inline long ReadRewriteRows(TVorelFile& file, const std::function<void(CertRecord&)>& change = {}) {
  long rows = 0;
  CertRecord r;
  if (file.Count(kCountLive) == 0) return 0;
  int nav = file.First(r);
  while (nav != -1) {
    ++rows;
    if (change) change(r);
    if (file.Update(r, r.certNumber.View()) != 0) std::abort();
    nav = file.Next(r);
  }
  return rows;
}

// Part II texts, intervals and injury descriptions (with how and where) of both batches.
inline constexpr const char* kPartII[] = {"HYPERTENSION", "DM", "DEMENTIA", "HISTORY OF STROKE", "ALCOHOL ABUSE",
                                          "CHRONIC RENAL FAILURE", "ATHEROSCLEROSIS", "HYPERTENSION AND DM"};
inline constexpr const char* kIntervals[] = {"", "", "MINUTES", "HOURS", "2 DAYS", "3 WEEKS", "5 YEARS", "10 YRS",
                                             "MONTHS", "1 HOUR"};
inline constexpr const char* kInjuries[][3] = {
    {"HIP FRACTURE", "FELL FROM LADDER", "HOME"},
    {"HEAD INJURY", "FELL FROM ROOF", "FARM"},
    {"GUNSHOT WOUND", "MVA", "STREET"},
    {"DROWNING", "FOUND IN POOL", "HOME"},
};
inline constexpr size_t kPartIICount = sizeof kPartII / sizeof kPartII[0];
inline constexpr size_t kIntervalCount = sizeof kIntervals / sizeof kIntervals[0];
inline constexpr size_t kInjuryCount = sizeof kInjuries / sizeof kInjuries[0];

// How many lines of Part I a generated certificate fills, from a draw of 0 to 99: four in 5 of
// 100, three in 20, two in 35, else one.
inline int PartILines(int draw) { return draw < 5 ? 4 : draw < 25 ? 3 : draw < 60 ? 2 : 1; }

// An injury of kInjuries on the certificate: its line Ia, its description and place, and the
// manner of death an accident.
inline void SetInjury(CertRecord& r, const char* const (&injury)[3]) {
  r.lines[0].text = injury[0];
  r.injuryDescription = injury[1];
  r.placeOfInjury = injury[2];
  r.mannerOfDeath = "A";
}

// The certificate `i` (from 0) of a generated batch before its cause lines: number i + 1, died
// 03/14/2009, men and women in turn.
inline CertRecord NumberedCertificate(size_t i) {
  CertRecord r;
  r.certNumber = SixDigits(static_cast<uint32_t>(i + 1));
  r.dateOfDeath = "03/14/2009";
  r.sex = i % 2 == 0 ? "M" : "F";
  return r;
}

// Typical certificates: one to four lines of Part I (whole terms, DUE TO and AND splits,
// intervals), often a Part II, now and then an injury with its description and place, and a few
// words the dictionary does not know. Made one at a time and handed to `use`, so that a large
// batch is never held in memory; the same count and seed give the same certificates.
//
// With `harder` set, half of the cause lines (chosen by a second generator, so that the lines
// themselves are those of the typical batch) get one of the wordings that the phrase rules and
// the token stage work on: a modifier or qualifier before the condition, a connective phrase
// (SECONDARY TO, CAUSED BY, DUE TO THE, RESULTING IN, WITH) joining a second condition, or a
// duration written into the line.
inline void ForEachTypicalCertificate(size_t count, uint32_t seed, const std::function<void(const CertRecord&)>& use,
                                      bool harder = false) {
  static const char* const kTerms[] = {
      "ACUTE MYOCARDIAL INFARCTION", "MYOCARDIAL INFARCTION", "CONGESTIVE HEART FAILURE", "HEART FAILURE",
      "PNEUMONIA",                   "ASPIRATION PNEUMONIA",  "SEPSIS",                   "RENAL FAILURE",
      "CEREBROVASCULAR ACCIDENT",    "STROKE",                "LUNG CANCER",              "BREAST CANCER",
      "COLON CANCER",                "METASTATIC CARCINOMA",  "BOWEL OBSTRUCTION",        "CORONARY ARTERY DISEASE",
      "DEMENTIA",                    "ATHEROSCLEROSIS",       "CHRONIC RENAL FAILURE",    "HYPERTENSIVE HEART DISEASE",
      "CHRONIC OBSTRUCTIVE PULMONARY DISEASE", "ACUTE RENAL FAILURE", "HIV INFECTION",    "BRONCHOPNEUMONIA",
  };
  constexpr size_t kTermCount = sizeof kTerms / sizeof kTerms[0];

  static const char* const kModifiers[] = {"SEVERE ", "CHRONIC ", "ACUTE ", "PRIMARY ", "LEFT ",
                                           "HISTORY OF ", "SUBACUTE ", "PREVIOUS "};
  static const char* const kConnectives[] = {" SECONDARY TO ", " CAUSED BY ", " DUE TO THE ", " RESULTING IN ",
                                             " WITH "};
  static const char* const kDurations[] = {" 2 DAYS", " FOR 3 WEEKS", " 10 YEARS", " X 5 HOURS", " 1/2/2009"};
  constexpr size_t kModifierCount = sizeof kModifiers / sizeof kModifiers[0];
  constexpr size_t kConnectiveCount = sizeof kConnectives / sizeof kConnectives[0];
  constexpr size_t kDurationCount = sizeof kDurations / sizeof kDurations[0];

  std::mt19937 rng(seed);
  std::mt19937 hardRng(seed ^ 0x5eedu);
  std::uniform_int_distribution<int> percent(0, 99);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto hardPick = [&hardRng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(hardRng); };
  auto term = [&] { return std::string(kTerms[pick(kTermCount)]); };
  auto harden = [&](FixedText<240>& line) {
    if (line.Empty() || hardPick(2) == 0) return;
    std::string text = line.Str();
    switch (hardPick(4)) {
      case 0: text = kModifiers[hardPick(kModifierCount)] + text; break;
      case 1: text += kConnectives[hardPick(kConnectiveCount)] + std::string(kTerms[hardPick(kTermCount)]); break;
      case 2: text += kDurations[hardPick(kDurationCount)]; break;
      default:
        text = kModifiers[hardPick(kModifierCount)] + text + kConnectives[hardPick(kConnectiveCount)] +
               kModifiers[hardPick(kModifierCount)] + kTerms[hardPick(kTermCount)];
        break;
    }
    line = text;
  };

  CertRecord r;
  for (size_t i = 0; i < count; ++i) {
    r = NumberedCertificate(i);
    const int shape = percent(rng);
    std::string ia;
    if (shape < 55) {
      ia = term();
    } else if (shape < 75) {
      ia = term() + " DUE TO " + term();
    } else if (shape < 90) {
      ia = term() + " AND " + term();
    } else if (shape < 97) {
      ia = term() + ", " + term();
    } else {
      ia = term() + " WITH XYZZY SYNDROME";  // a word the dictionary does not know
    }
    r.lines[0].text = ia;
    r.lines[0].duration = kIntervals[pick(kIntervalCount)];
    const int lines = PartILines(percent(rng));
    for (int l = 1; l < lines; ++l) {
      r.lines[l].text = term();
      r.lines[l].duration = kIntervals[pick(kIntervalCount)];
    }
    if (percent(rng) < 40) r.lines[4].text = kPartII[pick(kPartIICount)];
    if (percent(rng) < 6) SetInjury(r, kInjuries[pick(kInjuryCount)]);
    if (percent(rng) < 10) r.SetFlag(kCertRejected, true);
    if (harder)
      for (CauseLine& line : r.lines) harden(line.text);
    use(r);
  }
}

// Varied certificates: the shapes of the typical batch (lines per certificate, Part II, injuries,
// intervals, rejected flags), but each cause line written afresh from one to three conditions
// (55, 35 and 10 in a hundred), a quarter of them with a modifier or qualifier before them,
// joined by connectives (AND, WITH, DUE TO, SECONDARY TO, CAUSED BY, a comma, ...), and one
// line in 20 with a word that no dictionary holds. So most lines of a large batch are new to the
// engine (69,350 distinct lines of 229,530 in 100,000 certificates), as in a registry's year,
// where the typical batch repeats fewer than 2,000. The same count and seed give the same
// certificates.
inline void ForEachVariedCertificate(size_t count, uint32_t seed, const std::function<void(const CertRecord&)>& use) {
  static const char* const kConditions[] = {
      "MYOCARDIAL INFARCTION", "HEART FAILURE", "CONGESTIVE HEART FAILURE", "PNEUMONIA", "ASPIRATION PNEUMONIA",
      "SEPSIS", "RENAL FAILURE", "CEREBROVASCULAR ACCIDENT", "STROKE", "LUNG CANCER", "BREAST CANCER",
      "COLON CANCER", "METASTATIC CARCINOMA", "BOWEL OBSTRUCTION", "ATHEROSCLEROSIS", "DEMENTIA",
      "HYPERTENSIVE HEART DISEASE", "CHRONIC OBSTRUCTIVE PULMONARY DISEASE", "HIV INFECTION", "BRONCHOPNEUMONIA",
      "HYPERTENSION", "DM", "CANCER", "CARCINOMA", "MALIGNANCY", "LUNG CARCINOMA", "CARDIOGENIC SHOCK",
      "ENDOTOXIC SHOCK", "HYDROCEPHALUS", "LIVER CANCER", "ALCOHOL ABUSE", "HYPERTENSIVE HEART FAILURE",
      "INFARCT SCAR", "METASTATIC SARCOMA", "TB", "ANTHRAX", "TETANUS", "HEATSTROKE",
  };
  static const char* const kModifiers[] = {"SEVERE ", "CHRONIC ", "ACUTE ", "PRIMARY ", "LEFT ", "RIGHT ",
                                           "HISTORY OF ", "PREVIOUS "};
  static const char* const kConnectives[] = {" AND ", " WITH ", " DUE TO ", " SECONDARY TO ", " CAUSED BY ",
                                             ", ", " DUE TO THE ", " RESULTING IN ", " FROM ", " AND ",
                                             " WITH ", ", "};
  constexpr size_t kConditionCount = sizeof kConditions / sizeof kConditions[0];
  constexpr size_t kModifierCount = sizeof kModifiers / sizeof kModifiers[0];
  constexpr size_t kConnectiveCount = sizeof kConnectives / sizeof kConnectives[0];

  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> percent(0, 99);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto condition = [&] {
    std::string text = percent(rng) < 25 ? kModifiers[pick(kModifierCount)] : "";
    return text + kConditions[pick(kConditionCount)];
  };
  // An invented word (no dictionary holds words of this shape) before or after a condition.
  auto unknownWord = [&] { return "ZX" + RandomLetters(rng, 3, 8); };
  auto causeLine = [&] {
    const int shape = percent(rng);
    const int conditions = shape < 55 ? 1 : shape < 90 ? 2 : 3;
    std::string line = condition();
    for (int k = 1; k < conditions; ++k) line += kConnectives[pick(kConnectiveCount)] + condition();
    if (percent(rng) < 5) line = percent(rng) < 50 ? unknownWord() + " " + line : line + " WITH " + unknownWord();
    if (line.size() > 120) line.resize(120);
    return line;
  };

  CertRecord r;
  for (size_t i = 0; i < count; ++i) {
    r = NumberedCertificate(i);
    r.lines[0].text = causeLine();
    r.lines[0].duration = kIntervals[pick(kIntervalCount)];
    const int lines = PartILines(percent(rng));
    for (int l = 1; l < lines; ++l) {
      r.lines[l].text = causeLine();
      r.lines[l].duration = kIntervals[pick(kIntervalCount)];
    }
    const int partII = percent(rng);
    if (partII < 20) r.lines[4].text = kPartII[pick(kPartIICount)];
    else if (partII < 40) r.lines[4].text = causeLine();
    if (percent(rng) < 6) SetInjury(r, kInjuries[pick(kInjuryCount)]);
    if (percent(rng) < 10) r.SetFlag(kCertRejected, true);
    use(r);
  }
}

// Certificates for the checks of the position search: each of one to four lines of Part I (and
// now and then Part II) puts up to nine of the sample dictionary's optional qualifiers and
// modifiers before a typical condition, often one that ends in DISEASE or SYNDROME (which the
// token stage joins to the condition word before it into one token), and sometimes joins a
// second condition by AND or DUE TO. Many of their searches have more than 4096 candidates.
inline void ForEachLongSearchCertificate(size_t count, uint32_t seed, const std::function<void(const CertRecord&)>& use) {
  static const char* const kOptional[] = {"SEVERE",  "ACUTE",    "LEFT",       "UPPER",     "RIGHT",
                                          "CONGESTIVE", "PREVIOUS", "CHRONIC",  "PRIMARY",   "SUBACUTE",
                                          "HISTORY OF", "RECURRENT", "A",        "C"};
  static const char* const kConditions[] = {
      "ACUTE MYOCARDIAL INFARCTION", "MYOCARDIAL INFARCTION",      "CONGESTIVE HEART FAILURE",
      "HEART FAILURE",               "CARDIAC FAILURES",           "PNEUMONIA",
      "ASPIRATION PNEUMONIA",        "SEPSIS",                     "RENAL FAILURE",
      "STROKE",                      "LUNG CANCER",                "BREAST CANCER",
      "METASTATIC CARCINOMA",        "BOWEL OBSTRUCTION",          "CORONARY ARTERY DISEASE",
      "DEMENTIA",                    "CHRONIC RENAL FAILURE",      "HYPERTENSIVE HEART DISEASE",
      "CHRONIC OBSTRUCTIVE PULMONARY DISEASE", "OBSTRUCTIVE PULMONARY DISEASE", "HEART DISEASE",
      "PNEUMONIA SYNDROME",          "SEPSIS SYNDROME",            "HIV INFECTION"};
  std::mt19937 rng(seed);
  auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto line = [&] {
    std::string text;
    const size_t modifiers = pick(10);
    for (size_t i = 0; i < modifiers; ++i) text += std::string(kOptional[pick(std::size(kOptional))]) + " ";
    text += kConditions[pick(std::size(kConditions))];
    if (pick(4) == 0) text += std::string(pick(2) == 0 ? " AND " : " DUE TO ") + kConditions[pick(std::size(kConditions))];
    return text;
  };
  CertRecord r;
  for (size_t i = 0; i < count; ++i) {
    r = NumberedCertificate(i);
    const size_t lines = 1 + pick(4);
    for (size_t l = 0; l < lines; ++l) r.lines[l].text = line();
    if (pick(3) == 0) r.lines[4].text = line();
    use(r);
  }
}

// The same certificates in a vector, for runs that keep their batch in memory.
inline std::vector<CertRecord> MakeTypicalCertificates(size_t count, uint32_t seed) {
  std::vector<CertRecord> certs;
  certs.reserve(count);
  ForEachTypicalCertificate(count, seed, [&certs](const CertRecord& r) { certs.push_back(r); });
  return certs;
}

// The batch of the writers' benchmarks (File > Export, Generate VOREL200 File): `count` typical
// certificates, each changed by `adjust`, written as BENCH01 with its empty
// additional-information table in `folder`, whose States03.txt names the state of the header; the
// header of a shipment of that state, and the working record a writer fills.
struct WriterBatch {
  xbase::Code4 code;
  std::vector<CertRecord> certificates;
  std::unique_ptr<TVorelFile> data;
  std::unique_ptr<TVorelFile> ai;
  HeaderRecord header;
  CertRecord record;
  std::string tablePath;

  // False (with the reason on stderr) when the batch cannot be created.
  bool Create(const fs::path& folder, size_t count, const std::function<void(CertRecord&)>& adjust) {
    certificates = MakeTypicalCertificates(count, 42);
    for (CertRecord& r : certificates) adjust(r);
    plox::bench::Require(WriteFileAtomically(folder / "States03.txt", "ZA0151Zarland\r\n"));
    TVorelFile::SetHeaderStateLookup({true, folder.string()});
    const auto t0 = std::chrono::steady_clock::now();
    data = std::make_unique<TVorelFile>(code, "BENCH01.DBF", folder, kMainFile);
    ai = std::make_unique<TVorelFile>(code, folder, kMainFile);
    if (!data->IsOpen()) {
      std::fprintf(stderr, "cannot create the batch in %s\n", folder.c_str());
      return false;
    }
    for (const CertRecord& r : certificates) data->Append(r);
    if (data->Flush() != 0) std::abort();
    data->SelectTag(1);
    std::printf("batch: %zu certificates written in %.2f s\n", count,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    header.shipment = "007";
    header.lot = "0042";
    header.section = "1";
    header.dataYear = "2009";
    header.numericState = "51";
    header.alphaState = "ZA";
    header.coderStatus = "3";
    tablePath = (folder / "BENCH01.DBF").string();
    return true;
  }
};

// The file alone, for where a writer's time goes: `rows` lines of `lineBytes` bytes written and
// made durable through the atomic file the writers use; the seconds it took. `ok` turns false
// when the file could not be written.
inline double WriteLinesAlone(const fs::path& file, size_t lineBytes, long rows, bool& ok) {
  const auto t0 = std::chrono::steady_clock::now();
  AtomicFile out(file);
  const std::string line(lineBytes, 'x');
  bool fileOk = out.Open();
  for (long i = 0; fileOk && i < rows; ++i) fileOk = out.Write(line);
  ok = fileOk && out.Commit() && ok;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace plox::bench_data
