// qinghe-cli links: the window's link replacement pass on files, and the replacement list
// as tab-separated text for spreadsheets.
#include <iostream>
#include <optional>

#include "cli/article_files.h"
#include "cli/commands.h"
#include "fileio/file_io.h"
#include "linkreplace/link_pass.h"
#include "linkreplace/replacement_list.h"
#include "linkreplace/replacement_tsv.h"
#include "store/database.h"
#include "store/record_cursor.h"

namespace qinghe::cli {
namespace {

// The name used in every error message and given to the shared article options.
constexpr std::string_view kCommand = "links";

// list and import_file choose the mode; with neither set, the link pass runs on the articles.
struct LinksArgs {
  bool list = false;
  std::string import_file;
  ArticleArgs articles{kCommand};
};

// Each argument is first offered to the shared article options, and only those left over are
// checked for --list and --import. On any error status is set and nullopt is returned.
std::optional<LinksArgs> Parse(const Args& args, int& status) {
  LinksArgs parsed;
  ArticleArgs& articles = parsed.articles;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const ArticleArgs::Taken taken = articles.Take(args, i, status);
    if (taken == ArticleArgs::Taken::kError) return std::nullopt;
    if (taken == ArticleArgs::Taken::kYes) continue;
    const std::string& arg = args[i];
    if (arg == "--list") {
      parsed.list = true;
    } else if (arg == "--import") {
      const std::optional<std::string> file = articles.Value(args, i, status);
      if (!file) return std::nullopt;
      parsed.import_file = *file;
    } else {
      status = UsageError(kCommand, "unknown option '" + arg + "'");
      return std::nullopt;
    }
  }
  const bool keeps_list = parsed.list || !parsed.import_file.empty();
  // The two list modes exclude each other; the error names both.
  if (parsed.list && !parsed.import_file.empty()) {
    status = UsageError(kCommand, "--list and --import cannot be combined");
    return std::nullopt;
  }
  // Either list mode works on the database alone, so article files or an output folder are usage
  // errors. The message names the mode that was given.
  if (keeps_list && (!articles.files.files.empty() || !articles.files.out_dir.empty())) {
    status = UsageError(kCommand, std::string(parsed.list ? "--list" : "--import") +
                                      " takes no articles and no -o DIR");
    return std::nullopt;
  }
  // The shared options are finished only after the mode checks have passed.
  if (!articles.Finish(status)) return std::nullopt;
  return parsed;
}

// Reads the whole replacement list, writes it as TSV to standard output, and returns 1 if the read
// or the write fails.
int PrintList(RecordCursor& cursor) {
  const Result<std::vector<Replacement>> records = ReadReplacements(cursor);
  if (!records.ok()) {
    ReportError(kCommand, records.status());
    return 1;
  }
  if (Status written = WriteStandardOutput(FormatReplacementsTsv(*records)); !written.ok()) {
    ReportError(kCommand, written);
    return 1;
  }
  return 0;
}

// The file is read and parsed in full before anything is added, so a malformed line adds no rows.
// The name "-" is reported as "standard input".
int Import(DatabaseConnection& connection, RecordCursor& cursor, const std::string& file) {
  const Result<std::string> text = ReadWholeFile(file);
  if (!text.ok()) {
    ReportError(kCommand, text.status());
    return 1;
  }
  const Result<std::vector<Replacement>> records =
      ParseReplacementsTsv(*text, file == "-" ? "standard input" : file);
  if (!records.ok()) {
    ReportError(kCommand, records.status());
    return 1;
  }
  if (Status added = AppendReplacements(connection, cursor, *records); !added.ok()) {
    // The store's error is reported with "nothing imported" prepended.
    ReportError(kCommand, added.WithContext("nothing imported"));
    return 1;
  }
  const Status written =
      WriteStandardOutput("added " + std::to_string(records->size()) +
                          (records->size() == 1 ? " row" : " rows") + " to the replacement list\n");
  if (!written.ok()) {
    ReportError(kCommand, written);
    return 1;
  }
  return 0;
}

}  // namespace

// Opens the database named by --db, then lists, imports, or runs the pass on the articles.
int RunLinks(const Args& args) {
  int status = 0;
  const std::optional<LinksArgs> parsed = Parse(args, status);
  if (!parsed) return status;

  DatabaseConnection connection;
  if (Status connected = connection.ConnectDatabase(parsed->articles.db, kDatabasePassword);
      !connected.ok()) {
    ReportError(kCommand, connected.WithContext("cannot open the database"));
    return 1;
  }
  RecordCursor cursor;
  cursor.AttachCursor(connection);
  if (parsed->list) return PrintList(cursor);
  if (!parsed->import_file.empty()) return Import(connection, cursor, parsed->import_file);
  // One connection and cursor: the files are changed one after another.
  ArticleFiles articles = parsed->articles.files;
  // All articles share one cursor, so they are processed one at a time.
  articles.jobs = 1;
  return ProcessArticles(kCommand, articles, [&]() -> Result<ArticleChange> {
    return ArticleChange([&](GbkText article, ExchangeReport*, std::string& note) {
      int replaced = 0;
      Result<GbkText> result = ApplyLinkReplacements(cursor, article, &replaced);
      // How many places, as a progress line does: -q leaves it out.
      if (!articles.quiet) {
        // For example, 1 gives "1 place replaced" and 3 gives "3 places replaced".
        note = std::to_string(replaced) + (replaced == 1 ? " place replaced" : " places replaced");
      }
      return result;
    });
  });
}

}  // namespace qinghe::cli
