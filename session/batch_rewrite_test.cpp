// Batches of real article files in a fresh folder, rewritten with a real database file.
#include "session/batch_rewrite.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>

#include "fileio/file_io.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder from StoreFileTest with a one-pair word database at path_, an
// input folder holding an empty "sub" folder, and options that write elsewhere with two jobs and
// reports on.
class BatchRewriteTest : public StoreFileTest {
 protected:
  void SetUp() override {
    StoreFileTest::SetUp();
    // With this single pair, each article below holds the first word once, so every rewritten file
    // should show it swapped for the second and report exactly one replacement.
    WriteDatabase({{Unscramble(Gbk("美丽")), Unscramble(Gbk("漂亮"))}}, path_);
    in_ = dir_ + "/articles";
    out_ = dir_ + "/out";
    fs::create_directories(in_ + "/sub");
    options_.files = {in_};
    options_.out_dir = out_;
    options_.jobs = 2;
    options_.reports = true;
  }
  // Binary mode passes GBK bytes and zero bytes through unchanged.
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(in_ + "/" + name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& path) {
    Result<std::string> bytes = ReadWholeFile(path);
    // An unreadable file compares as "(missing)", so a lost output fails an equality check with a
    // readable value.
    return bytes.ok() ? *bytes : "(missing)";
  }
  // Runs the batch, keeping what progress told of each file.
  Result<BatchSummary> Run(const std::atomic<bool>* cancel = nullptr,
                           const std::function<void()>& after_each = {}) {
    // The progress callback records every BatchFileDone, keeps the replacement count of each file
    // that has a report, keyed by input path, and only then runs after_each, so after_each already
    // sees the current file in told_.
    RewriteWorkers workers(path_, {});
    return RunArticleBatch(
        options_, workers.Factory(),
        [&](const BatchFileDone& done) {
          told_.push_back(done);
          if (done.report != nullptr) replacements_[done.file] = done.report->stats.replacements;
          if (after_each) after_each();
        },
        cancel);
  }
  // The names of the files under out_, with their paths below it.
  std::set<std::string> Outputs() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(out_)) {
      // Paths relative to out_ let a nested output compare as "sub/c.htm".
      if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), out_).string());
    }
    return names;
  }

  std::string in_, out_;
  BatchOptions options_;
  std::vector<BatchFileDone> told_;
  std::map<std::string, int> replacements_;
};

TEST_F(BatchRewriteTest, EachFileIsWrittenInItsOwnEncodingAndAFailureIsTold) {
  Put("a.html", "<p>美丽的花</p>");  // UTF-8
  Put("b.txt", Gbk("美丽的山"));
  Put("sub/c.htm", "<p>美丽的水</p>");
  // The length argument keeps the zero byte, which a plain literal would end the string at.
  Put("bad.html", std::string("<p>\0</p>", 8));  // a zero byte: no article text
  Put("notes.md", "美丽");                       // not an article file
  options_.recursive = true;

  const Result<BatchSummary> summary = Run();
  ASSERT_TRUE(summary.ok()) << summary.status().message();
  // total counts a, b, sub/c and bad but not notes.md; completed includes the failed file, hence 4
  // completed with 1 failed.
  EXPECT_EQ(summary->total, 4u);
  EXPECT_EQ(summary->completed, 4u);
  EXPECT_EQ(summary->failed, 1u);
  EXPECT_FALSE(summary->cancelled);

  EXPECT_EQ(Read(out_ + "/a.html"), "<p>漂亮的花</p>");
  EXPECT_EQ(Read(out_ + "/b.txt"), Gbk("漂亮的山"));
  EXPECT_EQ(Read(out_ + "/sub/c.htm"), "<p>漂亮的水</p>");
  EXPECT_EQ(Outputs(), (std::set<std::string>{"a.html", "b.txt", "sub/c.htm"}));
  EXPECT_EQ(Read(in_ + "/b.txt"), Gbk("美丽的山"));  // the inputs stay as they were

  // Progress: every file once, counted 1, 2, 3, 4 of 4; the failure names its file.
  ASSERT_EQ(told_.size(), 4u);
  std::set<std::string> files;
  for (std::size_t i = 0; i < told_.size(); ++i) {
    // Even with two jobs, completed counts up by one on each call, while the files may come in any
    // order; the set below checks that each file comes once.
    EXPECT_EQ(told_[i].completed, i + 1);
    EXPECT_EQ(told_[i].total, 4u);
    files.insert(told_[i].file);
    if (told_[i].file == in_ + "/bad.html") {
      EXPECT_FALSE(told_[i].status.ok());
      // rfind with position 0 succeeds only when the message begins with the path and ": ".
      EXPECT_EQ(told_[i].status.message().rfind(in_ + "/bad.html: ", 0), 0u)
          << told_[i].status.message();
      EXPECT_EQ(told_[i].report, nullptr);
    } else {
      EXPECT_TRUE(told_[i].status.ok()) << told_[i].status.message();
    }
  }
  EXPECT_EQ(files.size(), 4u);
  EXPECT_EQ(replacements_,
            (std::map<std::string, int>{
                {in_ + "/a.html", 1}, {in_ + "/b.txt", 1}, {in_ + "/sub/c.htm", 1}}));
}

