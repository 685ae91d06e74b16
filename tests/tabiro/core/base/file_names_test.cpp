/*
 * Checks how work file names are built from the prefix set by setWorkPrefix, and how the next
 * unique name is found by looking at which files already exist in a scratch directory.
 */
#include "tabiro/core/base/file_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#include "tests/tabiro/fresh_browser.h"

namespace {

class WorkNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(scratch_.path.empty());
    dir_ = scratch_.path + "/";
    setWorkPrefix(dir_.c_str());
  }
  void touch(const std::string& name) { std::ofstream(dir_ + name) << ""; }
  FreshBrowser state_;
  ScratchDir scratch_{"file_names"};
  std::string dir_;
};

TEST_F(WorkNamesTest, UniqueNamesStepLastLetterFastest) {
  EXPECT_STREQ(workPath("__ORDER_"), (dir_ + "__ORDER_").c_str());
  EXPECT_STREQ(uniqueWorkPath(), (dir_ + "_TB_AA.AAA").c_str());
  EXPECT_STREQ(uniqueWorkPath(), (dir_ + "_TB_AA.AAA").c_str());  // nothing is created
  // With AAA to AAZ all taken, the last letter wraps to A and the one before it steps, so ABA
  // comes next. Once ABA is taken too, the answer is ABB.
  for (char c = 'A'; c <= 'Z'; ++c) touch(std::string("_TB_AA.AA") + c);
  EXPECT_STREQ(uniqueWorkPath(), (dir_ + "_TB_AA.ABA").c_str());
  touch("_TB_AA.ABA");
  char name[16];
  uniqueWorkName(name);
  EXPECT_STREQ(name, "_TB_AA.ABB");
  // workPath and uniqueWorkPath keep separate buffers.
  const char* unique = uniqueWorkPath();
  workPath("X");
  EXPECT_STREQ(unique, (dir_ + "_TB_AA.ABB").c_str());
}

TEST_F(WorkNamesTest, EmptyPrefixMeansPlainNames) {
  setWorkPrefix("");
  EXPECT_STREQ(workPath("__ORDER_"), "__ORDER_");
}

}  // namespace
