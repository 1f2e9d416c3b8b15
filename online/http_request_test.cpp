#include "online/http_request.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stop_token>
#include <thread>

#include "testsupport/gbk_literal.h"
#include "testsupport/loopback_http_server.h"

namespace qinghe {
namespace {

using std::chrono::milliseconds;

// Must equal, byte for byte, the Accept line the client appends when the caller's headers lack
// "Accept: ".
constexpr char kAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";
// ExpectedHead puts this line right after Host and before the caller's lines, the order the
// recorded requests must show.
constexpr char kUserAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n";

// ---- URL rules ----

struct UrlCase {
  const char* name;
  std::string url;
  UrlParts expected;
};

// gtest finds this overload, so failing parameters print as their case name instead of a byte
// dump.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }

class SplitUrlTest : public testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrlTest, GivesHostPortAndObject) {
  const UrlCase& c = GetParam();
  const UrlParts parts = SplitUrl(c.url);
  EXPECT_EQ(parts.host_part, c.expected.host_part);
  EXPECT_EQ(parts.host, c.expected.host);
  EXPECT_EQ(parts.port_text, c.expected.port_text);
  EXPECT_EQ(parts.port, c.expected.port);
  EXPECT_EQ(parts.object, c.expected.object);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitUrlTest,
    testing::Values(
        UrlCase{"HostLowerCasedObjectWithQuery",
                "http://SrvA/A/b.txt?x=1",
                {"SrvA", "srva", "80", 80, "/A/b.txt?x=1"}},
        UrlCase{"SchemeAnyCaseWithPortNoPath",
                "HTTP://srv:8080",
                {"srv:8080", "srv", "8080", 8080, "/"}},
        UrlCase{"NoScheme", "srv/path", {"srv", "srv", "80", 80, "/path"}},
        UrlCase{"HostAlone", "srv", {"srv", "srv", "80", 80, "/"}},
        UrlCase{"PortNotANumber", "srv:abc/x", {"srv:abc", "srv", "abc", 0, "/x"}},
        UrlCase{"HttpsIsNotAScheme", "https://srv/x", {"https:", "https", "", 0, "//srv/x"}},
        UrlCase{"FullWidthPort",
                "http://srv:" + Gbk("８０８０") + "/x",
                {"srv:" + Gbk("８０８０"), "srv", Gbk("８０８０"), 8080, "/x"}},
        UrlCase{
            "PortTextRunsToTheEnd", "http://srv:81:82/x", {"srv:81:82", "srv", "81:82", 81, "/x"}},
        UrlCase{"PortWithFraction", "srv:8.9/x", {"srv:8.9", "srv", "8.9", 8, "/x"}},
        UrlCase{"HugePortSaturates", "srv:1e30/x", {"srv:1e30", "srv", "1e30", 2147483647, "/x"}},
        // The object starts at the first "/" after the host's first occurrence, which
        // may lie inside the scheme.
        UrlCase{"HostInsideScheme", "http://tp/x", {"tp", "tp", "80", 80, "//tp/x"}},
        UrlCase{"HostOccursAgainInPath", "http://a.b/a.b/c", {"a.b", "a.b", "80", 80, "/a.b/c"}},
        UrlCase{"SchemeOnly", "http://", {"", "", "80", 80, "//"}},
        UrlCase{"EmptyUrl", "", {"", "", "80", 80, "/"}}),
    [](const testing::TestParamInfo<UrlCase>& param_info) { return param_info.param.name; });

// ---- Requests against a server on 127.0.0.1 ----

HttpCall CallFor(std::string url) {
  HttpCall call;
  call.url = std::move(url);
  return call;
}

// A fresh client per call. `timeout` shortens both the connect time-out and the stall limit, never
// the call's deadline.
GbkText Fetch(HttpCall& call, milliseconds timeout = kHttpTimeout) {
  return CurlHttpClient(timeout).HttpRequest(call);
}

// server.address() is "host:port", so the object must start with "/".
std::string Url(const LoopbackHttpServer& server, std::string_view object) {
  return "http://" + server.address() + std::string(object);
}

// The request head the server must receive for a URL of the server, after the default
// lines have been appended to `headers`.
std::string ExpectedHead(const LoopbackHttpServer& server, std::string_view verb,
                         std::string_view object, std::string_view headers) {
  // This is what libcurl must send for a GET or POST built by the client. It consists of the
  // request line, Host, User-Agent, the headers after defaults, then the blank line. Callers
  // append the body when one is sent.
  return std::string(verb) + " " + std::string(object) + " HTTP/1.1\r\nHost: " + server.address() +
         "\r\n" + kUserAgentLine + std::string(headers) + "\r\n";
}

struct MethodCase {
  const char* name;
  std::string method;
  std::string body;
  std::string sent_verb;  // also the caller's method afterwards
  bool body_sent;
};

void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class RequestMethodTest : public testing::TestWithParam<MethodCase> {};

// The server answers "ok" to any request, so every check here is about what went out.
TEST_P(RequestMethodTest, SendsExactRequest) {
  const MethodCase& c = GetParam();
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  HttpCall call;
  call.url = Url(server, "/path/a.txt?q=1");
  call.method = c.method;
  call.body = c.body;
  EXPECT_EQ(Fetch(call), "ok");
  EXPECT_EQ(call.outcome, HttpOutcome::kComplete);
  EXPECT_EQ(call.status_code, 200);
  EXPECT_EQ(call.method, c.sent_verb);

  // The defaults come in a fixed order: Accept, Referer carrying the full URL, then
  // Accept-Language.
  std::string headers =
      std::string(kAccept) + "Referer: " + call.url + "\r\nAccept-Language: zh-cn\r\n";
  std::string tail;
  // A GET never sends the body, even when the call holds one. Content-Length counts bytes, which
  // for the GBK body differs from its character count.
  if (c.body_sent) {
    headers += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(c.body.size()) + "\r\n";
    tail = c.body;
  }
  EXPECT_EQ(call.headers, headers);
  ASSERT_EQ(server.requests().size(), 1u);
  // The whole request is compared, so libcurl must add nothing beyond Host and User-Agent. That
  // rules out Expect, and for a POST without a body, any Content-Type or Content-Length.
  EXPECT_EQ(server.requests()[0],
            ExpectedHead(server, c.sent_verb, "/path/a.txt?q=1", headers) + tail);
}

// Only "POST" in some letter case survives, and it is sent in the caller's spelling. "PUT" and
// "get" both become "GET" and drop the body. A POST with an empty body sends no body lines at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestMethodTest,
    testing::Values(MethodCase{"EmptyIsGet", "", "a=1", "GET", false},
                    MethodCase{"PutIsGet", "PUT", "a=1", "GET", false},
                    MethodCase{"LowerGetIsGet", "get", "a=1", "GET", false},
                    MethodCase{"PostWithBody", "POST", "a=1&b=2", "POST", true},
                    MethodCase{"LowerPostKept", "post", "a=1&b=2", "post", true},
                    MethodCase{"MixedPostKept", "PoSt", Gbk("词=同义"), "PoSt", true},
                    MethodCase{"PostWithoutBodySendsNoBodyLines", "POST", "", "POST", false}),
    [](const testing::TestParamInfo<MethodCase>& param_info) { return param_info.param.name; });

