/*
 * Runs an article change over many files on a pool of threads. RunArticleBatch makes the first
 * worker, expands the inputs, creates the output folder and plans each job's target or reason to
 * skip. It then starts extra threads, each with its own worker. Every thread calls Batch::Work,
 * and Take hands out job indices from one atomic counter, so each file is done once. Finish
 * serializes counters and progress calls under a lock. The threads are joined before Summary is
 * read. AsRead and RewriteWorkers supply the rewrite change.
 */
#include "session/batch_rewrite.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <set>
#include <thread>

#include "fileio/file_io.h"
#include "session/article_inputs.h"

namespace qinghe {
namespace {

// One input: where its result goes (empty: standard output), or why it is skipped.
struct Job {
  std::string file;
  // Empty means standard output. Every job gets it when the batch has no output folder.
  std::string target;
  // A non-ok status here fails the job without reading the file.
  Status skipped;
};

// What the workers of a run share: the inputs, the next one to take, and the progress they
// report (one file at a time, under a lock, in the order the files complete).
class Batch {
 public:
  Batch(const BatchOptions& options, std::vector<Job> jobs, const BatchProgress& progress,
        const std::atomic<bool>* cancel)
      : options_(options), jobs_(std::move(jobs)), progress_(progress), cancel_(cancel) {}

  // Takes inputs until none is left or the batch is cancelled, changing each with `change`.
  void Work(const ArticleChange& change) {
    for (std::size_t n = Take(); n < jobs_.size(); n = Take()) {
      const Job& job = jobs_[n];
      Status done = job.skipped;
      ExchangeReport report;
      std::string replaced, note;
      if (done.ok()) {
        try {
          // The report is filled only when reports are asked for. A bad_alloc becomes this file's
          // failure instead of ending the worker.
          done = ProcessOne(job, change, options_.reports ? &report : nullptr, replaced, note);
        } catch (const std::bad_alloc&) {
          done = Status(ErrorCode::kOutOfMemory, job.file + ": out of memory");
        }
      }
      // The report and the change's note reach progress only for a file that succeeded.
      Finish(job, done, done.ok() && options_.reports ? &report : nullptr, replaced,
             done.ok() ? note : std::string());
    }
  }
  // Takes inputs like Work, failing each with `status` (a worker that could not start).
  void FailAll(const Status& status) {
    // A worker that could not be made still takes its share of jobs, so every file is completed
    // and counted.
    for (std::size_t n = Take(); n < jobs_.size(); n = Take())
      Finish(jobs_[n], status, nullptr, {}, {});
  }
  BatchSummary Summary() const {
    // Taken jobs always complete before Summary is read, so completed falls short of total only
    // when cancel stopped the taking.
    return {jobs_.size(), completed_, failed_, completed_ < jobs_.size()};
  }

 private:
  // The next input to change, or jobs_.size() when none is left or the batch is cancelled.
  std::size_t Take() {
    // Cancel is checked before each take; a job already taken runs to the end.
    if (cancel_ != nullptr && cancel_->load()) return jobs_.size();
    // next_++ is an atomic fetch-add, so no index goes to two threads. It keeps growing as each
    // worker asks again, so min clamps it: with 3 jobs, later takes return 3, 4 → 3.
    return std::min(next_++, jobs_.size());
  }

  // Changes one file; `replaced` is the line about replaced characters, `note` the change's.
  Status ProcessOne(const Job& job, const ArticleChange& change, ExchangeReport* report,
                    std::string& replaced, std::string& note) {
    Result<std::string> bytes = ReadWholeFile(job.file);
    if (!bytes.ok()) return bytes.status();
    Result<Article> article = DecodeArticle(std::move(bytes).value(), options_.encodings);
    if (!article.ok()) return article.status().WithContext(job.file);
    // The text moves into the change, while the Article keeps the encodings and counts that
    // EncodeArticle needs.
    Result<GbkText> result = change(std::move(article->text), report, note);
    if (!result.ok()) return result.status().WithContext(job.file);
    Result<std::string> out =
        EncodeArticle(std::move(result).value(), *article, options_.encodings);
    if (!out.ok()) return out.status().WithContext(job.file);
    replaced = ReplacementNote(*article);
    if (job.target.empty()) return WriteStandardOutput(*out);
    // A file found in a subfolder goes to the same subfolder of the output folder.
    const std::string parent = std::filesystem::path(job.target).parent_path().string();
    // out_dir itself was created before the run, so only a subfolder's parent is made here.
    if (parent != options_.out_dir) {
      if (Status made = MakeDirectories(parent); !made.ok()) return made;
    }
    return WriteFileAtomically(job.target, *out, /*overwrite=*/true);
  }

  void Finish(const Job& job, const Status& done, const ExchangeReport* report,
              const std::string& replaced, const std::string& note) {
    // The lock makes each call see completed rise by exactly one.
    const std::lock_guard lock(progress_lock_);
    ++completed_;
    if (!done.ok()) ++failed_;
    if (progress_) progress_({completed_, jobs_.size(), job.file, done, report, replaced, note});
  }

