#include "online/update_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/scramble.h"
#include "testsupport/gbk_literal.h"
#include "testsupport/loopback_http_server.h"
#include "testsupport/temp_dir_test.h"

namespace qinghe {
namespace {

using Message = std::pair<std::string, std::string>;

// Records what the check asks of the platform; starting the updater is the real thing.
class RecordingUi : public UpdateUi {
 public:
  void ShowMessage(const std::string& title, const std::string& text) override {
    messages.emplace_back(title, text);
    if (on_message) on_message();
  }
  bool StartUpdater(const std::string& path, const std::string& argument) override {
    ++start_calls;
    return UpdateUi::StartUpdater(path, argument);
  }
  void ExitProgram() override { ++exit_calls; }

  std::vector<Message> messages;
  std::function<void()> on_message;
  int start_calls = 0;
  int exit_calls = 0;
};

const Message kNewVersion{"升级", "发现有新版本，点击确实更新软件"};
const Message kCurrentVersion{"升级", "当前版本已是最新版，无须更新"};
const Message kNoConnection{"升级", "无法连接升级服务器，请稍后再试"};
const Message kNoVersion{"升级", "升级服务器的回答不是版本号，请稍后再试"};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteExecutable(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// A stand-in updater: a shell script that writes its argument count and arguments, one
// per line, to `record`.
std::string RecordingScript(const std::string& record) {
  return "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + record + "'\n";
}

// Waits (at most 10 s) for a file that a started program writes.
std::string AwaitFile(const std::string& path) {
  for (int i = 0; i < 1000 && !std::filesystem::exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return ReadFile(path);
}

// A program directory with a stand-in updater, and an update server on 127.0.0.1 that
// publishes a scrambled version text.
class UpdateCheckTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    program_dir_ = dir_ + "/program";
    std::filesystem::create_directory(program_dir_);
  }

  void InstallUpdater() {
    WriteExecutable(program_dir_ + "/vovororiz.exe", RecordingScript(dir_ + "/updater_args"));
  }

  void Publish(const std::string& plain_version, std::string_view status = "200 OK") {
    const std::string body = Unscramble(plain_version);  // scrambling is its own inverse
    server_ = std::make_unique<LoopbackHttpServer>(
        [body, status = std::string(status)](const std::string&) {
          return LoopbackHttpServer::Response(body, status);
        });
  }

  UpdateChecker Checker() const {
    return UpdateChecker(client_, program_dir_, server_ ? server_->address() : "", "3.0",
                         kDeadline);
  }

  // Short, so that the checks that wait for it do not hold the tests up.
  static constexpr std::chrono::milliseconds kDeadline{1500};

  CurlHttpClient client_;
  std::unique_ptr<LoopbackHttpServer> server_;
  std::string program_dir_;
  RecordingUi ui_;
};

enum class Mode { kStartup, kOnRequest };

enum class Found { kNewer, kNotNewer, kNothing };

struct VersionCase {
  const char* name;
  std::string published;  // plain text, before scrambling
  Found found;
};

class PublishedVersionTest : public UpdateCheckTest,
                             public testing::WithParamInterface<std::tuple<VersionCase, Mode>> {};

TEST_P(PublishedVersionTest, DecidesUpdateAndMessages) {
  const auto& [version, mode] = GetParam();
  InstallUpdater();
  Publish(version.published);
  UpdateChecker checker = Checker();
  if (mode == Mode::kStartup) {
    checker.CheckForUpdate(ui_);
  } else {
    checker.CheckOnRequest(ui_);
  }

  ASSERT_EQ(server_->requests().size(), 1u);
  EXPECT_TRUE(server_->requests()[0].starts_with("GET /0vovororiz/build.txt HTTP/1.1\r\n"));
  if (version.found == Found::kNewer) {
    EXPECT_EQ(ui_.messages, std::vector<Message>{kNewVersion});
    EXPECT_EQ(AwaitFile(dir_ + "/updater_args"), "1\n/vuv\n");
    EXPECT_EQ(ui_.exit_calls, 1);
  } else {
    const Message told = version.found == Found::kNotNewer ? kCurrentVersion : kNoVersion;
    EXPECT_EQ(ui_.messages,
              mode == Mode::kOnRequest ? std::vector<Message>{told} : std::vector<Message>{});
    EXPECT_EQ(ui_.start_calls, 0);
    EXPECT_EQ(ui_.exit_calls, 0);
  }
}

const VersionCase kVersionCases[] = {
    {"Higher", "3.1", Found::kNewer},
    {"Same", "3.0", Found::kNotNewer},
    {"Lower", "2.9", Found::kNotNewer},
    {"NumericNotTextual", "10", Found::kNewer},
    {"EqualInSinglePrecision", "3.0000001", Found::kNotNewer},
    {"TextAfterNumberIgnored", "3.1\r\nnotes", Found::kNewer},
    {"FullWidthDigits", Gbk("３．１"), Found::kNewer},
    // A check that learned no version says so; it is not taken for the current one.
    {"EmptyBody", "", Found::kNothing},
    {"NotANumber", "<html>busy</html>", Found::kNothing},
    {"InfiniteInSinglePrecision", "1e39", Found::kNothing},
    {"NotANumberWord", "nan", Found::kNothing},
};

INSTANTIATE_TEST_SUITE_P(
    Cases, PublishedVersionTest,
    testing::Combine(testing::ValuesIn(kVersionCases),
                     testing::Values(Mode::kStartup, Mode::kOnRequest)),
    [](const testing::TestParamInfo<std::tuple<VersionCase, Mode>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) == Mode::kStartup ? "AtStartup" : "OnRequest");
    });

