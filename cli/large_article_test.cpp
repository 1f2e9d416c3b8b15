// qinghe-cli on an article of tens of megabytes: the peak memory of a rewrite (with the
// build's word database) and of a conversion, against the size of the article.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/run_cli.h"
#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

struct LargeRun {
  const char* name;
  std::vector<std::string> args;  // the file is appended
};

void PrintTo(const LargeRun& run, std::ostream* os) { *os << run.name; }

class LargeArticleTest : public TempDirTest, public testing::WithParamInterface<LargeRun> {};

// The article and the output are each held whole; anything beyond four times the article
// (plus the program and the word list, a few megabytes) means copies of the text that
// need not be there.
TEST_P(LargeArticleTest, PeakMemoryStaysWithinFourTimesTheArticle) {
  const std::string bin = std::getenv("QINGHE_BIN_DIR");
  const std::string sample = Slurp(bin + "/sample_article.html");
  ASSERT_FALSE(sample.empty());
  constexpr std::size_t kArticleBytes = 24 << 20;
  std::string article;
  article.reserve(kArticleBytes + sample.size());
  while (article.size() < kArticleBytes) article += sample;
  const std::string path = dir_ + "/large.html";
  std::ofstream(path, std::ios::binary) << article;

  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args) {
    if (arg == "DB") arg = bin + "/rizevor.mdb";
  }
  args.push_back(path);
  const CliRun run = RunCli(args);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_GE(run.out.size(), article.size() / 2);
  const long limit_kb = static_cast<long>(4 * article.size() / 1024) + 16 * 1024;
  EXPECT_LE(run.peak_kb, limit_kb) << "article " << article.size() / 1024 << " KB";
}

INSTANTIATE_TEST_SUITE_P(Runs, LargeArticleTest,
                         testing::Values(LargeRun{"Rewrite", {"rewrite", "--db", "DB"}},
                                         LargeRun{"RewriteEveryOption",
                                                  {"rewrite", "--db", "DB", "--reverse",
                                                   "--to-traditional", "--shuffle", "--seed", "7"}},
                                         LargeRun{"Convert", {"convert", "--mode", "4"}}),
                         [](const testing::TestParamInfo<LargeRun>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
}  // namespace qinghe
