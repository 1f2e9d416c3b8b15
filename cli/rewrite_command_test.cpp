// qinghe-cli rewrite, run as a real process on a real word database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/script_convert.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/run_cli.h"
#include "testsupport/temp_dir_test.h"
#include "testsupport/utf16_bytes.h"

namespace qinghe {
namespace {

namespace fs = std::filesystem;

class RewriteCommandTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::ofstream(dir_ + "/pairs.txt") << "美丽\t漂亮\n开心,快乐\n";
    const CliRun built = RunCli({"db", "build", "--synonyms", dir_ + "/pairs.txt", "--out", Db()});
    ASSERT_EQ(built.status, 0) << built.err;
  }
  std::string Db() const { return dir_ + "/words.mdb"; }
  sqlite3* db_ = nullptr;
  std::string Article(const std::string& name, const std::string& utf8) const {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << Gbk(utf8);
    return path;
  }
  CliRun Rewrite(std::vector<std::string> args, const std::string& input = "") const {
    args.insert(args.begin(), {"rewrite", "--db", Db()});
    return RunCli(args, input);
  }
};

TEST_F(RewriteCommandTest, OneFileOrStandardInputGoesToStandardOutput) {
  const std::string path = Article("a.html", "美丽的花<br>让人开心\r\n");
  CliRun r = Rewrite({path});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Gbk("漂亮的花<BR>让人快乐<BR>"));
  EXPECT_TRUE(r.err.empty()) << r.err;

  r = Rewrite({"--input-encoding", "gbk"}, Gbk("很漂亮") + std::string("\0ignored", 8));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, Gbk("很美丽"));
}

TEST_F(RewriteCommandTest, FlagsChooseTheStages) {
  const std::string path = Article("a.html", "第一段美丽。<br>第二段。");
  EXPECT_EQ(Rewrite({"--reverse", path}).out, Gbk("第二段。<BR>第一段漂亮。<BR>"));
  EXPECT_EQ(Rewrite({"--to-traditional", path}).out,
            ConvertScript(Gbk("第一段漂亮。<BR>第二段。"), 4));
  // A traditional article is exchanged in simplified script and comes back traditional.
  const std::string traditional = Article("t.html", "美麗的花");
  EXPECT_EQ(Rewrite({"--traditional", traditional}).out, ConvertScript(Gbk("漂亮的花"), 4));

  const CliRun first = Rewrite({"--shuffle", "--seed", "7", path});
  const CliRun again = Rewrite({"--shuffle", "--seed", "7", path});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, again.out);
  const std::string one = Gbk("第一段漂亮。\r\n"), two = Gbk("<BR>第二段。\r\n");
  EXPECT_TRUE(first.out == one + two || first.out == two + one) << first.out;
}