struct HeaderCase {
  const char* name;
  std::string caller;    // the caller's header lines
  std::string appended;  // what the routine appends (Referer shown as "R")
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class DefaultHeadersTest : public testing::TestWithParam<HeaderCase> {};

TEST_P(DefaultHeadersTest, AppendsOnlyMissingNames) {
  const HeaderCase& c = GetParam();
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  HttpCall call;
  call.url = Url(server, "/x");
  call.headers = c.caller;
  EXPECT_EQ(Fetch(call), "ok");
  std::string appended = c.appended;
  // "R" stands for the Referer line because the URL holds the server's port, which is known only
  // at run time.
  const std::size_t r = appended.find("R\r\n");
  if (r != std::string::npos) appended.replace(r, 1, "Referer: " + call.url);
  EXPECT_EQ(call.headers, c.caller + appended);
  ASSERT_EQ(server.requests().size(), 1u);
  // The header lines on the wire are exactly the call's headers as rewritten, with nothing
  // reordered.
  EXPECT_EQ(server.requests()[0], ExpectedHead(server, "GET", "/x", call.headers));
}

// The name search ignores ASCII case but needs ": " with its space. So "Accept:text/plain" does
// not suppress the default, and both Accept lines go out. Given all three names, nothing is
// appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultHeadersTest,
    testing::Values(HeaderCase{"LowerCaseAcceptSuppressesDefault", "accept: text/plain\r\n",
                               "R\r\nAccept-Language: zh-cn\r\n"},
                    HeaderCase{"AcceptWithoutSpaceIsNotFound", "Accept:text/plain\r\n",
                               std::string(kAccept) + "R\r\nAccept-Language: zh-cn\r\n"},
                    HeaderCase{
                        "AllThreeGiven",
                        "ACCEPT: a/b\r\nreferer: http://elsewhere/\r\naccept-language: en\r\n", ""},
                    HeaderCase{"OtherLinesKept", "X-Token: 1\r\n",
                               std::string(kAccept) + "R\r\nAccept-Language: zh-cn\r\n"}),
    [](const testing::TestParamInfo<HeaderCase>& param_info) { return param_info.param.name; });