// Servers that give no version, each met at start-up (silent) and on request (told, never
// as the current version), within the check's deadline.
struct FailureCase {
  const char* name;
  std::function<LoopbackHttpServer::Reply(const std::string&)> reply;  // none: refused
  Message told;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailedCheckTest : public UpdateCheckTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailedCheckTest, IsToldOnlyWhenAskedAndNeverAsCurrent) {
  const FailureCase& c = GetParam();
  InstallUpdater();
  ClosedLoopbackPort closed;
  if (c.reply) server_ = std::make_unique<LoopbackHttpServer>(c.reply);
  UpdateChecker checker(client_, program_dir_, c.reply ? server_->address() : closed.address(),
                        "3.0", kDeadline);
  for (const Mode mode : {Mode::kStartup, Mode::kOnRequest}) {
    ui_.messages.clear();
    const auto start = std::chrono::steady_clock::now();
    if (mode == Mode::kStartup) {
      checker.CheckForUpdate(ui_);
    } else {
      checker.CheckOnRequest(ui_);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, kDeadline + std::chrono::seconds(2));
    EXPECT_EQ(ui_.messages,
              mode == Mode::kOnRequest ? std::vector<Message>{c.told} : std::vector<Message>{});
  }
  EXPECT_EQ(ui_.start_calls, 0);
  EXPECT_EQ(ui_.exit_calls, 0);
}

LoopbackHttpServer::Reply Scrambled(std::string_view plain, std::string_view status) {
  return LoopbackHttpServer::Response(Unscramble(plain), status);
}

const FailureCase kFailureCases[] = {
    {"ConnectionRefused", nullptr, kNoConnection},
    {"NeverAnswers", [](const std::string&) { return LoopbackHttpServer::Silence(); },
     kNoConnection},
    // A byte every 50 ms of a long answer: it never ends within the deadline.
    {"SlowDrip",
     [](const std::string&) {
       LoopbackHttpServer::Reply reply("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                       Unscramble("3.1") + std::string(99997, ' '));
       reply.drip = std::chrono::milliseconds(50);
       return reply;
     },
     kNoConnection},
    {"AnswerCutShort",
     [](const std::string&) {
       return LoopbackHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n" +
                                        Unscramble("3.1"));
     },
     kNoConnection},
    // The version's own address, again and again: followed it would never end.
    {"RedirectLoop",
     [](const std::string&) {
       return LoopbackHttpServer::Reply(
           "HTTP/1.1 302 Found\r\nLocation: /0vovororiz/build.txt\r\nContent-Length: 0\r\n\r\n");
     },
     {"升级", "升级服务器的回答不是版本号（HTTP 302），请稍后再试"}},
    // An error page that unscrambles to a higher number is no update.
    {"ErrorPageWithANumber",
     [](const std::string&) { return Scrambled("999", "404 Not Found"); },
     {"升级", "升级服务器的回答不是版本号（HTTP 404），请稍后再试"}},
    {"ServerError",
     [](const std::string&) { return Scrambled("3.1", "500 Internal Server Error"); },
     {"升级", "升级服务器的回答不是版本号（HTTP 500），请稍后再试"}},
    {"OversizedBody",
     [](const std::string&) {
       return LoopbackHttpServer::Response(Unscramble("3.1") + std::string(kHttpMaxBody, ' '));
     },
     kNoVersion},
};

INSTANTIATE_TEST_SUITE_P(Cases, FailedCheckTest, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& param_info) {
                           return param_info.param.name;
                         });

TEST_F(UpdateCheckTest, RequestFlagIsClearedByTheCheckThatReports) {
  Publish("3.0");
  UpdateChecker checker = Checker();
  checker.CheckOnRequest(ui_);
  checker.CheckForUpdate(ui_);  // a start-up check finishing later says nothing
  EXPECT_EQ(ui_.messages, std::vector<Message>{kCurrentVersion});
  checker.CheckOnRequest(ui_);
  EXPECT_EQ(ui_.messages, (std::vector<Message>{kCurrentVersion, kCurrentVersion}));
}

