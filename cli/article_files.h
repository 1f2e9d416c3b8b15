// The file handling that the commands working on articles share: which inputs, where the
// results go, the encodings, the progress lines and the exit status.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "cli/commands.h"
#include "session/batch_rewrite.h"

namespace qinghe::cli {

// A batch (batch_rewrite.h) as a command line gives it.
struct ArticleFiles : BatchOptions {
  bool quiet = false;  // no progress lines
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

// Runs the batch of `files` (RunArticleBatch) and tells of it on standard error: a failure
// to start it as an error line; with out_dir, and unless `quiet`, a line "[n/total] FILE" as
// each file completes; an error line naming each file that failed; the change's note and
// replaced characters as "FILE: note", and with BatchOptions::reports the figures as "FILE: 替换 N
// 处 · …" (FiguresText). Lines are written whole. Returns 0 when every file succeeded, else 1.
int ProcessArticles(std::string_view command, const ArticleFiles& files,
                    const WorkerFactory& make_worker);

}  // namespace qinghe::cli
