// The rewrite session on real database files.
#include "session/rewrite_session.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/exchange_marks.h"
#include "engine/rewrite_options.h"
#include "engine/script_convert.h"
#include "fileio/file_io.h"
#include "session/pair_cache.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/store_test_util.h"

namespace qinghe {
namespace {

// The options of a simplified article in `mode`, with traditional output and the shuffle
// as given.
RewriteOptions Options(int mode, bool output_traditional = false, bool shuffle = false) {
  RewriteOptions options;
  options.mode = mode;
  options.output_traditional = output_traditional;
  options.shuffle_sentences = shuffle;
  return options;
}

std::vector<GbkText> GbkWords(const std::vector<std::string>& utf8) {
  std::vector<GbkText> words;
  for (const std::string& word : utf8) words.push_back(Gbk(word));
  return words;
}

// "[" and "]" for the mark bytes; "[N:" for a numbered mark.
GbkText ShowMarks(const GbkText& text) {
  GbkText shown;
  for (const char c : text) {
    if (c == kMarkOpen) {
      shown += '[';
    } else if (c == kMarkNumberEnd) {
      shown += ':';
    } else if (c == kMarkClose) {
      shown += ']';
    } else {
      shown += c;
    }
  }
  return shown;
}

class RewriteSessionTest : public StoreFileTest {
 protected:
  void WritePairs(const std::vector<std::pair<std::string, std::string>>& utf8) {
    std::vector<StoredWordPair> pairs;
    for (const auto& [a, b] : utf8) pairs.emplace_back(Unscramble(Gbk(a)), Unscramble(Gbk(b)));
    WriteDatabase(pairs, path_);
  }
  std::unique_ptr<RewriteSession> OpenSession() {
    Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(path_);
    EXPECT_TRUE(session.ok()) << session.status().message();
    return session.ok() ? std::move(session).value() : nullptr;
  }
  GbkText Rewrite(RewriteSession& session, const std::string& utf8, int mode = kNormalMode) {
    OptionsHost host(Options(mode), Gbk(utf8));
    Result<GbkText> result = session.Rewrite(host);
    EXPECT_TRUE(result.ok()) << result.status().message();
    return result.ok() ? *result : GbkText("(failed)");
  }
};

TEST_F(RewriteSessionTest, OpenNamesTheFileAndTheCause) {
  const Result<std::unique_ptr<RewriteSession>> missing = RewriteSession::Open(path_);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().code(), ErrorCode::kNotFound);
  EXPECT_EQ(missing.status().message(), path_ + ": No such file or directory");
}

TEST_F(RewriteSessionTest, RereadsThePairsOnlyWhenTheFileChanges) {
  WritePairs({{"美丽", "漂亮"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(Rewrite(*session, "美丽的花"), Gbk("漂亮的花"));
  const auto* first = *session->Pairs();
  EXPECT_EQ(*session->Pairs(), first);
  EXPECT_EQ(first->size(), 1u);

  // Another program adds a row: the next rewrite reads the table again.
  usleep(10000);  // a later modification time on file systems with coarse clocks
  Sql(path_, "INSERT INTO ck (no, a, b) VALUES (2, x'" + std::string("d7f5") + "', x'" +
                 std::string("d1e0") + "')");
  ASSERT_TRUE(session->Pairs().ok());
  EXPECT_EQ((*session->Pairs())->size(), 2u);
}

// A list of at least kCachedPairsAtLeast pairs is kept prepared in the cache directory for
// the next session, which takes it from there as long as the database is unchanged.
TEST_F(RewriteSessionTest, ABigListIsKeptPreparedForTheNextSession) {
  ASSERT_EQ(setenv("XDG_CACHE_HOME", (dir_ + "/cache").c_str(), 1), 0);
  const std::string cache = PairCachePath();
  ASSERT_EQ(cache, dir_ + "/cache/qinghe/word-pairs");
  std::vector<std::pair<std::string, std::string>> words;
  for (std::size_t i = 0; i < kCachedPairsAtLeast; ++i) {
    words.emplace_back("甲" + std::to_string(i + 1000000), "乙" + std::to_string(i + 1000000));
  }
  WritePairs(words);
  std::vector<SynonymPair> read;
  {
    std::unique_ptr<RewriteSession> session = OpenSession();
    ASSERT_TRUE(session);
    read = **session->Pairs();
  }
  ASSERT_EQ(read.size(), kCachedPairsAtLeast);
  ASSERT_TRUE(std::filesystem::exists(cache));

  // The next session takes the prepared copy: a word changed in it (same length) shows.
  std::string bytes = *ReadWholeFile(cache);
  const std::size_t at = bytes.find(Gbk("甲1000000"));
  ASSERT_NE(at, std::string::npos);
  bytes.replace(at, 2, Gbk("丙"));
  ASSERT_TRUE(WriteFileAtomically(cache, bytes, true).ok());
  {
    std::unique_ptr<RewriteSession> session = OpenSession();
    EXPECT_EQ(Rewrite(*session, "丙1000000"), Gbk("乙1000000"));
  }
  // A copy of the database elsewhere and a changed database are read anew.
  const std::string copy = dir_ + "/copy.mdb";
  std::filesystem::copy_file(path_, copy);
  {
    Result<std::unique_ptr<RewriteSession>> session = RewriteSession::Open(copy);
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(**(*session)->Pairs(), read);
  }
  ASSERT_TRUE(WriteFileAtomically(cache, bytes, true).ok());
  Sql(path_, "DELETE FROM ck WHERE no = " + std::to_string(kCachedPairsAtLeast));
  {
    std::unique_ptr<RewriteSession> session = OpenSession();
    std::vector<SynonymPair> expected = read;
    expected.pop_back();
    EXPECT_EQ(**session->Pairs(), expected);
  }
  // A session whose file has been replaced since it opened it still reads the old file; what
  // it reads is not kept as the new file's pairs.
  WritePairs(words);
  std::unique_ptr<RewriteSession> old_file = OpenSession();
  std::vector<std::pair<std::string, std::string>> other = words;
  other.front().second = "丁";
  {
    std::vector<StoredWordPair> stored;
    for (const auto& [a, b] : other) stored.emplace_back(Unscramble(Gbk(a)), Unscramble(Gbk(b)));
    WriteDatabase(stored, dir_ + "/new.mdb");
  }
  std::filesystem::rename(dir_ + "/new.mdb", path_);
  ASSERT_TRUE(old_file->Pairs().ok());
  {
    std::unique_ptr<RewriteSession> session = OpenSession();
    EXPECT_EQ((**session->Pairs()).front().second, Gbk("丁"));
  }
  // A smaller list leaves the cache alone.
  std::filesystem::remove(cache);
  words.pop_back();
  WritePairs(words);
  {
    std::unique_ptr<RewriteSession> session = OpenSession();
    EXPECT_EQ((*session->Pairs())->size(), kCachedPairsAtLeast - 1);
  }
  EXPECT_FALSE(std::filesystem::exists(cache));
  unsetenv("XDG_CACHE_HOME");
}

// Writes `bytes` at `at` of a database file behind SQLite's back, and counts the change in
// the file's header as SQLite would, so that a connection does not keep what it has read.
void OverwriteCountingTheChange(std::fstream& file, std::int64_t at, const std::string& bytes) {
  file.seekp(at);
  file << bytes;
  unsigned char counter[4];
  file.seekg(24);
  file.read(reinterpret_cast<char*>(counter), 4);
  for (int i = 3; i >= 0 && ++counter[i] == 0; --i) {
  }
  file.seekp(24);
  file.write(reinterpret_cast<const char*>(counter), 4);
}

// Each way the word table can become unreadable after a good rewrite: the rewrite fails
// with the store's reason, the failure is not remembered, and once the fault is gone the
// next rewrite reads the table again.
TEST_F(RewriteSessionTest, AnUnreadableWordTableFailsAndIsNotRemembered) {
  std::vector<std::pair<std::string, std::string>> pairs = {{"美丽", "漂亮"}};
  for (int i = 0; i < 3000; ++i) pairs.emplace_back("词" + std::to_string(i), "语");
  sqlite3* other = nullptr;  // another program's connection
  std::string page;          // a page of ck as it was before it was damaged
  std::int64_t page_at = 0;
  struct Case {
    std::string what, reason;
    std::function<void()> fault, mend;
  };
  const std::vector<Case> cases = {
      {"table gone", "table ck: no such table: ck",
       [&] { Sql(path_, "ALTER TABLE ck RENAME TO ck_away"); },
       [&] { Sql(path_, "ALTER TABLE ck_away RENAME TO ck"); }},
      {"locked by another program", "table ck: the database is in use by another program",
       [&] {
         // A change, so that the table is read again, then the lock.
         Sql(path_, "INSERT INTO ck (no, a, b) VALUES (9999, x'41', x'42')");
         ASSERT_EQ(sqlite3_open(path_.c_str(), &other), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
       },
       [&] { sqlite3_close(other); }},
      {"damaged page", "table ck: the database is damaged",
       [&] {
         const std::int64_t size = std::stoll(Sql(path_, "PRAGMA page_size"));
         page_at =
             (std::stoll(Sql(path_, "SELECT rootpage FROM sqlite_master WHERE name = 'ck'")) - 1) *
             size;
         page.resize(static_cast<std::size_t>(size));
         std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
         file.seekg(page_at);
         file.read(page.data(), size);
         OverwriteCountingTheChange(file, page_at, std::string(page.size(), '\xFF'));
       },
       [&] {
         std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
         OverwriteCountingTheChange(file, page_at, page);
       }},
  };
  for (const Case& c : cases) {
    WritePairs(pairs);
    std::unique_ptr<RewriteSession> session = OpenSession();
    ASSERT_TRUE(session);
    EXPECT_EQ(Rewrite(*session, "美丽"), Gbk("漂亮")) << c.what;
    usleep(10000);  // a later modification time on file systems with coarse clocks
    c.fault();
    for (int attempt = 0; attempt < 2; ++attempt) {
      OptionsHost host(Options(kNormalMode), Gbk("美丽"));
      const Result<GbkText> failed = session->Rewrite(host);
      ASSERT_FALSE(failed.ok()) << c.what << " " << attempt;
      EXPECT_EQ(failed.status().message().rfind(path_ + ": " + c.reason, 0), 0u)
          << c.what << ": " << failed.status().message();
    }
    usleep(10000);
    c.mend();
    EXPECT_EQ(Rewrite(*session, "美丽"), Gbk("漂亮")) << c.what;
    session.reset();
    std::filesystem::remove(path_);
  }
}

TEST_F(RewriteSessionTest, ProtectedWordsStayInBothModes) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}, {"今天", "今日"}});
  struct Case {
    int mode;
    std::vector<std::string> stored, session;
    const char* article;
    const char* expected;
  };
  const Case cases[] = {
      {kNormalMode, {}, {}, "美丽，开心", "漂亮，快乐"},
      {kCarefulMode, {}, {}, "美丽，开心", "漂亮，快乐"},
      {kNormalMode, {"美丽"}, {}, "美丽，开心", "美丽，快乐"},
      {kCarefulMode, {"美丽"}, {}, "美丽，开心", "美丽，快乐"},
      {kNormalMode, {}, {"开心"}, "美丽，开心", "漂亮，开心"},
      {kCarefulMode, {"美丽"}, {"开心"}, "美丽，开心", "美丽，开心"},
      // A protected word is also kept from being cut by a word that straddles its start.
      {kNormalMode, {"天气"}, {}, "今天气温", "今天气温"},
      {kNormalMode, {"ASCII"}, {}, "ascii美丽", "ascii漂亮"},
  };
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  for (const Case& c : cases) {
    ASSERT_TRUE(session->StoreProtectedWords(GbkWords(c.stored)).ok());
    session->SetSessionProtectedWords(GbkWords(c.session));
    EXPECT_EQ(Rewrite(*session, c.article, c.mode), Gbk(c.expected))
        << c.article << " mode " << c.mode;
  }
  // Stored in table "bh" in their order, without empty words.
  ASSERT_TRUE(session->StoreProtectedWords(GbkWords({"天气", "", "应用程序"})).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "天气,应用程序");
  ASSERT_TRUE(session->StoredProtectedWords().ok());
  EXPECT_EQ(**session->StoredProtectedWords(), GbkWords({"天气", "应用程序"}));

  // Another program changes the table: the next rewrite reads it again.
  usleep(10000);
  Sql(path_, "INSERT INTO bh (a) VALUES ('美丽')");
  session->SetSessionProtectedWords({});
  EXPECT_EQ(Rewrite(*session, "美丽，开心"), Gbk("美丽，快乐"));
}

// Two windows edit the protected words at once: each stores only its own changes, so
// neither loses the other's.
TEST_F(RewriteSessionTest, ProtectedWordChangesOfTwoSessionsBothStay) {
  WritePairs({{"美丽", "漂亮"}});
  std::unique_ptr<RewriteSession> first = OpenSession();
  std::unique_ptr<RewriteSession> second = OpenSession();
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(first->StoreProtectedWords(GbkWords({"天气", "应用程序"})).ok());
  // Both read the list, then each changes it.
  ASSERT_TRUE(first->StoredProtectedWords().ok());
  ASSERT_TRUE(second->StoredProtectedWords().ok());
  ASSERT_TRUE(first->ChangeProtectedWords(GbkWords({"美丽"}), GbkWords({"天气"})).ok());
  ASSERT_TRUE(second->ChangeProtectedWords(GbkWords({"快乐", "应用程序"}), {}).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "应用程序,美丽,快乐");
  // Removing a word the other session removed already changes nothing else.
  ASSERT_TRUE(second->ChangeProtectedWords({}, GbkWords({"天气", "快乐"})).ok());
  EXPECT_EQ(Sql(path_, "SELECT group_concat(a, ',') FROM bh"), "应用程序,美丽");
  usleep(10000);
  ASSERT_TRUE(first->StoredProtectedWords().ok());
  EXPECT_EQ(**first->StoredProtectedWords(), GbkWords({"应用程序", "美丽"}));
  EXPECT_EQ(Rewrite(*first, "美丽"), Gbk("美丽"));
}

TEST_F(RewriteSessionTest, AFileWithoutTheProtectedTableProtectsNothing) {
  WritePairs({{"美丽", "漂亮"}});
  Sql(path_, "DROP TABLE bh");
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(Rewrite(*session, "美丽", kCarefulMode), Gbk("漂亮"));
  const Status stored = session->StoreProtectedWords(GbkWords({"美丽"}));
  EXPECT_EQ(stored.code(), ErrorCode::kNotFound);
  EXPECT_EQ(stored.message(), path_ + ": table bh: no such table: bh");
}

// The scrambled bytes of a UTF-8 text as an SQL blob literal.
std::string ScrambledBlob(const std::string& utf8) {
  static const char kDigits[] = "0123456789abcdef";
  std::string blob = "x'";
  for (const unsigned char byte : Unscramble(Gbk(utf8))) {
    blob += kDigits[byte >> 4];
    blob += kDigits[byte & 15];
  }
  return blob + "'";
}

TEST_F(RewriteSessionTest, TheCarefulModeFollowsTheStoredRules) {
  WritePairs({{"美丽", "漂亮"}});
  const auto add_rule = [&](int no, const std::string& word, const std::string& candidates,
                            const std::string& conditions) {
    Sql(path_, "INSERT INTO jz (no, a, b, c) VALUES (" + std::to_string(no) + ", " +
                   ScrambledBlob(word) + ", " + ScrambledBlob(candidates) + ", " +
                   ScrambledBlob(conditions) + ")");
  };
  add_rule(1, "因为", "由于", "not-after=，");
  // Without the word model, so that only the rules decide.
  struct NoModel {
    NoModel() { ::setenv("QINGHE_WORD_MODEL", "", 1); }
    ~NoModel() { ::unsetenv("QINGHE_WORD_MODEL"); }
  } no_model;
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  EXPECT_EQ(Rewrite(*session, "因为美丽，因为美丽。", kCarefulMode), Gbk("由于漂亮，因为漂亮。"));
  EXPECT_EQ(Rewrite(*session, "因为美丽，因为美丽。"), Gbk("因为漂亮，因为漂亮。"));

  // A rule added by another program is read by the next rewrite.
  usleep(10000);
  add_rule(2, "美丽的花", "", "");
  EXPECT_EQ(Rewrite(*session, "因为美丽的花。", kCarefulMode), Gbk("由于美丽的花。"));

  // A row that is not a rule fails the rewrite with its place, and is not remembered.
  usleep(10000);
  add_rule(3, "所以", "因此", "next=x");
  OptionsHost host(Options(kCarefulMode), Gbk("所以"));
  const Result<GbkText> failed = session->Rewrite(host);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.status().message(), path_ + ": table jz, no=3: unknown condition 'next=x'");
  usleep(10000);
  Sql(path_, "DELETE FROM jz WHERE no = 3");
  EXPECT_EQ(Rewrite(*session, "因为美丽。", kCarefulMode), Gbk("由于漂亮。"));

