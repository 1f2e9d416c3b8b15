// Runs the real qinghe-cli binary and checks its output, status and error lines.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "qinghe_version.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/run_cli.h"
#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

// Takes everything before the first newline, or the whole text when there is none, so "a\nb" gives
// "a" and an empty standard error gives "", which the cases use to mean no error line.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every command's help, usage errors (status 2) and failures of input or output
// (status 1), each with the first line it writes to standard error.
class CliStatusTest : public TempDirTest {};

// Prepares every file the cases need before any case runs: a good database, one missing table ck,
// one missing table th, a GBK article, a short import file and a list line without a separator.
TEST_F(CliStatusTest, EachCommandAnswersWithItsStatusAndReason) {
  const std::string list = dir_ + "/list.txt", db = dir_ + "/words.mdb";
  std::ofstream(list) << "美丽\t漂亮\n";
  // ASSERT rather than EXPECT: without this database most cases below would fail for an unrelated
  // reason.
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", db}).status, 0);
  const std::string broken = dir_ + "/broken.mdb";
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", broken}).status, 0);
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(broken.c_str(), &handle), SQLITE_OK);
  // The file still opens as a database and fails only when table ck is first read, which is how
  // the rewrite case reaches its "table ck: no such table" line after the open succeeded.
  ASSERT_EQ(sqlite3_exec(handle, "DROP TABLE ck", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
  const std::string article = dir_ + "/a.html", missing = dir_ + "/missing.html";
  // Binary mode keeps the GBK bytes exactly as Gbk returns them.
  std::ofstream(article, std::ios::binary) << Gbk("美丽");
  const std::string no_list = dir_ + "/no_list.mdb";
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", no_list}).status, 0);
  ASSERT_EQ(sqlite3_open(no_list.c_str(), &handle), SQLITE_OK);
  // Dropping th leaves a database that rewrite could open but that fails for links with "table th:
  // no such table".
  ASSERT_EQ(sqlite3_exec(handle, "DROP TABLE th", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(handle);
  const std::string bad_tsv = dir_ + "/bad.tsv";
  std::ofstream(bad_tsv) << "1\t1\ta\tb\n";
  const std::string bad_list = dir_ + "/bad.txt";
  std::ofstream(bad_list) << "one word\n";

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_error_line;  // "" for none
    std::string out_contains;      // for help: a line of the usage
  };
  // The "exists" case relies on the database built above already being at db, and the "Not a
  // directory" case passes the article file as -o DIR.
  const std::vector<Case> cases = {
      // Help: on standard output, status 0.
      {{"help"}, 0, "", "Usage: qinghe-cli COMMAND [OPTIONS]"},
      {{"--help"}, 0, "", "Usage: qinghe-cli COMMAND [OPTIONS]"},
      {{"help", "rewrite"}, 0, "", "Usage: qinghe-cli rewrite [OPTIONS] [FILE|FOLDER...]"},
      {{"rewrite", "--help"}, 0, "", "Usage: qinghe-cli rewrite [OPTIONS] [FILE|FOLDER...]"},
      {{"convert", "-h"}, 0, "", "Usage: qinghe-cli convert --mode 3|4 [OPTIONS] [FILE]"},
      {{"db", "--help"}, 0, "", "Usage: qinghe-cli db SUBCOMMAND [OPTIONS]"},
      {{"db", "build", "-h"}, 0, "", "Usage: qinghe-cli db build --synonyms LIST"},
      {{"help", "db", "build"}, 0, "", "Usage: qinghe-cli db build --synonyms LIST"},
      {{"links", "--help"}, 0, "", "Usage: qinghe-cli links [OPTIONS] [FILE|FOLDER...]"},
      {{"help", "links"}, 0, "", "qinghe-cli links [--db PATH] --import FILE"},
      {{"--version"}, 0, "", std::string("qinghe-cli ") + kVersion},
      // Usage errors: status 2.
      {{}, 2, "Usage: qinghe-cli COMMAND [OPTIONS]", ""},
      {{"db"}, 2, "Usage: qinghe-cli db SUBCOMMAND [OPTIONS]", ""},
      {{"frobnicate"}, 2, "qinghe-cli: unknown command 'frobnicate' (see qinghe-cli --help)", ""},
      {{"db", "drop"},
       2,
       "qinghe-cli db: unknown subcommand 'drop' (see qinghe-cli db --help)",
       ""},
      {{"help", "nothing"}, 2, "qinghe-cli help: no command 'nothing' (see qinghe-cli --help)", ""},
      {{"convert", "--mode", "5"},
       2,
       "qinghe-cli convert: --mode must be 3 (traditional to simplified) or 4 (simplified to "
       "traditional) (see qinghe-cli convert --help)",
       ""},
      {{"convert", "--mode", "3", "--bogus"},
       2,
       "qinghe-cli convert: unexpected argument '--bogus' (see qinghe-cli convert --help)",
       ""},
      {{"convert", "--mode", "3", "--input-encoding", "latin1"},
       2,
       "qinghe-cli convert: unknown encoding 'latin1' (see qinghe-cli convert --help)",
       ""},
      {{"rewrite", "--db", db, article, article},
       2,
       "qinghe-cli rewrite: several files need -o DIR (see qinghe-cli rewrite --help)",
       ""},
      {{"rewrite", "--seed", "x", article},
       2,
       "qinghe-cli rewrite: --seed takes a whole number from 0 to 4294967295 (see qinghe-cli "
       "rewrite --help)",
       ""},
      {{"rewrite", "--frobnicate"},
       2,
       "qinghe-cli rewrite: unknown option '--frobnicate' (see qinghe-cli rewrite --help)",
       ""},
      {{"rewrite", "--output-encoding", "auto"},
       2,
       "qinghe-cli rewrite: --output-encoding takes gbk, utf-8, utf-16 or utf-16be (see "
       "qinghe-cli rewrite --help)",
       ""},
      {{"links", "--db", db, article, article},
       2,
       "qinghe-cli links: several files need -o DIR (see qinghe-cli links --help)",
       ""},
      {{"links", "--list", "--import", bad_tsv},
       2,
       "qinghe-cli links: --list and --import cannot be combined (see qinghe-cli links --help)",
       ""},
      {{"links", "--list", article},
       2,
       "qinghe-cli links: --list takes no articles and no -o DIR (see qinghe-cli links --help)",
       ""},
      {{"links", "--import"},
       2,
       "qinghe-cli links: --import needs a value (see qinghe-cli links --help)",
       ""},
      {{"links", "--careless"},
       2,
       "qinghe-cli links: unknown option '--careless' (see qinghe-cli links --help)",
       ""},
      {{"db", "build", "--out", db},
       2,
       "qinghe-cli db build: needs --synonyms LIST and --out PATH (see qinghe-cli db build "
       "--help)",
       ""},
      // Failures of input or output: status 1, the file and the reason named.
      {{"convert", "--mode", "3", missing},
       1,
       "qinghe-cli convert: " + missing + ": No such file or directory",
       ""},
      {{"convert", "--mode", "3", dir_}, 1, "qinghe-cli convert: " + dir_ + ": is a directory", ""},
      {{"rewrite", "--db", dir_ + "/no.mdb", article},
       1,
       "qinghe-cli rewrite: cannot open the word database: " + dir_ +
           "/no.mdb: No such file or directory",
       ""},
      {{"rewrite", "--db", article, article},
       1,
       "qinghe-cli rewrite: cannot open the word database: " + article + ": not a database",
       ""},
      {{"rewrite", "--db", broken, article},
       1,
       "qinghe-cli rewrite: " + article + ": " + broken + ": table ck: no such table: ck",
       ""},
      {{"rewrite", "--db", db, missing},
       1,
       "qinghe-cli rewrite: " + missing + ": No such file or directory",
       ""},
      {{"rewrite", "--db", db, "-o", article, article},
       1,
       "qinghe-cli rewrite: " + article + ": Not a directory",
       ""},
      {{"links", "--db", dir_ + "/no.mdb", "--list"},
       1,
       "qinghe-cli links: cannot open the database: " + dir_ + "/no.mdb: No such file or directory",
       ""},
      {{"links", "--db", no_list, "--list"},
       1,
       "qinghe-cli links: " + no_list + ": table th: no such table: th",
       ""},
      {{"links", "--db", no_list, article},
       1,
       "qinghe-cli links: " + article + ": " + no_list + ": table th: no such table: th",
       ""},
      {{"links", "--db", db, "--import", bad_tsv},
       1,
       "qinghe-cli links: " + bad_tsv + ":1: expected 5 fields (id, tick, a, b, c), found 4",
       ""},
      {{"links", "--db", db, "--import", missing},
       1,
       "qinghe-cli links: " + missing + ": No such file or directory",
       ""},
      {{"db", "build", "--synonyms", list, "--out", db},
       1,
       "qinghe-cli db build: " + db + ": exists (use --force or --keep-replacements to replace it)",
       ""},
      {{"db", "build", "--synonyms", missing, "--out", dir_ + "/new.mdb"},
       1,
       "qinghe-cli db build: " + missing + ": No such file or directory",
       ""},
      {{"db", "build", "--synonyms", bad_list, "--out", dir_ + "/new.mdb"},
       1,
       "qinghe-cli db build: " + bad_list + ":1: expected two words separated by a tab or a comma",
       ""},
  };
  // Each case runs the real binary afresh, so earlier cases can only affect later ones through the
  // files they write.
  for (const Case& c : cases) {
    std::string shown;
    // Rebuilds the command line so that a failing expectation names the case it came from.
    for (const std::string& arg : c.args) shown += " " + arg;
    const CliRun r = RunCli(c.args);
    // Standard error is appended to the failure message to show the reason the program gave.
    EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
    EXPECT_EQ(FirstLine(r.err), c.first_error_line) << shown;
    // A help case must print its usage line on standard output; every other case must leave
    // standard output empty, so that no error text goes there.
    if (!c.out_contains.empty()) {
      EXPECT_NE(r.out.find(c.out_contains), std::string::npos) << shown << "\n" << r.out;
    } else {
      EXPECT_EQ(r.out, "") << shown;
    }
  }
}

// Opens `path` and holds it locked against every other connection while it lives.
class ExclusiveLock {
 public:
  // BEGIN EXCLUSIVE takes SQLite's exclusive lock on the file, so another connection that tries to
  // use it is told the database is locked until this one closes.
  explicit ExclusiveLock(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  // Closing the connection rolls back the open transaction and so drops the lock.
  ~ExclusiveLock() { sqlite3_close(db_); }
  // Not copyable, so that two objects never close the same handle.
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

// Each of six causes is checked under three command forms, and each must give status 1, an empty
// standard output and a first error line naming the database and the cause.
TEST_F(CliStatusTest, ADatabaseThatCannotBeOpenedIsNamedWithItsCause) {
  const std::string list = dir_ + "/list.txt";
  std::ofstream(list) << "美丽\t漂亮\n";
  const std::string article = dir_ + "/a.html";
  std::ofstream(article, std::ios::binary) << Gbk("美丽");
  // Builds a fresh database under `name` and, when `sql` is given, runs that statement on it to
  // make it unusable in one particular way; returns its path.
  const auto build = [&](const std::string& name, const char* sql) {
    const std::string path = dir_ + "/" + name;
    EXPECT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", path}).status, 0);
    if (sql != nullptr) {
      sqlite3* handle = nullptr;
      EXPECT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(handle);
    }
    return path;
  };
  const std::string missing = dir_ + "/missing.mdb";
  const std::string locked = build("locked.mdb", nullptr);
  // The stored hash no longer matches, so the program must refuse the file as having the wrong
  // password.
  const std::string wrong = build("wrong.mdb", "UPDATE qinghe_password SET sha256 = 'x'");
  // Without its password table the file is a valid SQLite database but not one of this program.
  const std::string foreign = build("foreign.mdb", "DROP TABLE qinghe_password");
  const std::string not_db = dir_ + "/plain.mdb";
  // 4096 bytes of 'x' carry no SQLite header, so opening must fail with "not a database".
  std::ofstream(not_db) << std::string(4096, 'x');

  struct Case {
    std::string db, cause;
  };
  const std::vector<Case> cases = {
      {missing, "No such file or directory"},
      {locked, "the database is in use by another program (database is locked)"},
      {wrong, "wrong password"},
      {foreign, "not a database of this program"},
      {not_db, "not a database"},
      {dir_, "not a regular file"},
  };
  // Taken after all builds are done and held for the whole loop, so only the locked case meets a
  // database in use.
  const ExclusiveLock lock(locked);
  for (const Case& c : cases) {
    struct Command {
      std::vector<std::string> args;
      std::string first_line;
    };
    // The database must be refused the same way whether it is opened for rewriting, for links in
    // an article or for listing links.
    const std::vector<Command> commands = {
        {{"rewrite", "--db", c.db, article},
         "qinghe-cli rewrite: cannot open the word database: " + c.db + ": " + c.cause},
        {{"links", "--db", c.db, article},
         "qinghe-cli links: cannot open the database: " + c.db + ": " + c.cause},
        {{"links", "--db", c.db, "--list"},
         "qinghe-cli links: cannot open the database: " + c.db + ": " + c.cause},
    };
    for (const Command& command : commands) {
      const CliRun r = RunCli(command.args);
      EXPECT_EQ(r.status, 1) << command.first_line;
      EXPECT_EQ(FirstLine(r.err), command.first_line);
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST_F(CliStatusTest, AWriteErrorOnStandardOutputIsNamedWithItsCause) {
  const std::string list = dir_ + "/list.txt", db = dir_ + "/words.mdb";
  std::ofstream(list) << "美丽\t漂亮\n";
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", db}).status, 0);
  // Imports one link row through standard input ("-"), so that links --list has a row to write and
  // reaches standard output.
  ASSERT_EQ(
      RunCli({"links", "--db", db, "--import", "-"}, "id\ttick\ta\tb\tc\n1\t1\tx\ty\t\n").status,
      0);
  // Larger than a pipe's buffer, so that the writer meets the closed end.
  std::string text;
  // Each round adds five characters, ten bytes in GBK, so the article is 200000 bytes.
  for (int i = 0; i < 20000; ++i) text += "美丽的花。";
  const std::string article = dir_ + "/a.html";
  std::ofstream(article, std::ios::binary) << Gbk(text);

  struct Command {
    std::vector<std::string> args;
    std::string prefix;  // of the error line
  };
  const std::vector<Command> commands = {
      {{"rewrite", "--db", db, article}, "qinghe-cli rewrite: "},
      {{"convert", "--mode", "4", article}, "qinghe-cli convert: "},
      {{"links", "--db", db, article}, "qinghe-cli links: "},
      {{"links", "--db", db, "--list"}, "qinghe-cli links: "},
      // The help texts are short: into a closed pipe they fail all the same.
      {{"--help"}, "qinghe-cli: "},
      {{"rewrite", "--help"}, "qinghe-cli: "},
      {{"--version"}, "qinghe-cli: "},
  };
  for (const Command& command : commands) {
    // Standard output is /dev/full, where every write fails with ENOSPC, so each command must
    // report the write with status 1 rather than exit quietly.
    const CliRun r = RunCli(command.args, "", {CliStdout::kDevFull});
    EXPECT_EQ(r.status, 1) << command.prefix << "\n" << r.err;
    // The help and version texts use the tool's own prefix "qinghe-cli: ", not a command's.
    EXPECT_EQ(FirstLine(r.err), command.prefix + "standard output: No space left on device");
  }
  // A reader that went away (`qinghe-cli rewrite big.html | head`) ends the program as it
  // ends cat: by SIGPIPE, without a word, also when the parent left SIGPIPE ignored.
  for (const bool ignored : {false, true}) {
    // The same commands now write into a pipe whose reading end is already closed.
    for (const Command& command : commands) {
      CliSetup setup;
      setup.out = CliStdout::kClosedPipe;
      // With SIGPIPE ignored by the parent, the child inherits that setting; the test still
      // expects a death by SIGPIPE, so the program must end that way regardless.
      setup.sigpipe_ignored = ignored;
      const CliRun r = RunCli(command.args, "", setup);
      // The status is printed only to show what happened when the program exited instead of being
      // killed.
      EXPECT_EQ(r.signal, SIGPIPE) << command.prefix << " status " << r.status << "\n" << r.err;
      // Dying by the signal leaves no time for an error line, and none is expected.
      EXPECT_EQ(r.err, "") << command.prefix;
    }
  }
}

// The same through a shell pipeline with head, as a user types it: the pipeline succeeds
// and nothing but head's lines is written.
TEST_F(CliStatusTest, RewriteIntoHeadEndsQuietly) {
  const std::string list = dir_ + "/list.txt", db = dir_ + "/words.mdb";
  std::ofstream(list) << "美丽\t漂亮\n";
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", db}).status, 0);
  std::string text;
  // Each unit ends with a newline here, so head finds its two lines early and closes the pipe
  // while rewrite still writes.
  for (int i = 0; i < 20000; ++i) text += "美丽的花。\n";
  const std::string article = dir_ + "/big.html", err = dir_ + "/err";
  std::ofstream(article, std::ios::binary) << Gbk(text);
  // Every path is quoted for the shell; standard error goes to its own file so that it can be
  // checked, and head's lines are thrown away.
  const std::string command = std::string("'") + QINGHE_CLI + "' rewrite --db '" + db + "' '" +
                              article + "' 2>'" + err + "' | head -n 2 >/dev/null";
  // The shell gives the status of the last command of a pipeline, head, so 0 means the pipeline
  // succeeded even though rewrite was killed.
  EXPECT_EQ(std::system(command.c_str()), 0);
  // An empty error file shows that rewrite wrote nothing to standard error before it ended.
  EXPECT_EQ(Slurp(err), "");
}

TEST_F(CliStatusTest, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  const std::string fifo = dir_ + "/fifo", list = dir_ + "/list.txt", db = dir_ + "/words.mdb";
  // The FIFO only has to exist: the commands must see it is no regular file without opening it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(list) << "美丽\t漂亮\n";
  ASSERT_EQ(RunCli({"db", "build", "--synonyms", list, "--out", db}).status, 0);
  // Nobody ever writes to the FIFO: a program that opened it for reading would wait for ever.
  const std::vector<std::vector<std::string>> commands = {
      {"rewrite", "--db", db, fifo},
      {"rewrite", "--db", db, "-o", dir_ + "/out", fifo},
      {"convert", "--mode", "3", fifo},
      {"links", "--db", db, fifo},
      {"links", "--db", db, "--import", fifo},
      {"db", "build", "--synonyms", fifo, "--out", dir_ + "/new.mdb"},
      {"rewrite", "--db", fifo, list},
  };
  // Every input slot is tried: article, article with -o, convert input, links article, links
  // import, synonym list and the database itself.
  for (const std::vector<std::string>& args : commands) {
    const CliRun r = RunCli(args);
    // args[2] is the second option or path, enough to tell the cases apart in a failure.
    EXPECT_EQ(r.status, 1) << args[0] << " " << args[2];
    EXPECT_NE(r.err.find(fifo + ": not a regular file"), std::string::npos) << r.err;
  }
}

TEST(CliConvertTest, ConvertsStandardInputAndFiles) {
  // Named code page 936: the text ends before the first zero byte. Detected: such bytes are
  // no text.
  CliRun r = RunCli({"convert", "--mode", "4", "--input-encoding", "gbk"},
                    Gbk("国们发后") + std::string("\0tail", 5));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Gbk("國們發後"));
  // The same bytes without a named encoding: the zero byte comes after four GBK characters of two
  // bytes each, hence offset 8.
  r = RunCli({"convert", "--mode", "4"}, Gbk("国们发后") + std::string("\0tail", 5));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "qinghe-cli convert: standard input: byte offset 8: a zero byte: not a text file "
            "(UTF-16 needs a byte order mark)\n");

  const std::string path = testing::TempDir() + "/trad.txt";
  // Both traditional characters become the same simplified one, while the markup around them is
  // passed through unchanged.
  std::ofstream(path, std::ios::binary) << Gbk("幹乾<b>x</b>");
  r = RunCli({"convert", "--mode", "3", path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Gbk("干干<b>x</b>"));

  // UTF-8 named on both sides, so input and output are compared as UTF-8 text.
  r = RunCli({"convert", "--mode", "4", "--input-encoding", "utf-8", "--output-encoding", "utf-8"},
             "国们发后");
  EXPECT_EQ(r.out, "國們發後");
  // Detected and kept: UTF-16 with its mark, whole, characters outside code page 936 exact.
  const std::string utf16(
      "\xFF\xFE\xFD\x56"
      "a\0\x3D\xD8\x00\xDE\xD1\x53",
      12);  // 国a😀发
  // No encoding is named: the input is detected as UTF-16 and written back as UTF-16 with its mark
  // and the same 12 bytes.
  r = RunCli({"convert", "--mode", "4"}, utf16);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string("\xFF\xFE\x0B\x57"
                               "a\0\x3D\xD8\x00\xDE\x7C\x76",
                               12));  // 國a😀發
  // Detected UTF-8 with an emoji inside a style block: the emoji is kept as it stands and only 国
  // is converted.
  r = RunCli({"convert", "--mode", "4"}, "<style>p::after{content:'😀'}</style>国");
  EXPECT_EQ(r.out, "<style>p::after{content:'😀'}</style>國");
}

// Every two-byte pair with a lead byte from 0x81 to 0xFE and a trail byte from 0x40 to 0xFE other
// than 0x7F is fed through convert.
TEST(CliConvertTest, ConvertsTheWholeCodeSpaceKeepingItsLength) {
  std::string all;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all.push_back(static_cast<char>(lead));
      all.push_back(static_cast<char>(trail));
    }
  }
  // 126 lead bytes times 190 trail bytes gives 23940 pairs, two bytes each.
  ASSERT_EQ(all.size(), 23940u * 2);
  for (const char* mode : {"3", "4"}) {
    const CliRun r = RunCli({"convert", "--mode", mode}, all);
    EXPECT_EQ(r.status, 0);
    // Equal sizes show that each pair comes back as exactly two bytes, whether it was converted,
    // kept or unassigned.
    EXPECT_EQ(r.out.size(), all.size()) << "mode " << mode;
  }
}

}  // namespace
}  // namespace qinghe
