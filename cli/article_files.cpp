#include "article_files.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "article_inputs.h"
#include "database.h"
#include "file_io.h"

namespace qinghe::cli {
namespace {

// One input: where its result goes (empty: standard output), or why it is skipped.
struct Job {
  std::string file;
  std::string target;
  Status skipped;
};

// What the workers of a run share: the inputs, the next one to take, and the lines they
// write (whole, under a lock, in the order the files complete).
class Batch {
 public:
  Batch(std::string_view command, const ArticleFiles& options, std::vector<Job> jobs)
      : command_(command), options_(options), jobs_(std::move(jobs)) {}

  // Takes inputs until none is left, changing each with `change`.
  void Work(const ArticleChange& change) {
    for (std::size_t n = next_++; n < jobs_.size(); n = next_++) {
      const Job& job = jobs_[n];
      Status done = job.skipped;
      std::string note, replaced;
      if (done.ok()) {
        try {
          done = ProcessOne(job, change, note, replaced);
        } catch (const std::bad_alloc&) {
          done = Status(ErrorCode::kOutOfMemory, job.file + ": out of memory");
        }
      }
      Finish(job, done, {note, replaced});
    }
  }
  // Takes inputs like Work, failing each with `status` (a worker that could not start).
  void FailAll(const Status& status) {
    for (std::size_t n = next_++; n < jobs_.size(); n = next_++) Finish(jobs_[n], status, {});
  }
  int failed() const { return failed_; }

 private:
  // Changes one file; `note` is the change's line, `replaced` the line about replaced
  // characters.
  Status ProcessOne(const Job& job, const ArticleChange& change, std::string& note,
                    std::string& replaced) {
    Result<std::string> bytes = ReadWholeFile(job.file);
    if (!bytes.ok()) return bytes.status();
    Result<Article> article = DecodeArticle(std::move(bytes).value(), options_.encodings);
    if (!article.ok()) return article.status().WithContext(job.file);
    Result<GbkText> result = change(std::move(article->text), note);
    if (!result.ok()) return result.status().WithContext(job.file);
    Result<std::string> out =
        EncodeArticle(std::move(result).value(), *article, options_.encodings);
    if (!out.ok()) return out.status().WithContext(job.file);
    replaced = ReplacementNote(*article);
    if (job.target.empty()) return WriteStandardOutput(*out);
    // A file found in a subfolder goes to the same subfolder of the output folder.
    const std::string parent = std::filesystem::path(job.target).parent_path().string();
    if (parent != options_.out_dir) {
      if (Status made = MakeDirectories(parent); !made.ok()) return made;
    }
    return WriteFileAtomically(job.target, *out, /*overwrite=*/true);
  }

  void Finish(const Job& job, const Status& done, const std::vector<std::string>& notes) {
    const std::lock_guard lock(lines_);
    ++completed_;
    if (!options_.out_dir.empty() && !options_.quiet) {
      std::cerr << "[" << completed_ << "/" << jobs_.size() << "] " << EscapeControls(job.file)
                << "\n";
    }
    if (!done.ok()) {
      ReportError(command_, done);
      ++failed_;
    } else {
      for (const std::string& note : notes) {
        if (!note.empty()) std::cerr << EscapeControls(job.file) << ": " << note << "\n";
      }
    }
  }

  const std::string_view command_;
  const ArticleFiles& options_;
  const std::vector<Job> jobs_;
  std::atomic<std::size_t> next_{0};
  std::mutex lines_;
  std::size_t completed_ = 0;
  int failed_ = 0;
};

// The inputs in their order, with their targets in out_dir.
std::vector<Job> PlanJobs(const ArticleFiles& options, const std::vector<ArticleInput>& inputs) {
  std::vector<Job> jobs;
  std::set<std::string> names;
  for (const auto& [file, name] : inputs) {
    Job job{file, "", {}};
    if (!options.out_dir.empty()) {
      job.target = (std::filesystem::path(options.out_dir) / name).string();
      std::error_code ec;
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

ArticleArgs::Taken ArticleArgs::Take(const Args& args, std::size_t& i, int& status) {
  const std::string& arg = args[i];
  if (options_done_ || arg == "-" || arg.rfind("-", 0) != 0) {
    files.files.push_back(arg);
  } else if (arg == "--") {
    options_done_ = true;
  } else if (arg == "--force") {
    files.replace_inputs = true;
  } else if (arg == "-r" || arg == "--recursive") {
    files.recursive = true;
  } else if (arg == "-q" || arg == "--quiet") {
    files.quiet = true;
  } else if (arg == "--replace-invalid") {
    files.encodings.replace_invalid = true;
  } else if (arg == "--db" || arg == "-o" || arg == "--input-encoding" ||
             arg == "--output-encoding") {
    const std::optional<std::string> v = Value(args, i, status);
    if (!v) return Taken::kError;
    if (arg == "--db") db = *v;
    if (arg == "-o") files.out_dir = *v;
    if ((arg == "--input-encoding" && !ParseEncoding(*v, true, files.encodings.input)) ||
        (arg == "--output-encoding" && !ParseEncoding(*v, false, files.encodings.output))) {
      status = UsageError(command_, arg + " takes " + (arg == "--input-encoding" ? "auto, " : "") +
                                        "gbk, utf-8, utf-16 or utf-16be");
      return Taken::kError;
    }
  } else {
    return Taken::kNo;
  }
  return Taken::kYes;
}

std::optional<std::string> ArticleArgs::Value(const Args& args, std::size_t& i, int& status) const {
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    status = UsageError(command_, args[i] + " needs a value");
    return std::nullopt;
  }
  return args[++i];
}

bool ArticleArgs::Finish(int& status) {
  if (files.files.empty()) files.files.push_back("-");
  if (files.files.size() > 1 && files.out_dir.empty()) {
    status = UsageError(command_, "several files need -o DIR");
    return false;
  }
  if (files.out_dir.empty() && std::any_of(files.files.begin(), files.files.end(), IsFolder)) {
    status = UsageError(command_, "a folder needs -o DIR");
    return false;
  }
  if (db.empty()) db = ProgramDirectory() + "/" + kDatabaseFileName;
  return true;
}

int ProcessArticles(std::string_view command, const ArticleFiles& options,
                    const WorkerFactory& make_worker) {
  const Result<ArticleChange> first = make_worker();
  if (!first.ok()) {
    ReportError(command, first.status());
    return 1;
  }
  const Result<std::vector<ArticleInput>> inputs =
      ExpandArticleInputs(options.files, options.recursive, options.out_dir);
  if (!inputs.ok()) {
    ReportError(command, inputs.status());
    return 1;
  }
  const bool batch = !options.out_dir.empty();
  if (batch) {
    if (Status made = MakeDirectories(options.out_dir); !made.ok()) {
      ReportError(command, made);
      return 1;
    }
  }
  const std::size_t total = inputs->size();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>(total, options.jobs > 0 ? options.jobs : cores);
  Batch run(command, options, PlanJobs(options, *inputs));
  {
    std::vector<std::jthread> threads;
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
    run.Work(*first);
  }
  if (run.failed() > 0 && batch) {
    std::cerr << "qinghe-cli " << command << ": " << run.failed() << " of " << total
              << " files failed\n";
  }
  return run.failed() > 0 ? 1 : 0;
}

}  // namespace qinghe::cli