  // A file without the table has no rules.
  usleep(10000);
  Sql(path_, "DROP TABLE jz");
  EXPECT_EQ(Rewrite(*session, "因为美丽。", kCarefulMode), Gbk("因为漂亮。"));
}

TEST_F(RewriteSessionTest, ReportsWhatTheExchangeChangedAndMarksIt) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  const GbkText article = Gbk("<p title=\"美丽\">美丽的花，让人 开心。</p>");
  for (const int mode : {kNormalMode, kCarefulMode}) {
    OptionsHost host(Options(mode), article);
    ExchangeReport report;
    report.mark = true;
    const Result<GbkText> result = session->Rewrite(host, &report);
    ASSERT_TRUE(result.ok()) << result.status().message();
    EXPECT_TRUE(report.ran);
    // 美丽 and 开心 of the article text, 4 of its 10 characters (the space does not count);
    // the normal mode also rewrites the attribute value, which is no article text.
    EXPECT_EQ(report.stats.replacements, 2) << mode;
    EXPECT_EQ(report.stats.changed_chars, 4u) << mode;
    EXPECT_EQ(report.stats.text_chars, 10u) << mode;
    EXPECT_DOUBLE_EQ(report.stats.ChangedShare(), 0.4);
    const GbkText title = Gbk(mode == kNormalMode ? "漂亮" : "美丽");
    EXPECT_EQ(ShowMarks(report.marked),
              Gbk("<p title=\"") + title + Gbk("\">[0:漂亮]的花，让人 [1:快乐]。</p>"))
        << mode;
    EXPECT_EQ(*result, RemoveMarks(report.marked));
    // The article as read against the result without marks: of the 6 five-character
    // shingles of 美丽的花，让人开心。 and of 漂亮的花，让人快乐。 only 的花，让人 is in both,
    // so 1 of 6 + 6 − 1 = 11 (with the marks counted the result would have 10 shingles).
    EXPECT_EQ(report.similarity.shared, 1u) << mode;
    EXPECT_EQ(report.similarity.either, 11u) << mode;
  }
  // A mode without stages runs no exchange.
  OptionsHost other(Options(2), article);
  ExchangeReport report;
  ASSERT_TRUE(session->Rewrite(other, &report).ok());
  EXPECT_FALSE(report.ran);
  EXPECT_EQ(report.stats.replacements, 0);
}

