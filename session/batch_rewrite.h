// Many article files changed at once: the files of folders, a pool of workers, and each
// file read, decoded, changed, encoded and written whole in its own encoding. The
// command-line tool and the window's 批量改写 both run their batches here.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/gbk_text.h"
#include "base/status.h"
#include "engine/rewrite_options.h"
#include "session/article_codec.h"
#include "session/rewrite_session.h"

namespace qinghe {

// Which files a batch changes, where the results go and how they are read and written.
struct BatchOptions {
  std::vector<std::string> files;  // files ("-" for standard input) and folders
  std::string out_dir;             // empty: the one result goes to standard output
  EncodingOptions encodings;
  unsigned jobs = 1;            // files changed at once; 0: one per core
  bool replace_inputs = false;  // an input in out_dir may be replaced by its own result
  bool recursive = false;       // folders: their subfolders too
  bool reports = false;         // the change fills an ExchangeReport for each file
};

// How one worker changes an article; fills `report` when it is given (BatchOptions::reports),
// and may set `note` to a line about the article (BatchFileDone::note).
using ArticleChange =
    std::function<Result<GbkText>(GbkText article, ExchangeReport* report, std::string& note)>;

// Makes the change of one worker: every worker has its own, so that workers share nothing.
// Called once for each worker, on the worker's thread but for the first, which is made
// before anything else happens.
using WorkerFactory = std::function<Result<ArticleChange>()>;

// One file of a batch that has completed, successfully or not.
struct BatchFileDone {
  std::size_t completed = 0;  // files completed so far, this one included
  std::size_t total = 0;      // files of the batch
  std::string file;           // the input
  Status status;              // ok, or why the file failed (naming the file)
  // With BatchOptions::reports, the figures of a file that succeeded; else null.
  const ExchangeReport* report = nullptr;
  std::string replaced;  // ReplacementNote of a file that succeeded, or empty
  std::string note;      // the change's note of a file that succeeded, or empty
};

// Told of each completed file, one at a time, in the order the files complete.
using BatchProgress = std::function<void(const BatchFileDone&)>;

struct BatchSummary {
  std::size_t total = 0;      // files of the batch
  std::size_t completed = 0;  // files that succeeded or failed
  std::size_t failed = 0;
  bool cancelled = false;  // the batch ended before every file was taken
};

// Makes the first worker (its failure is the result), finds the files that the folders hold
// (ExpandArticleInputs; a folder without articles is the result), creates `out_dir` when
// given, then changes the files, `jobs` at a time: each file is read, its article decoded,
// changed and written to standard output or to out_dir under the file's name, or for a file
// found in a subfolder under its path below the folder it was found in (standard input as
// "stdin.html"; of several inputs with one name the first is written, the others fail; an
// input that is itself the file it would be written to fails unless `replace_inputs`), each
// in the encodings of `encodings` (DecodeArticle, EncodeArticle) and through a temporary file
// renamed into place (WriteFileAtomically). `progress` is told of every file as it completes.
// Once `cancel` is set, no worker takes another file: the files in hand are completed
// whole, the others are left untouched.
Result<BatchSummary> RunArticleBatch(const BatchOptions& options, const WorkerFactory& make_worker,
                                     const BatchProgress& progress,
                                     const std::atomic<bool>* cancel = nullptr);

// The article of a file as the rewrite reads it, as the window's editor gives it: in the
// careful mode as it stands (an HTML file's line breaks are the white space they are, a plain
// text's stand as they are); in the others with the line breaks of a file written on Linux (LF
// only, no CR anywhere) as CR LF.
GbkText AsRead(const RewriteOptions& options, GbkText text);

// The workers of a rewrite batch: each opens its own session on the database file `db`,
// protects `protected_words` besides the stored ones, and rewrites each article (AsRead)
// through an OptionsHost over `options`. With a seed in `options` the random sequence
// restarts before each file, so that with the tick source the caller set from the seed
// each file's shuffle depends only on the seed and the file. The sessions live as long as
// this object.
class RewriteWorkers {
 public:
  RewriteWorkers(std::string db, RewriteOptions options, std::vector<GbkText> protected_words = {});
  ~RewriteWorkers();
  RewriteWorkers(const RewriteWorkers&) = delete;
  RewriteWorkers& operator=(const RewriteWorkers&) = delete;

  // Makes one worker; safe to call from several threads. The error names the database.
  Result<ArticleChange> MakeWorker();
  WorkerFactory Factory() {
    return [this] { return MakeWorker(); };
  }

 private:
  const std::string db_;
  const RewriteOptions options_;
  const std::vector<GbkText> protected_words_;
  std::mutex sessions_lock_;
  std::vector<std::unique_ptr<RewriteSession>> sessions_;
};

}  // namespace qinghe