  // These are references, so the Batch must not outlive the options and progress that
  // RunArticleBatch was given.
  const BatchOptions& options_;
  const std::vector<Job> jobs_;
  const BatchProgress& progress_;
  const std::atomic<bool>* cancel_;
  std::atomic<std::size_t> next_{0};
  std::mutex progress_lock_;
  std::size_t completed_ = 0;
  std::size_t failed_ = 0;
};

// The inputs in their order, with their targets in out_dir.
std::vector<Job> PlanJobs(const BatchOptions& options, const std::vector<ArticleInput>& inputs) {
  std::vector<Job> jobs;
  std::set<std::string> names;
  for (const auto& [file, name] : inputs) {
    // Without an output folder the target stays empty, so each result goes to standard output.
    Job job{file, "", {}};
    if (!options.out_dir.empty()) {
      job.target = (std::filesystem::path(options.out_dir) / name).string();
      std::error_code ec;
      // Names are compared as given, and the first input with a name keeps its target.
      if (!names.insert(name).second) {
        job.skipped = {ErrorCode::kInvalid,
                       file + ": another input already wrote " + name + "; skipped"};
      } else if (!options.replace_inputs && file != "-" &&
                 std::filesystem::equivalent(file, job.target, ec)) {
        job.skipped = {ErrorCode::kInvalid,
                       file +
                           ": is in the output folder, where its result would replace it "
                           "(use --force to replace it)"};
      }
    }
    jobs.push_back(std::move(job));
  }
  return jobs;
}

}  // namespace

Result<BatchSummary> RunArticleBatch(const BatchOptions& options, const WorkerFactory& make_worker,
                                     const BatchProgress& progress,
                                     const std::atomic<bool>* cancel) {
  // The first worker is made before anything touches the disk, so a database error is reported
  // first.
  const Result<ArticleChange> first = make_worker();
  if (!first.ok()) return first.status();
  const Result<std::vector<ArticleInput>> inputs =
      ExpandArticleInputs(options.files, options.recursive, options.out_dir);
  if (!inputs.ok()) return inputs.status();
  if (!options.out_dir.empty()) {
    if (Status made = MakeDirectories(options.out_dir); !made.ok()) return made;
  }
  // hardware_concurrency may report 0, hence at least 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Never more workers than inputs: 3 inputs with jobs 0 on 8 cores gives 3, the current thread
  // and 2 started below.
  const std::size_t workers =
      std::min<std::size_t>(inputs->size(), options.jobs > 0 ? options.jobs : cores);
  Batch run(options, PlanJobs(options, *inputs), progress, cancel);
  {
    std::vector<std::jthread> threads;
    // The count starts at 1 because the current thread is worker 0, using first.
    for (std::size_t w = 1; w < workers; ++w) {
      threads.emplace_back([&run, &make_worker] {
        Result<ArticleChange> own = Status();
        try {
          own = make_worker();
        } catch (const std::bad_alloc&) {
          own = Status(ErrorCode::kOutOfMemory, "out of memory");
        }
        if (own.ok()) {
          run.Work(*own);
        } else {
          run.FailAll(own.status());
        }
      });
    }
    // The jthreads join when the block ends, so Summary below sees every completed file.
    run.Work(*first);
  }
  return run.Summary();
}

GbkText AsRead(const RewriteOptions& options, GbkText text) {
  // The careful mode reads the text unchanged.
  if (options.mode == kCarefulMode) return text;
  // A text with any CR, or with no LF, is left as it is; "a\nb" becomes "a\r\nb".
  if (text.find('\r') != GbkText::npos || text.find('\n') == GbkText::npos) return text;
  GbkText out;
  // One extra byte per 16 is reserved as room for the added CRs.
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

RewriteWorkers::RewriteWorkers(std::string db, RewriteOptions options,
                               std::vector<GbkText> protected_words)
    : db_(std::move(db)), options_(options), protected_words_(std::move(protected_words)) {}

RewriteWorkers::~RewriteWorkers() = default;

Result<ArticleChange> RewriteWorkers::MakeWorker() {
  Result<std::unique_ptr<RewriteSession>> opened = RewriteSession::Open(db_);
  if (!opened.ok()) return opened.status().WithContext("cannot open the word database");
  // The session is owned by sessions_, so this raw pointer stays valid while the RewriteWorkers
  // lives, even as the vector grows.
  RewriteSession* session = opened->get();
  session->SetSessionProtectedWords(protected_words_);
  {
    const std::lock_guard lock(sessions_lock_);
    sessions_.push_back(std::move(opened).value());
  }
  // The change captures this, so RewriteWorkers must outlive every change it made; the note is
  // left untouched.
  return ArticleChange([this, session](GbkText article, ExchangeReport* report, std::string&) {
    // Restarting before each file makes a seeded shuffle independent of which worker takes the
    // file.
    if (options_.seed) RestartRandomSequence();
    OptionsHost host(options_, AsRead(options_, std::move(article)));
    return session->Rewrite(host, report);
  });
}

}  // namespace qinghe