TEST_F(RewriteSessionTest, MarksChangeNothingOfTheResult) {
  WritePairs({{"美丽", "漂亮"}, {"开心", "快乐"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  SetTickSource([] { return 11u; });
  const GbkText article = Gbk("美丽的花。让人开心。<b>开心</b>是美丽。");
  for (const int mode : {kNormalMode, kCarefulMode}) {
    for (const bool traditional : {false, true}) {
      const RewriteOptions options = Options(mode, traditional, true);
      OptionsHost host(options, article), again(options, article);
      RestartRandomSequence();
      const Result<GbkText> plain = session->Rewrite(host);
      ExchangeReport report;
      report.mark = true;
      RestartRandomSequence();
      const Result<GbkText> marked = session->Rewrite(again, &report);
      ASSERT_TRUE(plain.ok() && marked.ok());
      EXPECT_EQ(*marked, *plain) << mode << traditional;
      EXPECT_EQ(RemoveMarks(report.marked), *plain);
      EXPECT_EQ(std::count(report.marked.begin(), report.marked.end(), kMarkOpen), 4);
    }
  }
  SetTickSource(nullptr);
  // An article that already holds a mark byte is not marked.
  OptionsHost host(Options(kNormalMode), Gbk("美丽") + std::string(1, kMarkOpen));
  ExchangeReport report;
  report.mark = true;
  ASSERT_TRUE(session->Rewrite(host, &report).ok());
  EXPECT_TRUE(report.marked.empty());
  EXPECT_EQ(report.stats.replacements, 1);
}

// Each mark's number leads to what stood there before and to what the list offers there,
// in the script of the result, also after the sentences were shuffled.
TEST_F(RewriteSessionTest, MarksLeadToTheOriginalWordsAndTheirChoices) {
  WritePairs({{"美丽", "漂亮"}, {"美丽", "秀丽"}, {"开心", "快乐"}});
  std::unique_ptr<RewriteSession> session = OpenSession();
  ASSERT_TRUE(session);
  SetTickSource([] { return 5u; });
  const GbkText article = Gbk("美丽的花。让人开心。");
  for (const int mode : {kNormalMode, kCarefulMode}) {
    for (const bool traditional : {false, true}) {
      OptionsHost host(Options(mode, traditional, true), article);
      ExchangeReport report;
      report.mark = true;
      ASSERT_TRUE(session->Rewrite(host, &report).ok());
      ASSERT_EQ(report.places.size(), 2u) << mode << traditional;
      // The two marks, by their numbers, whatever their order in the result.
      std::vector<std::pair<int, GbkText>> marks;
      const GbkText& marked = report.marked;
      for (std::size_t open = marked.find(kMarkOpen); open != GbkText::npos;
           open = marked.find(kMarkOpen, open + 1)) {
        const std::size_t number_end = marked.find(kMarkNumberEnd, open);
        const std::size_t close = marked.find(kMarkClose, open);
        marks.emplace_back(std::stoi(marked.substr(open + 1, number_end - open - 1)),
                           marked.substr(number_end + 1, close - number_end - 1));
      }
      ASSERT_EQ(marks.size(), 2u);
      const auto script = [&](const char* utf8) {
        return traditional ? ConvertScript(Gbk(utf8), 4) : Gbk(utf8);
      };
      for (const auto& [number, word] : marks) {
        const ExchangeReport::Place& place = report.places.at(static_cast<std::size_t>(number));
        EXPECT_EQ(place.written, word);
        if (place.original == script("美丽")) {
          // 美丽 stands in two pairs: both partners are offered, in the list's order.
          EXPECT_EQ(place.choices,
                    (std::vector<GbkText>{script("美丽"), script("漂亮"), script("秀丽")}));
        } else {
          EXPECT_EQ(place.original, script("开心"));
          EXPECT_EQ(word, script("快乐"));
          EXPECT_EQ(place.choices, (std::vector<GbkText>{script("开心"), script("快乐")}));
        }
      }
    }
  }
  SetTickSource(nullptr);
}

}  // namespace
}  // namespace qinghe