TEST(HttpRequestTest, ErrorStatusBodyIsReturned) {
  LoopbackHttpServer server([](const std::string&) {
    return LoopbackHttpServer::Response("no such page", "404 Not Found");
  });
  HttpCall call = CallFor(Url(server, "/missing"));
  EXPECT_EQ(Fetch(call), "no such page");
  // Told beside the body, for the callers that must tell an answer from an error page.
  EXPECT_EQ(call.outcome, HttpOutcome::kComplete);
  // A 404 still counts as kComplete: the outcome reports transport only, and the status code
  // reports the server's verdict.
  EXPECT_EQ(call.status_code, 404);
}

TEST(HttpRequestTest, BodyIsCutAtFirstZeroByte) {
  LoopbackHttpServer server(
      [](const std::string&) { return LoopbackHttpServer::Response(std::string("3.1\0rest", 8)); });
  HttpCall call = CallFor(Url(server, "/v"));
  EXPECT_EQ(Fetch(call), "3.1");
}

TEST(HttpRequestTest, LongBodyArrivesWhole) {
  std::string body;
  // At least 100,000 bytes, so the body crosses many 512-byte read blocks and several libcurl
  // writes.
  for (int i = 0; body.size() < 100'000; ++i) body += std::to_string(i) + ",";
  LoopbackHttpServer server([&](const std::string&) { return LoopbackHttpServer::Response(body); });
  HttpCall call = CallFor(Url(server, "/long"));
  EXPECT_EQ(Fetch(call), body);
}

// While the body is read, the window gets to handle its events, on the reading thread.
TEST(HttpRequestTest, BodyReadLetsTheWindowHandleEvents) {
  const std::string body(100'000, 'x');
  LoopbackHttpServer server([&](const std::string&) { return LoopbackHttpServer::Response(body); });
  HttpCall call = CallFor(Url(server, "/long"));
  std::vector<std::thread::id> hook_threads;
  GbkText received;
  std::thread reader([&] {
    // The hook records the thread on which pending events are processed.
    SetPendingEventsHook([&] { hook_threads.push_back(std::this_thread::get_id()); });
    ProcessPendingEvents();  // starts this thread's throttle clock
    hook_threads.clear();
    std::this_thread::sleep_for(milliseconds(30));  // more than the throttle's 20 ms
    received = Fetch(call);
    SetPendingEventsHook(nullptr);
  });
  const std::thread::id reader_id = reader.get_id();
  reader.join();
  EXPECT_EQ(received, body);
  // The 30 ms sleep lets at least one throttled call through; every recorded run must be on the
  // reader, not a server or libcurl thread.
  ASSERT_FALSE(hook_threads.empty());
  for (std::thread::id id : hook_threads) EXPECT_EQ(id, reader_id);
}

TEST(HttpRequestTest, BodyWithoutLengthEndsWithTheConnection) {
  LoopbackHttpServer server([](const std::string&) {
    // There is no length and no chunking, so the body ends when the connection closes, and that
    // end counts as complete.
    return LoopbackHttpServer::Reply("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nuntil close");
  });
  HttpCall call = CallFor(Url(server, "/"));
  EXPECT_EQ(Fetch(call), "until close");
}

TEST(HttpRequestTest, ChunkedBodyIsJoined) {
  LoopbackHttpServer server([](const std::string&) {
    // Chunk sizes are hex: 3 and 2 bytes, and the zero-size chunk ends the body.
    return LoopbackHttpServer::Reply(
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n3.1\r\n2\r\nab\r\n0\r\n\r\n");
  });
  HttpCall call = CallFor(Url(server, "/"));
  EXPECT_EQ(Fetch(call), "3.1ab");
}

// A body that ends before its announced length is a failure, not a shorter answer.
TEST(HttpRequestTest, TruncatedBodyGivesEmptyText) {
  LoopbackHttpServer server([](const std::string&) {
    // Only 3 of the announced 10 bytes arrive. libcurl's error here is none that OutcomeOf names,
    // so it falls to kBroken and the partial body is dropped.
    return LoopbackHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n3.1");
  });
  HttpCall call = CallFor(Url(server, "/"));
  EXPECT_EQ(Fetch(call), "");
  EXPECT_EQ(call.outcome, HttpOutcome::kBroken);
}

TEST(HttpRequestTest, BodyAboveTheLimitGivesEmptyText) {
  // A body of exactly kHttpMaxBody bytes passes, and one byte more fails. The handler chooses by
  // request line so one server serves both calls.
  const std::string at_limit(kHttpMaxBody, 'a');
  LoopbackHttpServer server([&](const std::string& request) {
    return LoopbackHttpServer::Response(request.starts_with("GET /over ") ? at_limit + "b"
                                                                          : at_limit);
  });
  HttpCall over = CallFor(Url(server, "/over"));
  EXPECT_EQ(Fetch(over), "");
  // WriteBody refuses the block that would pass the limit. libcurl then ends with a write error,
  // which too_large turns into kTooLarge.
  EXPECT_EQ(over.outcome, HttpOutcome::kTooLarge);
  HttpCall at = CallFor(Url(server, "/at"));
  EXPECT_EQ(Fetch(at).size(), kHttpMaxBody);
  EXPECT_EQ(at.outcome, HttpOutcome::kComplete);
  EXPECT_EQ(at.status_code, 200);
}

// ---- Raw headers ----

// A response whose head (status line, headers, empty line) is exactly `head_size` bytes.
std::string ResponseWithHeadSize(std::size_t head_size) {
  // The fixed parts take 43 + 4 bytes, so head_size must be at least 47. For 80, the padding is 80
  // - 47 = 33 "p" characters.
  const std::string start = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Pad: ";
  const std::string end = "\r\n\r\n";
  return start + std::string(head_size - start.size() - end.size(), 'p') + end + "ok";
}

struct RawHeadersCase {
  const char* name;
  std::size_t head_size;
  bool fits;
};

void PrintTo(const RawHeadersCase& c, std::ostream* os) { *os << c.name; }

class RawHeadersTest : public testing::TestWithParam<RawHeadersCase> {};

TEST_P(RawHeadersTest, FitOr1024Spaces) {
  const RawHeadersCase& c = GetParam();
  const std::string response = ResponseWithHeadSize(c.head_size);
  LoopbackHttpServer server([&](const std::string&) { return response; });
  HttpCall call = CallFor(Url(server, "/"));
  call.want_raw_headers = true;
  EXPECT_EQ(Fetch(call), "ok");
  // When the head fits, raw_headers holds the head exactly, blank line included, and no byte of
  // the body.
  EXPECT_EQ(call.raw_headers, c.fits ? response.substr(0, c.head_size) : std::string(1024, ' '));
}

// The client needs room for one terminating byte: raw.size() + 1 > 1024 rejects 1024 bytes and
// keeps 1023.
INSTANTIATE_TEST_SUITE_P(Cases, RawHeadersTest,
                         testing::Values(RawHeadersCase{"Short", 80, true},
                                         RawHeadersCase{"JustFitsWithTerminator", 1023, true},
                                         RawHeadersCase{"NoRoomForTerminator", 1024, false},
                                         RawHeadersCase{"Long", 4000, false}),
                         [](const testing::TestParamInfo<RawHeadersCase>& param_info) {
                           return param_info.param.name;
                         });

TEST(HttpRequestTest, RawHeadersUntouchedUnlessWanted) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  HttpCall call = CallFor(Url(server, "/"));
  call.raw_headers = "kept";
  EXPECT_EQ(Fetch(call), "ok");
  // Without want_raw_headers, a failure as much as a success leaves the caller's value in place.
  EXPECT_EQ(call.raw_headers, "kept");
}

// ---- Failures ----

TEST(HttpRequestTest, ClosedPortGivesEmptyTextAndSpacesForRawHeaders) {
  ClosedLoopbackPort closed;
  HttpCall call = CallFor("http://" + closed.address() + "/v");
  call.want_raw_headers = true;
  EXPECT_EQ(Fetch(call), "");
  // No response means empty raw header text, which also gives the 1024 spaces. The status code
  // stays 0.
  EXPECT_EQ(call.raw_headers, std::string(1024, ' '));
  EXPECT_EQ(call.outcome, HttpOutcome::kNoConnection);
  EXPECT_EQ(call.status_code, 0);
}

TEST(HttpRequestTest, ServerThatNeverAnswersIsGivenUp) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Silence(); });
  HttpCall call = CallFor(Url(server, "/v"));
  const auto start = std::chrono::steady_clock::now();
  // The connection succeeds and the request goes out, then nothing comes back. After 300 ms
  // without activity, Progress aborts. With no stop requested, that abort reads as kTimedOut.
  EXPECT_EQ(Fetch(call, milliseconds(300)), "");
  // The shortened stall limit applied, not the 18 s of the program.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(call.outcome, HttpOutcome::kTimedOut);
}

