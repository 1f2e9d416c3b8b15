/*
 * Reads the file arguments and common options of the commands on articles into ArticleFiles, then
 * runs the batch and reports on it. A command hands ArticleArgs::Take each argument it does not
 * read itself, and calls Finish once after the last one to fill in standard input and the default
 * database. ProcessArticles then writes the progress, note and error lines as RunArticleBatch
 * calls back for each file.
 */
#include "cli/article_files.h"

#include <iostream>

#include "fileio/file_io.h"
#include "session/article_inputs.h"
#include "store/database.h"

namespace qinghe::cli {

ArticleArgs::Taken ArticleArgs::Take(const Args& args, std::size_t& i, int& status) {
  const std::string& arg = args[i];
  // An argument is a file in three cases: once "--" has been seen, when it is "-" (standard
  // input), or when it does not start with '-'. An empty argument also lands here, since it does
  // not start with '-'.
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
    // Value moves `i` onto the value, so the next argument read is the one after it. A repeated
    // option keeps its last value.
    const std::optional<std::string> v = Value(args, i, status);
    if (!v) return Taken::kError;
    if (arg == "--db") db = *v;
    if (arg == "-o") files.out_dir = *v;
    // Only the input encoding accepts "auto", and the message lists what the option takes, e.g.
    // "--output-encoding takes gbk, utf-8, utf-16 or utf-16be".
    if ((arg == "--input-encoding" && !ParseEncoding(*v, true, files.encodings.input)) ||
        (arg == "--output-encoding" && !ParseEncoding(*v, false, files.encodings.output))) {
      status = UsageError(command_, arg + " takes " + (arg == "--input-encoding" ? "auto, " : "") +
                                        "gbk, utf-8, utf-16 or utf-16be");
      return Taken::kError;
    }
  } else {
    // Options this class does not know go back to the command as kNo, for it to read or report.
    return Taken::kNo;
  }
  return Taken::kYes;
}

std::optional<std::string> ArticleArgs::Value(const Args& args, std::size_t& i, int& status) const {
  // A missing or empty value is a usage error. A value starting with '-' is taken as it stands, so
  // "-o --force" names the directory "--force".
  if (i + 1 >= args.size() || args[i + 1].empty()) {
    status = UsageError(command_, args[i] + " needs a value");
    return std::nullopt;
  }
  return args[++i];
}

bool ArticleArgs::Finish(int& status) {
  if (files.files.empty()) files.files.push_back("-");
  // The checks run in this order, so several files without -o report only that error. A single
  // file or standard input with no -o goes to standard output.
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
  const bool batch = !options.out_dir.empty();
  const Result<BatchSummary> run =
      RunArticleBatch(options, make_worker, [&](const BatchFileDone& done) {
        // The counter is written only in batch mode (-o given), since a single result goes to
        // standard output.
        if (batch && !options.quiet) {
          std::cerr << "[" << done.completed << "/" << done.total << "] "
                    << EscapeControls(done.file) << "\n";
        }
        // A failed file gets its error line and no notes.
        if (!done.status.ok()) {
          ReportError(command, done.status);
          return;
        }
        // Figures come first, then the change's note, then the replaced characters, and empty
        // notes print nothing. Names pass through EscapeControls so a control byte in a file name
        // cannot split a line.
        std::vector<std::string> notes;
        if (done.report != nullptr) notes.push_back(FiguresText(*done.report));
        notes.push_back(done.note);
        notes.push_back(done.replaced);
        for (const std::string& note : notes) {
          if (!note.empty()) std::cerr << EscapeControls(done.file) << ": " << note << "\n";
        }
      });
  if (!run.ok()) {
    ReportError(command, run.status());
    return 1;
  }
  // The tally is written only in batch mode. A failed start and any failed file both give exit
  // status 1.
  if (run->failed > 0 && batch) {
    std::cerr << "qinghe-cli " << command << ": " << run->failed << " of " << run->total
              << " files failed\n";
  }
  return run->failed > 0 ? 1 : 0;
}

}  // namespace qinghe::cli