TEST_F(RewriteCommandTest, BatchWritesEachResultAndGoesOnPastFailures) {
  const std::string out = dir_ + "/out";
  fs::create_directory(out);
  fs::create_directory(dir_ + "/other");
  const std::string a = Article("a.html", "美丽");
  const std::string b = Article("b.html", "开心");
  const std::string same_name = dir_ + "/other/a.html";
  std::ofstream(same_name) << "x";
  const CliRun r = Rewrite({"-o", out, a, dir_ + "/missing.html", b, same_name});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.empty());
  // A progress line for each file, counted in the order the files complete.
  for (const std::string& file : {a, b, same_name, dir_ + "/missing.html"}) {
    EXPECT_NE(r.err.find("] " + file + "\n"), std::string::npos) << r.err;
  }
  EXPECT_NE(r.err.find("[4/4] "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.html"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(out + "/a.html"), Gbk("漂亮"));
  EXPECT_EQ(Slurp(out + "/b.html"), Gbk("快乐"));
  EXPECT_FALSE(fs::exists(out + "/missing.html"));
}

// A folder of articles: its .html, .htm and .txt files (any letter case, hidden ones left
// out), its subfolders only with -r, each result under its path below the folder.
TEST_F(RewriteCommandTest, AFolderStandsForItsArticles) {
  const std::string in = dir_ + "/in";
  fs::create_directories(in + "/sub/deeper");
  fs::create_directories(in + "/.hidden");
  for (const char* name : {"a.html", "b.HTM", "c.txt", "notes.md", ".draft.html", "sub/d.html",
                           "sub/deeper/e.htm", ".hidden/f.html"}) {
    std::ofstream(in + "/" + name) << Gbk("美丽");
  }

  struct Case {
    std::vector<std::string> flags;
    std::vector<std::string> written;  // below the output folder
  };
  const Case cases[] = {
      {{}, {"a.html", "b.HTM", "c.txt"}},
      {{"-r"}, {"a.html", "b.HTM", "c.txt", "sub/d.html", "sub/deeper/e.htm"}},
  };
  for (const Case& c : cases) {
    const std::string out = dir_ + "/out" + std::to_string(c.flags.size());
    std::vector<std::string> args = c.flags;
    args.insert(args.end(), {"-o", out, in});
    const CliRun r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
      if (!entry.is_regular_file()) continue;
      written.push_back(entry.path().lexically_relative(out).string());
      EXPECT_EQ(Slurp(entry.path().string()), Gbk("漂亮")) << entry.path();
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, c.written);
    EXPECT_NE(r.err.find("[" + std::to_string(c.written.size()) + "/" +
                         std::to_string(c.written.size()) + "] "),
              std::string::npos)
        << r.err;
  }
}

TEST_F(RewriteCommandTest, FolderMistakesAreTold) {
  const std::string in = dir_ + "/in", empty = dir_ + "/empty";
  fs::create_directories(in + "/sub");
  fs::create_directories(empty);
  std::ofstream(in + "/a.html") << Gbk("美丽");

  // A folder gives files that need an output folder.
  CliRun r = Rewrite({in});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("a folder needs -o DIR"), std::string::npos) << r.err;
  // A folder without articles is an error, not a quiet success.
  r = Rewrite({"-o", dir_ + "/out", empty});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qinghe-cli rewrite: " + empty +
                       ": holds no .html, .htm or .txt file (-r searches its subfolders too)\n");
  EXPECT_FALSE(fs::exists(dir_ + "/out"));
  // An output folder inside the folder is not read again as input on the next run.
  for (int run = 0; run < 2; ++run) {
    r = Rewrite({"-r", "-q", "-o", in + "/sub/out", in});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(fs::exists(in + "/sub/out/a.html"));
  EXPECT_FALSE(fs::exists(in + "/sub/out/sub"));
}