// A body that keeps coming, a byte at a time, never stalls long enough for the stall
// limit: the call's deadline ends it.
TEST(HttpRequestTest, DeadlineEndsASlowDrip) {
  LoopbackHttpServer server([](const std::string&) {
    // One byte every 20 ms would take about 100 s for 5000 bytes. Each byte counts as activity, so
    // only the 500 ms deadline can end the call.
    LoopbackHttpServer::Reply reply("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" +
                                    std::string(5000, 'x'));
    reply.drip = milliseconds(20);
    return reply;
  });
  HttpCall call = CallFor(Url(server, "/v"));
  call.deadline = milliseconds(500);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(call), "");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, milliseconds(450));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
  EXPECT_EQ(call.outcome, HttpOutcome::kTimedOut);
  // The status line arrived before the deadline, so the code is 200 even though the call failed.
  EXPECT_EQ(call.status_code, 200);
}

// Part of the body, then nothing: the stall limit gives up, and the part is not taken for
// the whole.
TEST(HttpRequestTest, BodyThatStallsIsGivenUp) {
  LoopbackHttpServer server([](const std::string&) {
    return LoopbackHttpServer::Reply("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n3.1", true);
  });
  HttpCall call = CallFor(Url(server, "/v"));
  const auto start = std::chrono::steady_clock::now();
  // Part of the body already arrived, yet the stall abort discards it and returns the empty text.
  EXPECT_EQ(Fetch(call, milliseconds(300)), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
}

// A listener on 127.0.0.1 whose queue of connections is full: a further connection attempt
// is neither accepted nor refused.
class FullBacklog {
 public:
  // The socket is bound to port 0 so the system picks a free port, read back by getsockname. A
  // backlog of 0 and three non-blocking connects occupy the queue, so a further connect attempt
  // just waits. The connects are not checked because they may still be in progress; the 50 ms
  // sleep gives them time to settle.
  FullBacklog() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    for (int& filler : fillers_) {
      filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      connect(filler, reinterpret_cast<sockaddr*>(&address), size);
    }
    std::this_thread::sleep_for(milliseconds(50));
  }
  ~FullBacklog() {
    // Closing the fillers and the listener frees the port for later tests.
    for (int filler : fillers_) close(filler);
    close(listener_);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listener_ = -1;
  int fillers_[3] = {-1, -1, -1};
  int port_ = 0;
};

TEST(HttpRequestTest, ConnectionThatIsNeverMadeIsGivenUp) {
  FullBacklog backlog;
  HttpCall call = CallFor("http://" + backlog.address() + "/v");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(call, milliseconds(300)), "");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // At least 250 ms shows the client waited for the 300 ms connect time-out rather than failing at
  // once. The stall limit does not apply yet because Connected never ran.
  EXPECT_GE(elapsed, milliseconds(250));  // it did wait for the connection
  EXPECT_LT(elapsed, std::chrono::seconds(8));
}

