// qinghe-cli rewrite: the window's rewrite on files and folders, through the same session.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <thread>

#include "commands.h"
#include "database.h"
#include "file_io.h"
#include "rewrite_session.h"

namespace qinghe::cli {
namespace {

constexpr std::string_view kCommand = "rewrite";

struct RewriteArgs {
  std::string db;
  bool traditional = false, reverse = false, to_traditional = false, shuffle = false;
  std::optional<std::uint32_t> seed;
  unsigned jobs = 0;  // 0: one per core
  std::string out_dir;
  Encoding input = Encoding::kGbk, output = Encoding::kGbk;
  std::vector<std::string> files;
};

// The options of the window, given once on the command line.
class FileHost final : public RewriteHost {
 public:
  FileHost(const RewriteArgs& args, GbkText article) : args_(args), article_(std::move(article)) {}
  bool SimplifiedChecked() override { return !args_.traditional; }
  bool TraditionalChecked() override { return args_.traditional; }
  int ModeSelection() override { return 0; }
  bool ReverseParagraphs() override { return args_.reverse; }
  bool OutputTraditional() override { return args_.to_traditional; }
  bool ShuffleSentences() override { return args_.shuffle; }
  GbkText ReadArticle() override { return article_; }

 private:
  const RewriteArgs& args_;
  GbkText article_;
};

// Line breaks of a file written on Linux (LF only, no CR anywhere) as CR LF.
GbkText WithCrLf(GbkText text) {
  if (text.find('\r') != GbkText::npos || text.find('\n') == GbkText::npos) return text;
  GbkText out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::optional<RewriteArgs> Parse(const Args& args, int& status) {
  RewriteArgs parsed;
  bool options_done = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_done || arg == "-" || arg.rfind("-", 0) != 0) {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--traditional") {
      parsed.traditional = true;
    } else if (arg == "--reverse") {
      parsed.reverse = true;
    } else if (arg == "--to-traditional") {
      parsed.to_traditional = true;
    } else if (arg == "--shuffle") {
      parsed.shuffle = true;
    } else if (arg == "--db" || arg == "-o" || arg == "--seed" || arg == "--input-encoding" ||
               arg == "--output-encoding" || arg == "-j" || arg == "--jobs") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        status = UsageError(kCommand, arg + " needs a value");
        return std::nullopt;
      }
      const std::string& v = args[++i];
      if (arg == "--db") parsed.db = v;
      if (arg == "-o") parsed.out_dir = v;
      if (arg == "--seed") {
        std::uint32_t seed = 0;
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), seed);
        if (ec != std::errc() || end != v.data() + v.size()) {
          status = UsageError(kCommand, "--seed takes a whole number from 0 to 4294967295");
          return std::nullopt;
        }
        parsed.seed = seed;
      }
      if (arg == "-j" || arg == "--jobs") {
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed.jobs);
        if (ec != std::errc() || end != v.data() + v.size() || parsed.jobs < 1 ||
            parsed.jobs > 256) {
          status = UsageError(kCommand, arg + " takes a number of jobs from 1 to 256");
          return std::nullopt;
        }
      }
      if ((arg == "--input-encoding" && !ParseEncoding(v, true, parsed.input)) ||
          (arg == "--output-encoding" && !ParseEncoding(v, false, parsed.output))) {
        status = UsageError(
            kCommand,
            arg + " takes " + (arg == "--input-encoding" ? "utf-8, gbk or auto" : "utf-8 or gbk"));
        return std::nullopt;
      }
    } else {
      status = UsageError(kCommand, "unknown option '" + arg + "'");
      return std::nullopt;
    }
  }
  if (parsed.files.empty()) parsed.files.push_back("-");
  if (parsed.files.size() > 1 && parsed.out_dir.empty()) {
    status = UsageError(kCommand, "several files need -o DIR");
    return std::nullopt;
  }
  if (parsed.db.empty()) parsed.db = ProgramDirectory() + "/" + kDatabaseFileName;
  return parsed;
}

// One input of a run: where its result goes (empty: standard output), or why it is
// skipped.
struct Job {
  std::string file;
  std::string target;
  Status skipped;
};

// What the workers of a run share: the inputs, the next one to take, and the lines they
// write (whole, under a lock, in the order the files complete).
class Batch {
 public:
  Batch(const RewriteArgs& options, std::vector<Job> jobs)
      : options_(options), jobs_(std::move(jobs)) {}