// -q leaves out the progress lines only: errors and --stats are still written.
TEST_F(RewriteCommandTest, QuietLeavesOutTheProgressLines) {
  const std::string a = Article("a.html", "美丽");
  const std::string b = Article("b.html", "开心");
  const std::string out = dir_ + "/out";
  CliRun r = Rewrite({"-q", "-o", out, a, b});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  r = Rewrite({"--quiet", "--stats", "-j", "1", "-o", out, "--force", a, dir_ + "/missing.html"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find("[1/2]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(a + ": 替换 1 处"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("missing.html"), std::string::npos) << r.err;
}

// Each file is read in the encoding it is in and its result written in that encoding, unless
// --output-encoding says otherwise; characters outside code page 936 come back exact.
TEST_F(RewriteCommandTest, EncodingsAreDetectedAndKept) {
  const struct {
    const char* name;
    std::string bytes;
    std::string result;
  } cases[] = {
      {"utf8.html", "美丽😀 𠮷™", "漂亮😀 𠮷™"},
      {"bom.html", "\xEF\xBB\xBF美丽😀", "\xEF\xBB\xBF漂亮😀"},
      {"utf16.txt", Utf16Bytes(U"美丽😀\r\n开心", false), Utf16Bytes(U"漂亮😀<BR>快乐", false)},
      {"gbk.html", Gbk("美丽"), Gbk("漂亮")},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    const CliRun r = Rewrite({path});
    EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.result) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
  // Asked for another encoding.
  const std::string utf8 = dir_ + "/u.html";
  std::ofstream(utf8, std::ios::binary) << "美丽😀";
  EXPECT_EQ(Rewrite({"--output-encoding", "utf-16", utf8}).out, Utf16Bytes(U"漂亮😀", false));
  const std::string gbk = Article("g.html", "美丽");
  EXPECT_EQ(Rewrite({"--output-encoding", "utf-8", gbk}).out, "漂亮");
  // Code page 936 cannot write the emoji: the file fails, or with --replace-invalid it is
  // written as a reference and counted.
  CliRun r = Rewrite({"--output-encoding", "gbk", utf8});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "qinghe-cli rewrite: " + utf8 +
                       ": U+1F600 (😀) cannot be written in code page 936 (GBK) (use "
                       "--output-encoding utf-8, or --replace-invalid to write it as &#N;)\n");
  r = Rewrite({"--output-encoding", "gbk", "--replace-invalid", utf8});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, Gbk("漂亮&#128512;"));
  EXPECT_EQ(r.err, utf8 + ": 1 character that GBK cannot write written as &#N;\n");
}

// Bad bytes fail the file with their offset, or are replaced by U+FFFD and counted; a file
// with zero bytes and no byte order mark is no text.
TEST_F(RewriteCommandTest, BadBytesAreNamedOrReplacedAndCounted) {
  const std::string many = "美丽的花让人开心美丽的花让人开心";  // 48 bytes of UTF-8
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {"overlong.html", many + "\xC0\xAF", {}, "byte offset 48: invalid UTF-8 (overlong form)"},
      {"surrogate.html", many + "\xED\xA0\x80", {}, "byte offset 48: invalid UTF-8 (surrogate)"},
      {"beyond.html",
       many + "\xF4\x90\x80\x80",
       {},
       "byte offset 48: invalid UTF-8 (past U+10FFFF)"},
      {"named.html",
       "a\xFF",
       {"--input-encoding", "utf-8"},
       "byte offset 1: invalid UTF-8 (not the start of a character)"},
      {"gbk.html",
       Gbk("美丽") + "\xFF",
       {"--output-encoding", "utf-8"},
       "byte offset 4: not code page 936"},
  };
  for (const auto& c : cases) {
    const std::string path = dir_ + "/" + c.name;
    std::ofstream(path, std::ios::binary) << c.bytes;
    std::vector<std::string> args = c.options;
    args.push_back(path);
    CliRun r = Rewrite(args);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, "qinghe-cli rewrite: " + path + ": " + c.error +
                         " (--replace-invalid replaces such bytes with U+FFFD)\n");
    args.insert(args.begin(), "--replace-invalid");
    r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << c.name << r.err;
    EXPECT_NE(r.out.find("\uFFFD"), std::string::npos) << c.name;
    EXPECT_NE(r.err.find(path + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" of the input replaced by U+FFFD\n"), std::string::npos) << r.err;
  }
  // Code page 936 in and out passes every byte.
  const std::string gbk = dir_ + "/gbk.html";
  EXPECT_EQ(Rewrite({gbk}).out, Gbk("漂亮") + "\xFF");

  const std::string binary = dir_ + "/binary.html";
  std::ofstream(binary, std::ios::binary) << std::string("GIF89a\0\0", 8);
  const CliRun r = Rewrite({binary});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qinghe-cli rewrite: " + binary +
                       ": byte offset 6: a zero byte: not a text file (UTF-16 needs a byte order "
                       "mark)\n");
}

