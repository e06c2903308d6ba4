#include "common/base/FakeProgressView.h"

#include <gtest/gtest.h>

#include "common/base/ProgressDialog.h"

namespace plox {
namespace {

// A run as the engines write it: one text per record, Cancel polled after each.
int RunRecords(int total) {
  TProgressDialog progress;
  progress.SetProgressTitle("Processing");
  progress.SetProgressTextVisible(true);
  progress.Execute();
  int done = 0;
  for (int i = 1; i <= total; ++i) {
    progress.setProgressText("Record " + std::to_string(i));
    progress.setPosition(i * 100 / total > 98 ? 98 : i * 100 / total);
    if (progress.Cancelled()) break;
    ++done;
  }
  return done;
}

TEST(FakeProgress, RecordsTheRunAndCancelsOnceWhereAsked) {
  FakeProgress fake;
  fake.CancelAtText(3);
  EXPECT_EQ(RunRecords(10), 2);  // the third record saw Cancel
  EXPECT_EQ(fake.Record().cancelsPressed, 1);
  EXPECT_EQ(fake.Record().captions, std::vector<std::string>{"Processing"});
  EXPECT_EQ(fake.LastText(), "Record 3");
  EXPECT_EQ(fake.Record().formsCreated, fake.Record().formsFreed);

  // Without a plan the next run goes to its end.
  EXPECT_EQ(RunRecords(4), 4);
  EXPECT_EQ(fake.Record().cancelsPressed, 1);
}

TEST(FakeProgress, LeavesTheProgramWithoutAFormAtItsEnd) {
  { FakeProgress fake; }
  TProgressDialog progress;
  EXPECT_FALSE(progress.Execute());
}

}  // namespace
}  // namespace plox
