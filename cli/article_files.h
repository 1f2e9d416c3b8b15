// The file handling that the commands working on articles share: which inputs, where the
// results go, the encodings, the progress lines and the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "gbk_text.h"
#include "status.h"

namespace qinghe::cli {

struct ArticleFiles {
  std::vector<std::string> files;  // "-" for standard input; folders (ExpandArticleInputs)
  std::string out_dir;             // empty: the one result goes to standard output
  EncodingOptions encodings;
  unsigned jobs = 1;            // files changed at once; 0: one per core
  bool replace_inputs = false;  // an input in out_dir may be replaced by its own result
  bool recursive = false;       // folders: their subfolders too
  bool quiet = false;           // no progress lines
};

// The command line of a command on articles, argument by argument: the files ("-" and
// anything that is no option, and everything after "--") and the options that every such
// command takes (--db PATH, -o DIR, --force, -r, -q, --input-encoding ENC,
// --output-encoding ENC, --replace-invalid).
// The command reads its own options and hands every other argument to Take.
class ArticleArgs {
 public:
  enum class Taken { kYes, kNo, kError };

  explicit ArticleArgs(std::string_view command) : command_(command) {}

  // Takes args[i] (with its value, moving `i` on) when it is a file or a common option;
  // kError after a usage error, with `status` set.
  Taken Take(const Args& args, std::size_t& i, int& status);
  // The value of the option args[i], moving `i` on; nothing after a usage error.
  std::optional<std::string> Value(const Args& args, std::size_t& i, int& status) const;
  // After the last argument: standard input when no file is given, the database beside the
  // program unless --db names one; several files, or a folder, need -o DIR (false, a usage
  // error).
  bool Finish(int& status);

  std::string db;
  ArticleFiles files;

 private:
  std::string_view command_;
  bool options_done_ = false;
};

// How one worker changes an article. It may set `note` to a line about the article, which
// is written on standard error as "FILE: note" once the file has succeeded.
using ArticleChange = std::function<Result<GbkText>(GbkText article, std::string& note)>;

// Makes the change of one worker: every worker has its own (its own database connection),
// so that workers share nothing. Called once for each worker, on the worker's thread but
// for the first, which is made before anything else happens.
using WorkerFactory = std::function<Result<ArticleChange>()>;

// Makes the first worker (its failure is reported and gives 1), finds the files that the
// folders hold (ExpandArticleInputs; a folder without articles is reported and gives 1),
// creates `out_dir` when given, then changes the files, `jobs` at a time: each file is
// read, its article decoded, changed and written to standard output or to out_dir under the
// file's name, or for a file found in a subfolder under its path below the folder it was
// found in (standard input as "stdin.html"; of several inputs with one name the first is
// written, the others skipped; an input that is itself the file it would be written to is
// refused unless `replace_inputs`), each in the encodings of `encodings` (DecodeArticle,
// EncodeArticle); replaced characters are counted on standard error as "FILE: note". With
// out_dir, and unless `quiet`, a line "[n/total] FILE" on standard error tells of each file
// as it completes. Every failure is an error line naming the file; lines are written whole.
// Returns 0 when every file succeeded, else 1.
int ProcessArticles(std::string_view command, const ArticleFiles& files,
                    const WorkerFactory& make_worker);

}  // namespace qinghe::cli