TEST(HttpRequestTest, StopRequestAbandonsTheCall) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Silence(); });
  std::stop_source stop;
  HttpCall call = CallFor(Url(server, "/v"));
  call.stop = stop.get_token();
  std::thread stopper([&] {
    while (server.requests().empty()) std::this_thread::sleep_for(milliseconds(5));
    stop.request_stop();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Fetch(call), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));
  // Progress sees the stop and aborts, and OutcomeOf reports kStopped because the token says a
  // stop was requested.
  EXPECT_EQ(call.outcome, HttpOutcome::kStopped);
  stopper.join();
}

struct RefusedUrlCase {
  const char* name;
  std::string url_after_scheme;  // appended to "http://"; "@" stands for the server
};

void PrintTo(const RefusedUrlCase& c, std::ostream* os) { *os << c.name; }

class RefusedUrlTest : public testing::TestWithParam<RefusedUrlCase> {};

// URLs that cannot be sent as they are written fail without reaching the server.
TEST_P(RefusedUrlTest, NothingIsSent) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  std::string url = "http://" + GetParam().url_after_scheme;
  // Only the first "@" is replaced by the server's address.
  const std::size_t at = url.find('@');
  if (at != std::string::npos) url.replace(at, 1, server.address());
  HttpCall call = CallFor(url);
  EXPECT_EQ(Fetch(call), "");
  EXPECT_TRUE(server.requests().empty());
  // Only kComplete is ruled out, since the cases fail at different checks.
  EXPECT_NE(call.outcome, HttpOutcome::kComplete);
}

