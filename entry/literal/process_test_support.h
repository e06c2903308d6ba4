// Fixtures for the tests of the per-certificate coding and the processing run: a scripted
// certificate form for the error prompt, certificates written as text, the sample dictionary
// with a clean working state, and a batch table coded as Process All codes it.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/strfuns.h"
#include "common/platform/test_folder.h"
#include "common/tables/clsVorelFile.h"
#include "common/tables/tables_test_support.h"
#include "common/tables/CertRecord.h"
#include "common/xbase/xbase.h"
#include "entry/literal/TProcess.h"
#include "entry/literal/access.h"
#include "entry/literal/connectives.h"
#include "entry/literal/engine_state.h"
#include "entry/literal/literal_test_support.h"
#include "entry/literal/process_services.h"

namespace plox::testing_support {

// The certificate forms of the error prompt: every form opened is recorded as events
// ("open AI 000123", "show", "modal", "close"); a modal edit gives the next planned record (or the
// request's record unchanged).
class FakeCertificateForms : public ICertificateFormFactory {
 public:
  class Form : public ICertificateForm {
   public:
    Form(FakeCertificateForms& owner, CertificateFormRequest request) : owner_(owner), request_(std::move(request)) {}
    void ShowNonBlocking() override { owner_.events.push_back("show"); }
    void ShowModal() override {
      owner_.events.push_back("modal");
      edited_ = request_.record;
      if (!owner_.edits.empty()) {
        owner_.edits.front()(edited_);
        owner_.edits.pop_front();
      }
    }
    void Close() override { owner_.events.push_back("close"); }
    CertRecord EditedRecord() const override { return edited_; }

   private:
    FakeCertificateForms& owner_;
    CertificateFormRequest request_;
    CertRecord edited_;
  };

  std::unique_ptr<ICertificateForm> OpenCertificateForm(const CertificateFormRequest& request) override {
    requests.push_back(request);
    events.push_back(std::string("open ") + (request.additionalInformation ? "AI " : "") + request.certNumber);
    return std::make_unique<Form>(*this, request);
  }

  std::vector<CertificateFormRequest> requests;
  std::vector<std::string> events;
  // Applied in turn to the record of each modal edit.
  std::deque<std::function<void(CertRecord&)>> edits;
};

// The error listing's heading line of the batch `batch` and the run date, for a path of any
// length: "RUN DATE: " and the date at column 60, "FILE: " and the path from column 0 over it,
// the line cut at 80 characters (a path of more than 54 characters covers the run date).
inline std::string ListingFileLine(const std::filesystem::path& batch, std::string_view runDate) {
  std::string line(80, ' ');
  line.replace(60, 10 + runDate.size(), "RUN DATE: " + std::string(runDate));
  const std::string file = ("FILE: " + batch.string()).substr(0, 80);
  line.replace(0, file.size(), file);
  return line;
}

// A certificate: number, the five cause lines (Ia, Ib, Ic, Id, Part II), the injury description
// and the place of injury.
inline CertRecord MakeCertificate(std::string_view number, std::initializer_list<std::string_view> lines,
                                  std::string_view injury = {}, std::string_view place = {}) {
  CertRecord r;
  r.certNumber = number;
  r.dateOfDeath = "05/14/2003";
  size_t i = 0;
  for (std::string_view l : lines) {
    if (i >= 5) break;
    r.lines[i++].text = l;
  }
  r.injuryDescription = injury;
  r.placeOfInjury = place;
  return r;
}

// Part 1 and the injury part of a coded entity string, without their trailing blanks.
inline std::string Part1(const CertRecord& r) { return trim_right(r.codedEntity.View().substr(0, 300)); }
inline std::string Part2(const CertRecord& r) {
  const std::string_view f = r.codedEntity.View();
  return f.size() > 300 ? trim_right(f.substr(300)) : std::string();
}

// The sample dictionary, its tables open, a clean working state and the header copy of a batch.
class ProcessTest : public DictionaryTest {
 protected:
  ProcessTest() {
    UseSampleTables();
    open_dictionary_tables();
    Clean();
    current_header_copy.Clear();
    current_header_copy.dataYear = "2003";
    current_header_copy.alphaState = "NY";
    current_header_copy.lot = "0042";
  }
  ~ProcessTest() override {
    Clean();
    current_header_copy.Clear();
  }
  static void Clean() {
    reset_working_state();
    work_record = CertRecord{};
    split_step = 1;
    position_capacity = kPositionCount;
    external_cause_suspended = false;
    external_processing_off = false;
  }

  // Codes the certificate in work_record with the coder and answers work_record afterwards.
  CertRecord Code(TProcessCoder& coder, const CertRecord& r, int mode = kProcessAll, bool recount = false) {
    work_record = r;
    coder.ProcessRecord(nullptr, nullptr, recount, false, mode);
    return work_record;
  }
};

// A batch table in a temporary folder (its code base reports no errors), coded from the sample
// dictionary.
class BatchTableTest : public ProcessTest {
 protected:
  BatchTableTest() { code.errorSink = [](int, const std::string&) {}; }
  ~BatchTableTest() override { xbase::code4initUndo(code); }

  // Codes every certificate of `f` as Process All does, gives it its place-of-injury code and
  // writes it back, with the error listing of `path` run on 05/14/03; each record's answer of
  // the coding goes to `answers`.
  void CodeAndWriteBack(TVorelFile& f, const std::filesystem::path& path, TProcessCoder& coder,
                        std::vector<int>& answers) {
    coder.BuildListingHeading(path, "05/14/03");
    ASSERT_TRUE(coder.CreateListing(path));
    coder.WriteListingHeading();
    for (int rc = f.First(work_record); rc != -1; rc = f.Next(work_record)) {
      answers.push_back(coder.ProcessRecord(&f, nullptr, false, false, kProcessAll));
      work_record.placeOfInjuryCode = TProcess::PlaceOfInjuryCode(work_record.placeOfInjury.View());
      ASSERT_EQ(f.Update(work_record, work_record.certNumber.View()), 0);
    }
    ASSERT_TRUE(coder.FinishListing(static_cast<long>(answers.size())));
  }

  TestFolder dir;
  xbase::Code4 code;
};

// A processing run over a batch in a temporary folder: the sample dictionary, a table folder with
// the states table, the run's shell and results recorded, and the header of a 2009 batch of ZA.
class BatchRunTest : public DictionaryTest {
 protected:
  BatchRunTest() : services_(&shell, &results) {
    UseSampleTables();
    std::filesystem::create_directory(tables());
    tables_testing::WriteText(tables() / "States03.txt", tables_testing::kStates);
    shell.tablePath = tables().string();
    TVorelFile::SetHeaderStateLookup({true, tables().string()});
    current_header_copy.Clear();
    current_header_copy.dataYear = "2009";
    current_header_copy.alphaState = "ZA";
    current_header_copy.lot = "0042";
    reset_working_state();
  }
  ~BatchRunTest() override {
    TVorelFile::SetHeaderStateLookup({});
    current_header_copy.Clear();
  }

  std::filesystem::path tables() const { return dir.path() / "tables"; }

  TestFolder dir;
  FakeProcessShell shell;
  FakeProcessResults results;

 private:
  ScopedProcessServices services_;
};

}  // namespace plox::testing_support
