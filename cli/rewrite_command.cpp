// qinghe-cli rewrite: the window's rewrite on files and folders, through the same session.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/article_files.h"
#include "cli/commands.h"
#include "engine/rewrite_options.h"
#include "fileio/file_io.h"
#include "store/database.h"

namespace qinghe::cli {
namespace {

constexpr std::string_view kCommand = "rewrite";

struct RewriteArgs {
  ArticleArgs articles{kCommand};
  RewriteOptions options;
  bool stats = false;
  std::string protect_file;
};

std::optional<RewriteArgs> Parse(const Args& args, int& status) {
  RewriteArgs parsed;
  parsed.articles.files.jobs = 0;  // one per core unless -j says otherwise
  for (std::size_t i = 0; i < args.size(); ++i) {
    const ArticleArgs::Taken taken = parsed.articles.Take(args, i, status);
    if (taken == ArticleArgs::Taken::kError) return std::nullopt;
    if (taken == ArticleArgs::Taken::kYes) continue;
    const std::string& arg = args[i];
    RewriteOptions& options = parsed.options;
    if (arg == "--traditional") {
      options.script = ArticleScript::kTraditional;
    } else if (arg == "--reverse") {
      options.reverse_paragraphs = true;
    } else if (arg == "--to-traditional") {
      options.output_traditional = true;
    } else if (arg == "--shuffle") {
      options.shuffle_sentences = true;
    } else if (arg == "--careful") {
      options.mode = kCarefulMode;
    } else if (arg == "--stats") {
      parsed.stats = true;
    } else if (arg == "--seed" || arg == "-j" || arg == "--jobs" || arg == "--protect") {
      const std::optional<std::string> value = parsed.articles.Value(args, i, status);
      if (!value) return std::nullopt;
      const std::string& v = *value;
      if (arg == "--protect") parsed.protect_file = v;
      if (arg == "--seed") {
        std::uint32_t seed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
        if (ec != std::errc() || end != v.data() + v.size()) {
          status = UsageError(kCommand, "--seed takes a whole number from 0 to 4294967295");
          return std::nullopt;
        }
        options.seed = seed;
      }
      if (arg == "-j" || arg == "--jobs") {
        unsigned& jobs = parsed.articles.files.jobs;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), jobs);
        if (ec != std::errc() || end != v.data() + v.size() || jobs < 1 || jobs > 256) {
          status = UsageError(kCommand, arg + " takes a number of jobs from 1 to 256");
          return std::nullopt;
        }
      }
    } else {
      status = UsageError(kCommand, "unknown option '" + arg + "'");
      return std::nullopt;
    }
  }
  if (!parsed.articles.Finish(status)) return std::nullopt;
  return parsed;
}

// The words of a file of protected words as carried texts: one a line, UTF-8, line ends LF
// or CR LF; blank lines are skipped. The error names the file, the line and the byte offset
// in it of what is not UTF-8 text.
Result<std::vector<GbkText>> ReadProtectedWords(const std::string& path) {
  Result<std::string> bytes = ReadWholeFile(path);
  if (!bytes.ok()) return bytes.status();
  std::vector<GbkText> words;
  std::size_t line_no = 0;
  for (std::size_t begin = 0; begin < bytes->size();) {
    std::size_t end = bytes->find('\n', begin);
    if (end == std::string::npos) end = bytes->size();
    std::string_view line = std::string_view(*bytes).substr(begin, end - begin);
    begin = end + 1;
    ++line_no;
    if (line_no == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    Result<GbkText> word = DecodeText(line, TextEncoding::kUtf8);
    if (!word.ok()) {
      return word.status().WithContext(path + ": line " + std::to_string(line_no));
    }
    words.push_back(std::move(word).value());
  }
  return words;
}

}  // namespace

int RunRewrite(const Args& args) {
  int status = 0;
  const std::optional<RewriteArgs> parsed = Parse(args, status);
  if (!parsed) return status;
  const RewriteArgs& rewrite = *parsed;
  // The seed applies to the whole process: set once, before any worker starts.
  if (rewrite.options.seed) {
    const std::uint32_t seed = *rewrite.options.seed;
    SetTickSource([seed] { return seed; });
  }
  std::vector<GbkText> protected_words;
  if (!rewrite.protect_file.empty()) {
    Result<std::vector<GbkText>> read = ReadProtectedWords(rewrite.protect_file);
    if (!read.ok()) {
      ReportError(kCommand, read.status());
      return 1;
    }
    protected_words = std::move(read).value();
  }
  // Each worker has its own session (connection, cursor, word pairs).
  RewriteWorkers workers(rewrite.articles.db, rewrite.options, std::move(protected_words));
  ArticleFiles files = rewrite.articles.files;
  files.reports = rewrite.stats;
  return ProcessArticles(kCommand, files, workers.Factory());
}

}  // namespace qinghe::cli
