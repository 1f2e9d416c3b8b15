/*
 * Holds the help texts of the tool and of each command, and the helpers that every command uses to
 * read its command line and write messages. CommandUsage picks a help text by command name, and
 * AsksForHelp decides whether to show one. UsageError and ReportError write to standard error
 * through EscapeControls, so no byte of a message can split a line or start a terminal control
 * sequence. ParseEncoding turns an encoding name into a TextEncoding, with an empty optional
 * standing for automatic detection.
 */
#include <cstdio>
#include <iostream>

#include "cli/commands.h"

namespace qinghe::cli {

// Each command listed here has its own text below, which CommandUsage returns; "help" has none.
const char* const kToolUsage =
    "Usage: qinghe-cli COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  rewrite    rewrite articles: exchange synonyms, reorder, convert script\n"
    "  convert    convert the script of an article (simplified <-> traditional)\n"
    "  links      put the replacement list's words and links into articles; keep the list\n"
    "  db build   build a word database from a UTF-8 list of synonym pairs\n"
    "  help [COMMAND]\n"
    "             show this help, or the help of a command\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help (after a command: the command's help)\n"
    "  --version      show the version\n";

namespace {

// The encoding options of every command on articles, as their usage texts spell them.
#define QINGHE_ENCODING_OPTIONS_USAGE                                                          \
  "  --input-encoding ENC      auto (default): the byte order mark's UTF-8 or UTF-16, else\n"  \
  "                            UTF-8 when the file is valid UTF-8 and not plain ASCII, else\n" \
  "                            gbk; a file with zero bytes and no mark is refused. Or gbk,\n"  \
  "                            utf-8, utf-16 (little-endian unless its mark says) or\n"        \
  "                            utf-16be\n"                                                     \
  "  --output-encoding ENC     gbk, utf-8, utf-16 or utf-16be (default: the input's, with\n"   \
  "                            its byte order mark)\n"                                         \
  "  --replace-invalid         replace bytes that are not valid in the input by U+FFFD, and\n" \
  "                            characters that gbk cannot write by &#N;, counting them on\n"   \
  "                            standard error (default: the file fails, naming the byte)\n"

// The common options listed here (--db, -o, --force, -r, -q and the encodings) are the ones
// ArticleArgs::Take reads, and the rest are left to the rewrite command.
// QINGHE_ENCODING_OPTIONS_USAGE is pasted in by string-literal concatenation and follows the same
// column layout. A change to the names ParseEncoding accepts therefore belongs in that macro,
// which serves all three commands on articles.
constexpr const char* kRewriteUsage =
    "Usage: qinghe-cli rewrite [OPTIONS] [FILE|FOLDER...]\n"
    "\n"
    "Rewrites articles: exchanges synonyms from the word database, and optionally reverses\n"
    "the paragraphs, converts the script and shuffles the sentences. One input (standard\n"
    "input when no FILE or '-' is given) goes to standard output; several need -o DIR.\n"
    "A FOLDER stands for its .html, .htm and .txt files (and needs -o DIR).\n"
    "A file whose line breaks are all LF (no CR anywhere) is read as if they were CR LF.\n"
    "\n"
    "Options:\n"
    "  --db PATH                 word database (default: rizevor.mdb beside the program)\n"
    "  --traditional             the article is in traditional script\n"
    "  --reverse                 reverse the order of the paragraphs\n"
    "  --to-traditional          give the result in traditional script\n"
    "  --shuffle                 shuffle the sentences\n"
    "  --careful                 careful mode (精准模式): exchange whole words of the\n"
    "                            article text only, in one pass, never inside markup\n"
    "  --protect FILE            protected words, one a line (UTF-8), that no exchange\n"
    "                            changes; added to those stored in the word database\n"
    "  --stats                   write \"FILE: 替换 N 处 · 改动 X.X% · 相似度 Y%\" on\n"
    "                            standard error for each file: the words exchanged, the\n"
    "                            share of the article's text characters they changed, and\n"
    "                            the resemblance of the result's text to the original's\n"
    "                            (shared five-character shingles)\n"
    "  --seed N                  seed of the shuffle (0 to 4294967295), for repeatable runs:\n"
    "                            each file's shuffle then depends only on N and the file\n"
    "  -o DIR                    write each result to DIR under its file's name (DIR is\n"
    "                            created when missing)\n"
    "  --force                   let a result replace its own input when that is in DIR\n"
    "  -r, --recursive           search the subfolders of each FOLDER too; their results\n"
    "                            go to the same subfolders of DIR\n"
    "  -q, --quiet               no progress lines (errors and --stats are still written)\n"
    "  -j, --jobs N              rewrite N files at once (default: one per core); each\n"
    "                            result is the same whatever N\n" QINGHE_ENCODING_OPTIONS_USAGE
    "  -h, --help                show this help\n";

// Of the common options this lists only the encodings, and only a single FILE.
constexpr const char* kConvertUsage =
    "Usage: qinghe-cli convert --mode 3|4 [OPTIONS] [FILE]\n"
    "\n"
    "Converts the script of the text of FILE (standard input when none, or '-'): mode 3\n"
    "traditional to simplified, mode 4 simplified to traditional. In code page 936 the\n"
    "output keeps the length of that text.\n"
    "\n"
    "Options:\n" QINGHE_ENCODING_OPTIONS_USAGE "  -h, --help                show this help\n";

// There are three forms: the article form takes the common options, while --list and --import work
// on the list alone and take only --db.
constexpr const char* kLinksUsage =
    "Usage: qinghe-cli links [OPTIONS] [FILE|FOLDER...]\n"
    "       qinghe-cli links [--db PATH] --list\n"
    "       qinghe-cli links [--db PATH] --import FILE\n"
    "\n"
    "Applies the replacement list (table th of the database) to articles, as the window's\n"
    "replace button does: each ticked row turns every occurrence of its text a (ASCII\n"
    "letters in any case) into its text b, or into <a href=\"c\" target=\"_blank\">b</a>\n"
    "when it has a link c. The rows apply in the list's order, each to the text as the\n"
    "rows before it left it. One input (standard input when no FILE or '-' is given) goes\n"
    "to standard output; several need -o DIR. A FOLDER stands for its .html, .htm and\n"
    ".txt files (and needs -o DIR).\n"
    "\n"
    "Options:\n"
    "  --db PATH                 database (default: rizevor.mdb beside the program)\n"
    "  -o DIR                    write each result to DIR under its file's name (DIR is\n"
    "                            created when missing)\n"
    "  --force                   let a result replace its own input when that is in DIR\n"
    "  -r, --recursive           search the subfolders of each FOLDER too; their results\n"
    "                            go to the same subfolders of DIR\n"
    "  -q, --quiet               no progress lines (errors are still "
    "written)\n" QINGHE_ENCODING_OPTIONS_USAGE
    "  --list                    print the list as UTF-8 tab-separated text: a header line,\n"
    "                            then id, tick (1 or 0), a, b and c of each row\n"
    "  --import FILE             append the rows of such a text ('-': standard input); the\n"
    "                            ids are ignored, the database gives new ones; all rows are\n"
    "                            added or, on any error, none\n"
    "  -h, --help                show this help\n";

// This is the help for "db" alone; each subcommand has its own text, looked up as "db build".
constexpr const char* kDbUsage =
    "Usage: qinghe-cli db SUBCOMMAND [OPTIONS]\n"
    "\n"
    "Subcommands:\n"
    "  build      build a word database from a UTF-8 list of synonym pairs\n"
    "\n"
    "See qinghe-cli db build --help.\n";

constexpr const char* kDbBuildUsage =
    "Usage: qinghe-cli db build --synonyms LIST --out PATH [--force | --keep-replacements]\n"
    "\n"
    "Builds a word database from a UTF-8 list of synonym pairs: one pair a line, the two\n"
    "words split at a tab, or else at the first comma; blank lines and lines starting with\n"
    "'#' are skipped. The file appears whole or not at all.\n"
    "\n"
    "Options:\n"
    "  --synonyms LIST           the list of pairs\n"
    "  --out PATH                the database file to write\n"
    "  --force                   replace an existing PATH\n"
    "  --keep-replacements       replace an existing PATH, keeping its replacement list\n"
    "                            and its protected words\n"
    "  -h, --help                show this help\n";

}  // namespace

// Keys are the command as typed, with a subcommand after one space. "db build" gives
// kDbBuildUsage, while "build" or "help" gives nullptr, so a caller checks for nullptr before
// printing.
const char* CommandUsage(std::string_view command) {
  if (command == "rewrite") return kRewriteUsage;
  if (command == "convert") return kConvertUsage;
  if (command == "links") return kLinksUsage;
  if (command == "db") return kDbUsage;
  if (command == "db build") return kDbBuildUsage;
  return nullptr;
}

// Scanning stops at "--", after which every argument is a file, as in ArticleArgs::Take: {"a.txt",
// "--", "-h"} gives false. It does not know which options take a value, so {"-o", "-h"} gives
// true.
bool AsksForHelp(const Args& args) {
  for (const std::string& arg : args) {
    if (arg == "--") return false;
    if (arg == "-h" || arg == "--help") return true;
  }
  return false;
}

// Each byte below 0x20, and DEL (0x7F), becomes the four characters \xNN in upper-case hex, so
// "a\nb" becomes "a\x0Ab". Bytes from 0x80 up pass unchanged, so GBK and UTF-8 names keep their
// characters.
std::string EscapeControls(std::string_view text) {
  std::string out;
  // This is a lower bound, since each escaped byte adds three more characters.
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      // Four characters plus the NUL that snprintf writes.
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The message is escaped but the command name is not. Returning 2, the exit status of a usage
// error, lets callers write "status = UsageError(...)" as Take and Finish do.
int UsageError(std::string_view command, const std::string& message) {
  std::cerr << "qinghe-cli " << command << ": " << EscapeControls(message) << " (see qinghe-cli "
            << command << " --help)\n";
  return 2;
}

// No help hint and no status: the caller picks the exit code, as ProcessArticles does with 1.
void ReportError(std::string_view command, const Status& status) {
  std::cerr << "qinghe-cli " << command << ": " << EscapeControls(status.message()) << "\n";
}

// Names are matched exactly, so "UTF-8" or "GBK" are refused. "utf-16" means little-endian, the
// same as "utf-16le".
bool ParseEncoding(std::string_view name, bool allow_auto, std::optional<TextEncoding>& encoding) {
  if (name == "gbk" || name == "cp936") {
    encoding = TextEncoding::kGbk;
  } else if (name == "utf-8" || name == "utf8") {
    encoding = TextEncoding::kUtf8;
  } else if (name == "utf-16" || name == "utf-16le") {
    encoding = TextEncoding::kUtf16Le;
  } else if (name == "utf-16be") {
    encoding = TextEncoding::kUtf16Be;
  } else if (name == "auto" && allow_auto) {
    // An empty optional means automatic detection; "auto" falls through to false where allow_auto
    // is false, as for --output-encoding.
    encoding.reset();
  } else {
    // On a name it does not know, `encoding` keeps its earlier value.
    return false;
  }
  return true;
}

}  // namespace qinghe::cli