// Characters outside code page 936 (and private-use ones) come back exact from every stage
// in every combination of options and both modes: in text, in <style>, in <script>.
TEST_F(RewriteCommandTest, CharactersOutsideCodePage936SurviveEveryOption) {
  const std::vector<std::string> kept = {
      "<style>p::after{content:\"😀™\"}</style>",
      "<script>var s = \"𠮷\uE000\";</script>",
      "花😀开",
      "\U0010FFFD",
  };
  const std::string path = dir_ + "/a.html";
  std::ofstream(path, std::ios::binary) << "<p>美丽的" + kept[2] + "。开心。</p>\r\n" + kept[0] +
                                               "\r\n<p>第二段美丽" + kept[3] + "。</p>\r\n" +
                                               kept[1] + "\r\n<p>第三段。</p>";
  const std::vector<std::string> flags = {"--traditional", "--reverse", "--to-traditional",
                                          "--shuffle", "--careful"};
  for (unsigned mask = 0; mask < (1u << flags.size()); ++mask) {
    std::vector<std::string> args = {"--seed", "5"};
    for (std::size_t f = 0; f < flags.size(); ++f) {
      if (mask & (1u << f)) args.push_back(flags[f]);
    }
    args.push_back(path);
    const CliRun r = Rewrite(args);
    ASSERT_EQ(r.status, 0) << mask << r.err;
    for (const std::string& piece : kept) {
      // The traditional conversion may change the Han characters around the emoji.
      const std::string expected = piece == kept[2] && (mask & 5) ? "😀" : piece;
      EXPECT_NE(r.out.find(expected), std::string::npos) << mask << ": " << expected << "\n"
                                                         << r.out;
    }
    EXPECT_EQ(r.out.find("\uFFFD"), std::string::npos) << mask;
    EXPECT_EQ(r.out.find("&#"), std::string::npos) << mask;
  }
}

TEST_F(RewriteCommandTest, LinuxLineBreaksAreParagraphs) {
  const std::string lf = Article("lf.html", "第一段。\n第二段。\n");
  EXPECT_EQ(Rewrite({"--reverse", lf}).out, Gbk("第二段。<BR>第一段。<BR>"));
  // A file with any CR is taken byte for byte: its lone LF is no break.
  const std::string mixed = Article("mixed.html", "第一段。\r\n第二\n段。");
  EXPECT_EQ(Rewrite({"--reverse", mixed}).out, Gbk("第二\n段。<BR>第一段。<BR>"));
}