TEST_F(UpdateCheckTest, MissingUpdaterIsReportedAndProgramKeepsRunning) {
  Publish("3.1");
  Checker().CheckOnRequest(ui_);
  const std::string path = program_dir_ + "/vovororiz.exe";
  EXPECT_EQ(ui_.messages,
            (std::vector<Message>{kNewVersion, {"升级", "无法启动升级程序：" + path}}));
  EXPECT_EQ(ui_.exit_calls, 0);
}

TEST_F(UpdateCheckTest, UpdaterThatIsNotExecutableIsReported) {
  Publish("3.1");
  std::ofstream(program_dir_ + "/vovororiz.exe") << "not a program";
  Checker().CheckForUpdate(ui_);
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_EQ(ui_.exit_calls, 0);
}

// The updater is started as a file, not through a command line: a program directory with a
// space cannot start the program named by its first word.
TEST_F(UpdateCheckTest, ProgramDirectoryWithSpaceStartsTheUpdaterItself) {
  program_dir_ = dir_ + "/my program";
  std::filesystem::create_directory(program_dir_);
  InstallUpdater();
  WriteExecutable(dir_ + "/my", RecordingScript(dir_ + "/decoy_args"));
  Publish("3.1");
  Checker().CheckForUpdate(ui_);
  EXPECT_EQ(AwaitFile(dir_ + "/updater_args"), "1\n/vuv\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/decoy_args"));
  EXPECT_EQ(ui_.exit_calls, 1);
}

// An updater that keeps running is waited on for about a second, then left running.
TEST_F(UpdateCheckTest, LongRunningUpdaterIsNotWaitedFor) {
  const std::string done = dir_ + "/done";
  WriteExecutable(program_dir_ + "/vovororiz.exe", "#!/bin/sh\nsleep 3\ntouch '" + done + "'\n");
  Publish("3.1");
  const auto start = std::chrono::steady_clock::now();
  Checker().CheckForUpdate(ui_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_FALSE(std::filesystem::exists(done));
  EXPECT_EQ(ui_.exit_calls, 1);
  AwaitFile(done);  // it was left running, and finishes
}

TEST_F(UpdateCheckTest, StopRequestedBeforeDoesNothing) {
  InstallUpdater();
  Publish("3.1");
  std::stop_source stop;
  stop.request_stop();
  Checker().CheckForUpdate(ui_, stop.get_token());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_EQ(ui_.start_calls, 0);
}

// The program began to end while the new-version message was open: no updater, no end.
TEST_F(UpdateCheckTest, StopRequestedDuringMessageStartsNoUpdater) {
  InstallUpdater();
  Publish("3.1");
  std::stop_source stop;
  ui_.on_message = [&] { stop.request_stop(); };
  Checker().CheckForUpdate(ui_, stop.get_token());
  EXPECT_EQ(ui_.messages, std::vector<Message>{kNewVersion});
  EXPECT_EQ(ui_.start_calls, 0);
  EXPECT_EQ(ui_.exit_calls, 0);
}

// Answers for the network: records the call and gives a fixed body.
class FixedClient : public HttpClient {
 public:
  explicit FixedClient(GbkText body) : body_(std::move(body)) {}
  GbkText HttpRequest(HttpCall& call) const override {
    calls.push_back(call);
    call.outcome = HttpOutcome::kComplete;
    call.status_code = 200;
    return body_;
  }
  mutable std::vector<HttpCall> calls;

 private:
  GbkText body_;
};

// The program's own check: the build's update host and version, a plain request.
TEST(UpdateCheckDefaultsTest, AsksTheBuildsUpdateHostWithAPlainRequest) {
  FixedClient client(Unscramble(kVersion));
  UpdateChecker checker(client, "/nonexistent");
  RecordingUi ui;
  checker.CheckOnRequest(ui);
  ASSERT_EQ(client.calls.size(), 1u);
  const HttpCall& call = client.calls[0];
  EXPECT_EQ(call.url, std::string("http://") + kUpdateHost + "/0vovororiz/build.txt");
  EXPECT_EQ(call.method, "");
  EXPECT_FALSE(call.use_proxy);
  EXPECT_EQ(call.headers, "");
  EXPECT_EQ(call.body, "");
  EXPECT_FALSE(call.want_raw_headers);
  EXPECT_EQ(call.deadline, kUpdateCheckDeadline);
  // The published version equals the own one.
  EXPECT_EQ(ui.messages, std::vector<Message>{kCurrentVersion});
}

// The start-up check runs on a thread of its own while the window's thread asks.
TEST_F(UpdateCheckTest, ChecksOnTwoThreadsReportCurrentVersionOnce) {
  Publish("3.0");
  UpdateChecker checker = Checker();
  RecordingUi startup_ui;
  std::thread startup([&] { checker.CheckForUpdate(startup_ui); });
  checker.CheckOnRequest(ui_);
  startup.join();
  EXPECT_EQ(ui_.messages.size() + startup_ui.messages.size(), 1u);
}

}  // namespace
}  // namespace qinghe