TEST_F(BatchRewriteTest, ACancelledBatchLeavesWholeResultsAndNoTemporaryFiles) {
  for (int i = 0; i < 40; ++i) Put("a" + std::to_string(i) + ".html", "<p>美丽的花</p>");
  std::atomic<bool> cancel = false;
  // The flag is set once the fifth file has been told and stays set after that.
  const Result<BatchSummary> summary = Run(&cancel, [&] { cancel = cancel || told_.size() == 5; });
  ASSERT_TRUE(summary.ok()) << summary.status().message();
  EXPECT_TRUE(summary->cancelled);
  EXPECT_EQ(summary->total, 40u);
  // The files in hand when the batch was cancelled are completed; no other is taken.
  EXPECT_GE(summary->completed, 5u);
  // Files that workers already hold when the flag is set may still finish, so up to jobs more than
  // five can complete.
  EXPECT_LE(summary->completed, 5u + options_.jobs);
  EXPECT_EQ(summary->completed, told_.size());
  EXPECT_EQ(summary->failed, 0u);
  const std::set<std::string> outputs = Outputs();
  EXPECT_EQ(outputs.size(), summary->completed);
  for (const std::string& name : outputs) {
    // WriteFileAtomically writes through ".name.XXXXXX" temporaries, so a name with a leading dot
    // would be a temporary file left behind.
    EXPECT_FALSE(name.starts_with(".")) << name;
    EXPECT_EQ(Read(out_ + "/" + name), "<p>漂亮的花</p>") << name;
  }
}

TEST_F(BatchRewriteTest, AnInputIsReplacedOnlyWhenAskedFor) {
  Put("a.html", "<p>美丽的花</p>");
  // With the output folder equal to the input folder, each output path is the input file itself,
  // which exists, so without replace_inputs it is refused and counted as a failure.
  options_.out_dir = in_;
  Result<BatchSummary> summary = Run();
  ASSERT_TRUE(summary.ok()) << summary.status().message();
  EXPECT_EQ(summary->failed, 1u);
  EXPECT_EQ(Read(in_ + "/a.html"), "<p>美丽的花</p>");

  options_.replace_inputs = true;
  summary = Run();
  ASSERT_TRUE(summary.ok()) << summary.status().message();
  EXPECT_EQ(summary->failed, 0u);
  EXPECT_EQ(Read(in_ + "/a.html"), "<p>漂亮的花</p>");
}

TEST_F(BatchRewriteTest, ABatchThatCannotStartWritesNothing) {
  Put("a.html", "<p>美丽的花</p>");
  // Without the database, the batch fails before it takes any file: no output folder is made and
  // progress is never called.
  fs::remove(path_);
  Result<BatchSummary> summary = Run();
  ASSERT_FALSE(summary.ok());
  EXPECT_EQ(summary.status().message().rfind("cannot open the word database", 0), 0u)
      << summary.status().message();
  EXPECT_FALSE(fs::exists(out_));
  EXPECT_TRUE(told_.empty());

  // A folder without articles is told by name.
  WriteDatabase({}, path_);
  fs::remove(in_ + "/a.html");
  summary = Run();
  ASSERT_FALSE(summary.ok());
  EXPECT_NE(summary.status().message().find(in_), std::string::npos) << summary.status().message();
}

}  // namespace
}  // namespace qinghe