  // Takes inputs until none is left, rewriting each with `session`.
  void Work(RewriteSession& session) {
    for (std::size_t n = next_++; n < jobs_.size(); n = next_++) {
      const Job& job = jobs_[n];
      Status done = job.skipped;
      if (done.ok()) {
        if (options_.seed) RestartRandomSequence();
        try {
          done = RewriteOne(session, job);
        } catch (const std::bad_alloc&) {
          done = Status(ErrorCode::kOutOfMemory, job.file + ": out of memory");
        }
      }
      Finish(job, done);
    }
  }
  // Takes inputs like Work, failing each with `status` (a worker without a database).
  void FailAll(const Status& status) {
    for (std::size_t n = next_++; n < jobs_.size(); n = next_++) Finish(jobs_[n], status);
  }
  int failed() const { return failed_; }

 private:
  Status RewriteOne(RewriteSession& session, const Job& job) {
    Result<std::string> bytes = ReadWholeFile(job.file);
    if (!bytes.ok()) return bytes.status();
    bool utf8 = false;
    GbkText article = WithCrLf(DecodeArticle(*bytes, options_.input, utf8));
    if (utf8 && options_.input == Encoding::kAuto && !told_utf8_.exchange(true)) {
      const std::lock_guard lock(lines_);
      std::cerr << "qinghe-cli rewrite: " << EscapeControls(job.file)
                << ": read as UTF-8 (valid UTF-8 that is not plain ASCII)\n";
    }
    FileHost host(options_, std::move(article));
    Result<GbkText> result = session.Rewrite(host);
    if (!result.ok()) return result.status().WithContext(job.file);
    const std::string out = EncodeArticle(*result, options_.output);
    if (job.target.empty()) {
      std::cout.write(out.data(), static_cast<std::streamsize>(out.size()));
      std::cout.flush();
      if (!std::cout) return {ErrorCode::kIoError, "standard output: write error"};
      return {};
    }
    return WriteFileAtomically(job.target, out, /*overwrite=*/true);
  }

  void Finish(const Job& job, const Status& done) {
    const std::lock_guard lock(lines_);
    ++completed_;
    if (!options_.out_dir.empty()) {
      std::cerr << "[" << completed_ << "/" << jobs_.size() << "] " << EscapeControls(job.file)
                << "\n";
    }
    if (!done.ok()) {
      ReportError(kCommand, done);
      ++failed_;
    }
  }

  const RewriteArgs& options_;
  const std::vector<Job> jobs_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> told_utf8_{false};
  std::mutex lines_;
  std::size_t completed_ = 0;
  int failed_ = 0;
};

}  // namespace

int RunRewrite(const Args& args) {
  int status = 0;
  const std::optional<RewriteArgs> parsed = Parse(args, status);
  if (!parsed) return status;
  const RewriteArgs& options = *parsed;

  if (!options.out_dir.empty()) {
    if (Status made = MakeDirectories(options.out_dir); !made.ok()) {
      ReportError(kCommand, made);
      return 1;
    }
  }
  Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(options.db);
  if (!session.ok()) {
    ReportError(kCommand, session.status().WithContext("cannot open the word database"));
    return 1;
  }
  if (options.seed) {
    const std::uint32_t seed = *options.seed;
    SetTickSource([seed] { return seed; });
  }

  // The inputs in their order; of several with one name, the first writes it.
  std::vector<Job> jobs;
  std::set<std::string> names;
  for (const std::string& file : options.files) {
    Job job{file, "", {}};
    if (!options.out_dir.empty()) {
      const std::string name =
          file == "-" ? "stdin.html" : std::filesystem::path(file).filename().string();
      job.target = (std::filesystem::path(options.out_dir) / name).string();
      if (!names.insert(name).second) {
        job.skipped = {ErrorCode::kInvalid,
                       file + ": another input already wrote " + name + "; skipped"};
      }
    }
    jobs.push_back(std::move(job));
  }
  const std::size_t total = jobs.size();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(total, options.jobs > 0 ? options.jobs : cores);
  Batch batch(options, std::move(jobs));
  {
    // Each further worker has a connection of its own; the first uses the one opened above.
    std::vector<std::jthread> threads;
    for (std::size_t w = 1; w < workers; ++w) {
      threads.emplace_back([&batch, &options] {
        Result<std::unique_ptr<RewriteSession>> own = RewriteSession::Open(options.db);
        if (own.ok()) {
          batch.Work(**own);
        } else {
          batch.FailAll(own.status().WithContext("cannot open the word database"));
        }
      });
    }
    batch.Work(**session);
  }
  if (batch.failed() > 0 && !options.out_dir.empty()) {
    std::cerr << "qinghe-cli rewrite: " << batch.failed() << " of " << total << " files failed\n";
  }
  return batch.failed() > 0 ? 1 : 0;
}

}  // namespace qinghe::cli