TEST_F(RewriteCommandTest, TheOutputFolderIsCreated) {
  const std::string out = dir_ + "/new/deeper";
  const CliRun r = Rewrite({"-o", out, Article("a.html", "美丽")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(out + "/a.html"), Gbk("漂亮"));
}

TEST_F(RewriteCommandTest, AWordTableThatCannotBeReadFailsEveryFile) {
  ASSERT_EQ(sqlite3_open_v2(Db().c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db_, "DROP TABLE ck", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db_);
  const std::string a = Article("a.html", "美丽"), b = Article("b.html", "开心");
  const CliRun r = Rewrite({"-o", dir_ + "/out", a, b});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("qinghe-cli rewrite: " + a + ": " + Db() + ": table ck: no such table: ck"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("2 of 2 files failed"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir_ + "/out/a.html"));
}

TEST_F(RewriteCommandTest, AWordTableLockedInTheMiddleOfABatchFailsTheFilesAfter) {
  const std::string a = Article("a.html", "美丽"), b = Article("b.html", "开心"),
                    c = Article("c.html", "美丽");
  const std::string out = dir_ + "/out";
  // One file at a time; the second input, standard input, is read only once it is fed.
  CliProcess run({"rewrite", "--db", Db(), "-j", "1", "-o", out, a, "-", b, c});
  ASSERT_TRUE(run.WaitForLine("[1/4] "));
  // Another program changes the word table and keeps the file locked.
  ASSERT_EQ(sqlite3_open(Db().c_str(), &db_), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db_, "INSERT INTO ck (no, a, b) VALUES (3, x'41', x'42'); BEGIN EXCLUSIVE",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  run.Feed(Gbk("开心"));
  const CliRun r = run.Finish();
  sqlite3_close(db_);
  EXPECT_EQ(r.status, 1) << r.err;
  for (const std::string& file : {std::string("-"), b, c}) {
    EXPECT_NE(r.err.find("qinghe-cli rewrite: " + file + ": " + Db() +
                         ": table ck: the database is in use by another program"),
              std::string::npos)
        << r.err;
  }
  EXPECT_NE(r.err.find("3 of 4 files failed"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(out + "/a.html"), Gbk("漂亮"));
  for (const char* name : {"stdin.html", "b.html", "c.html"})
    EXPECT_FALSE(fs::exists(out + "/" + name));
}

// An address-space limit cannot be combined with AddressSanitizer, which reserves terabytes
// of address space for itself: the sanitizer build leaves this test out.
#ifndef QINGHE_SANITIZE
TEST_F(RewriteCommandTest, AFileThatDoesNotFitInMemoryFailsAloneAndTheBatchGoesOn) {
  const std::string a = Article("a.html", "美丽"), c = Article("c.html", "开心");
  // 32 MiB under a limit of 48 MiB: reading it and decoding it cannot both fit.
  const std::string huge = dir_ + "/huge.html";
  {
    std::ofstream file(huge, std::ios::binary);
    const std::string block = Gbk(std::string(1024, 'x') + "美丽");
    for (std::size_t size = 0; size < (32u << 20); size += block.size()) file << block;
  }
  const CliSetup limited{CliStdout::kCaptured, 48u << 20};
  // Both batch commands: the file is named, the others are written.
  struct Case {
    std::vector<std::string> command;  // one file at a time, so the others never compete
    std::string a_result, c_result;
  };
  const std::vector<Case> cases = {
      {{"rewrite", "-j", "1"}, Gbk("漂亮"), Gbk("快乐")},
      {{"links"}, Gbk("美丽"), Gbk("开心")},  // an empty replacement list changes nothing
  };
  for (const Case& k : cases) {
    const std::string out = dir_ + "/out_" + k.command[0];
    std::vector<std::string> args = k.command;
    args.insert(args.end(), {"--db", Db(), "-o", out, a, huge, c});
    const CliRun r = RunCli(args, "", limited);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("qinghe-cli " + k.command[0] + ": " + huge + ": out of memory\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("1 of 3 files failed"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(out + "/a.html"), k.a_result) << k.command[0];
    EXPECT_EQ(Slurp(out + "/c.html"), k.c_result) << k.command[0];
    EXPECT_FALSE(fs::exists(out + "/huge.html"));
  }
  // Outside a batch: a message and status 1, not an abort.
  const CliRun convert = RunCli({"convert", "--mode", "4", huge}, "", limited);
  EXPECT_EQ(convert.status, 1);
  EXPECT_EQ(convert.err, "qinghe-cli: out of memory\n");
  EXPECT_EQ(convert.out, "");
}
#endif

TEST_F(RewriteCommandTest, AnInputInTheOutputFolderIsReplacedOnlyWithForce) {
  const std::string out = dir_ + "/out";
  fs::create_directory(out);
  std::ofstream(out + "/in.html", std::ios::binary) << Gbk("美丽");
  fs::create_directory_symlink(out, dir_ + "/alias");  // the same folder by another name
  const std::string other = Article("other.html", "美丽");
  // rewrite exchanges the word; links, with an empty list, keeps the text as it is.
  struct Case {
    std::string command, input, result;
  };
  const std::vector<Case> cases = {
      {"rewrite", out + "/in.html", Gbk("漂亮")},
      {"rewrite", dir_ + "/alias/in.html", Gbk("漂亮")},
      {"links", out + "/in.html", Gbk("美丽")},
  };
  for (const Case& c : cases) {
    std::ofstream(out + "/in.html", std::ios::binary) << Gbk("美丽");
    const CliRun refused = RunCli({c.command, "--db", Db(), "-o", out, c.input, other});
    EXPECT_EQ(refused.status, 1) << c.command << " " << c.input;
    EXPECT_NE(refused.err.find("qinghe-cli " + c.command + ": " + c.input +
                               ": is in the output folder, where its result would replace it "
                               "(use --force to replace it)"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(Slurp(out + "/in.html"), Gbk("美丽")) << c.command << " " << c.input;
    EXPECT_TRUE(fs::exists(out + "/other.html"));  // the rest of the batch is done

    const CliRun forced = RunCli({c.command, "--db", Db(), "--force", "-o", out, c.input});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(Slurp(out + "/in.html"), c.result) << c.command << " " << c.input;
  }
}

TEST_F(RewriteCommandTest, ControlBytesOfFileNamesAreEscapedInEveryLine) {
  const std::string named = Article("red\x1B[31m.html", "美丽");
  const std::string missing = dir_ + "/gone\r\x07.html";
  const CliRun r = Rewrite({"-o", dir_ + "/out", named, missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("] " + dir_ + "/red\\x1B[31m.html\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("qinghe-cli rewrite: " + dir_ + "/gone\\x0D\\x07.html: No such file"),
            std::string::npos)
      << r.err;
  for (const char control : {'\x1B', '\r', '\x07'}) {
    EXPECT_EQ(r.err.find(control), std::string::npos) << static_cast<int>(control);
  }
}

TEST_F(RewriteCommandTest, ParallelJobsGiveTheSameFiles) {
  std::vector<std::string> inputs;
  for (int i = 0; i < 12; ++i) {
    std::string text;
    for (int s = 0; s <= i; ++s) text += "第" + std::to_string(s) + "句很美丽。";
    inputs.push_back(Article("a" + std::to_string(i) + ".html", text + "<br>让人开心。"));
  }
  const auto run = [&](const std::vector<std::string>& flags, const std::string& out) {
    std::vector<std::string> args = flags;
    args.insert(args.end(), {"-o", out});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const CliRun r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // One whole progress line per file, counting up in order of completion.
    for (std::size_t n = 1; n <= inputs.size(); ++n) {
      EXPECT_NE(r.err.find("[" + std::to_string(n) + "/12] "), std::string::npos) << r.err;
    }
    std::vector<std::string> files;
    for (int i = 0; i < 12; ++i) files.push_back(Slurp(out + "/a" + std::to_string(i) + ".html"));
    return files;
  };
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--reverse"},
        std::vector<std::string>{"--shuffle", "--seed", "42"}}) {
    const std::vector<std::string> one = run(
        [&] {
          auto f = flags;
          f.insert(f.end(), {"-j", "1"});
          return f;
        }(),
        dir_ + "/one" + flags[0]);
    const std::vector<std::string> four = run(
        [&] {
          auto f = flags;
          f.insert(f.end(), {"-j", "4"});
          return f;
        }(),
        dir_ + "/four" + flags[0]);
    EXPECT_EQ(one, four) << flags[0];
    EXPECT_NE(one[11].find(Gbk("漂亮")), std::string::npos);
  }
}

TEST(RewriteDefaultDatabaseTest, TheSampleArticleIsVisiblyRewritten) {
  const std::string bin = fs::path(QINGHE_CLI).parent_path().string();
  const std::string sample = Slurp(bin + "/sample_article.html");
  ASSERT_FALSE(sample.empty());
  const CliRun r = RunCli({"rewrite", bin + "/sample_article.html"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out, sample);
  // Paragraph markup survives; only words changed, and each line break of the file (LF
  // only) became a break of the article.
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count(r.out, "<p>"), count(sample, "<p>"));
  EXPECT_EQ(count(r.out, "<BR>"), count(sample, "\n"));
}

TEST_F(RewriteCommandTest, CarefulModeAndProtectedWords) {
  std::ofstream(dir_ + "/protect.txt", std::ios::binary) << "\xEF\xBB\xBF美丽\r\n\n";
  const std::string protect = dir_ + "/protect.txt";
  const std::string path = Article("a.html", "<p title=\"美丽\">美丽的花，开心</p>");
  struct Case {
    std::vector<std::string> flags;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "<p title=\"漂亮\">漂亮的花，快乐</p>"},
      // Only article text, never attribute values.
      {{"--careful"}, "<p title=\"美丽\">漂亮的花，快乐</p>"},
      {{"--protect", protect}, "<p title=\"美丽\">美丽的花，快乐</p>"},
      {{"--careful", "--protect", protect}, "<p title=\"美丽\">美丽的花，快乐</p>"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.flags;
    args.push_back(path);
    const CliRun r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, Gbk(c.expected)) << testing::PrintToString(c.flags);
  }

  CliRun r = Rewrite({"--protect", dir_ + "/missing.txt", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("missing.txt: No such file or directory"), std::string::npos) << r.err;
  std::ofstream(dir_ + "/bad.txt", std::ios::binary) << "美丽\n\xFF\n";
  r = Rewrite({"--protect", dir_ + "/bad.txt", path});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("bad.txt: line 2:"), std::string::npos) << r.err;
  EXPECT_EQ(Rewrite({"--protect"}).status, 2);
}

// A protected word with a character that code page 936 cannot write protects that word of
// a UTF-8 article, in both modes; the other 美丽 is exchanged.
TEST_F(RewriteCommandTest, ProtectedWordsWithCharactersOutsideCodePage936) {
  for (const std::string c : {"😀", "𠮷", "™", "\u00A0", "\uE000"}) {
    const std::string protect = dir_ + "/protect.txt";
    std::ofstream(protect, std::ios::binary) << "美丽" + c + "\n";
    const std::string path = dir_ + "/a.html";
    std::ofstream(path, std::ios::binary) << "<p>美丽" + c + "的花，美丽</p>";
    for (const bool careful : {false, true}) {
      std::vector<std::string> args = {"--protect", protect, path};
      if (careful) args.insert(args.begin(), "--careful");
      const CliRun r = Rewrite(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "<p>美丽" + c + "的花，漂亮</p>") << c << " careful " << careful;
    }
  }
}

TEST_F(RewriteCommandTest, StatsGoToStandardErrorForEachFile) {
  // 美丽 and 开心 are 4 of the 10 characters of article text. a's text 美丽的花，让人开心。
  // becomes 漂亮的花，让人高兴。: of the 6 shingles of five characters of each (starting at
  // characters 0..5) only 的花，让人 (at 2) holds no changed character, so 1 of 6 + 6 − 1 = 11
  // shingles are shared: 9.09…% → 9%. b is unchanged: 100%.
  const std::string a = Article("a.html", "<p title=\"美丽\">美丽的花，让人开心。</p>");
  const std::string b = Article("b.html", "没有可换的词");
  for (const bool careful : {false, true}) {
    std::vector<std::string> args{"--stats", a};
    if (careful) args.insert(args.begin(), "--careful");
    CliRun r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, a + ": 替换 2 处 · 改动 40.0% · 相似度 9%\n");
    // The result is the same as without the figures.
    args.erase(std::find(args.begin(), args.end(), "--stats"));
    EXPECT_EQ(r.out, Rewrite(args).out);

    const std::string out = dir_ + "/out";
    args = {"--stats", "-j", "1", "-o", out, a, b};
    if (careful) args.insert(args.begin(), "--careful");
    r = Rewrite(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "[1/2] " + a + "\n" + a + ": 替换 2 处 · 改动 40.0% · 相似度 9%\n[2/2] " + b +
                         "\n" + b + ": 替换 0 处 · 改动 0.0% · 相似度 100%\n");
  }
}

}  // namespace
}  // namespace qinghe