// A port above 65535 or below 0 is refused, and so is an empty host. A space or a line break in
// the object is refused too; the line break would otherwise add a header line to the request.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedUrlTest,
    testing::Values(RefusedUrlCase{"UserInfoInHost", "user@/x"},
                    RefusedUrlCase{"SpaceInObject", "@/a b"},
                    RefusedUrlCase{"LineBreakInObject", "@/a\r\nX-Injected: 1"},
                    RefusedUrlCase{"PortTooLarge", "127.0.0.1:70000/x"},
                    RefusedUrlCase{"NegativePort", "127.0.0.1:-1/x"},
                    RefusedUrlCase{"EmptyHost", "/x"}),
    [](const testing::TestParamInfo<RefusedUrlCase>& param_info) { return param_info.param.name; });

// ---- Proxies ----

TEST(HttpRequestTest, ProxyIsAskedForTheWholeAddress) {
  LoopbackHttpServer proxy([](const std::string&) { return LoopbackHttpServer::Response("3.1"); });
  HttpCall call = CallFor("http://Update.Example:8080/0v/build.txt?a=1");
  call.proxy = proxy.address();
  call.use_proxy = true;
  EXPECT_EQ(Fetch(call), "3.1");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // The proxy gets the whole address with the host lower-cased and the non-default port kept; port
  // 80 would be left out. The named host is never resolved or contacted.
  EXPECT_TRUE(proxy.requests()[0].starts_with(
      "GET http://update.example:8080/0v/build.txt?a=1 HTTP/1.1\r\n"))
      << proxy.requests()[0];
}

TEST(HttpRequestTest, UseProxyWithoutAddressFails) {
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  HttpCall call = CallFor(Url(server, "/"));
  // use_proxy with an empty proxy address fails with kNotSent before libcurl is involved, so the
  // server sees nothing.
  call.use_proxy = true;
  EXPECT_EQ(Fetch(call), "");
  EXPECT_TRUE(server.requests().empty());
}

// Without use proxy the request goes directly, whatever the environment names as proxy.
TEST(HttpRequestTest, EnvironmentProxyIsIgnored) {
  LoopbackHttpServer proxy([](const std::string&) { return LoopbackHttpServer::Response("bad"); });
  LoopbackHttpServer server([](const std::string&) { return LoopbackHttpServer::Response("ok"); });
  const std::string proxy_url = "http://" + proxy.address();
  // Both spellings are set. The client passes an empty proxy to libcurl, which makes it connect
  // directly regardless of them.
  setenv("http_proxy", proxy_url.c_str(), 1);
  setenv("HTTP_PROXY", proxy_url.c_str(), 1);
  HttpCall call = CallFor(Url(server, "/"));
  const GbkText body = Fetch(call);
  // The variables are cleared right after the fetch, so later tests run in an unchanged
  // environment.
  unsetenv("http_proxy");
  unsetenv("HTTP_PROXY");
  EXPECT_EQ(body, "ok");
  EXPECT_TRUE(proxy.requests().empty());
}

}  // namespace
}  // namespace qinghe
