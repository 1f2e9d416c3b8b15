// The program's only HTTP client: one synchronous request with browser-like headers,
// always answered by the server itself (nothing is cached), that reports no errors: every
// failure gives the empty text.
#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string_view>

#include "base/gbk_text.h"

namespace qinghe {

// What a URL gives the request, each part derived from the URL itself (searches ignore
// ASCII case):
// - host_part: after a leading "http://" (any case) up to the first "/" after it, or, with
//   no such scheme, up to the first "/" of the URL; the rest of the URL when there is no "/";
// - host: host_part before its first ":", ASCII letters lower-cased;
// - port_text: host_part after that ":", or "80" without one;
// - port: port_text read as a number (full-width digits included), truncated toward zero;
//   0 when it is not a number;
// - object: from the first "/" at or after the first occurrence of host anywhere in the
//   URL (from the start when host does not occur) to the end, query included; "/" when
//   there is none. So "http://SrvA/A/b.txt?x=1" gives srva, 80 and "/A/b.txt?x=1", and
//   "https://srv/x" gives the host part "https:", the host "https" and the object "//srv/x".
struct UrlParts {
  GbkText host_part;
  GbkText host;
  GbkText port_text;
  int port = 0;
  GbkText object;

  friend bool operator==(const UrlParts&, const UrlParts&) = default;
};

UrlParts SplitUrl(std::string_view url);

// How a request ended.
enum class HttpOutcome {
  kComplete,      // the whole response arrived (whatever its status code)
  kNotSent,       // the URL or the proxy cannot be sent as written; nothing went out
  kNoConnection,  // the connection was refused, or the host could not be found
  kTimedOut,      // connecting, sending or receiving stalled, or the deadline passed
  kTooLarge,      // the body grew past kHttpMaxBody
  kBroken,        // the response ended early or was not HTTP
  kStopped,       // a stop was requested
};

// One request and what comes back besides the body.
struct HttpCall {
  // The resource; "http://" is optional. A host other than letters, digits, ".", "-" and
  // "_", a port outside 0..65535 (0 is the default port 80), or an object with a control
  // byte or a space make the request fail.
  GbkText url;
  // In: "POST" in any letter case is sent unchanged; anything else, the empty text
  // included, is sent as "GET" and replaced by "GET" here.
  GbkText method;
  // A proxy address ("host:port"), used only with use_proxy; an empty one makes the
  // request fail. Without use_proxy the request goes directly, whatever the environment
  // says about proxies.
  GbkText proxy;
  bool use_proxy = false;
  // In: extra header lines, each ending with "\r\n". Out: the default lines appended,
  // each unless its name (with ": ") occurs anywhere in the lines, ignoring ASCII case:
  // "Accept: ...", "Referer: " with the URL, "Accept-Language: zh-cn"; then, for a POST
  // with a body, the body's type and length lines.
  GbkText headers;
  // Sent only with a POST.
  GbkText body;
  // With want_raw_headers, raw_headers receives the response's status line and header
  // lines, each ending with "\r\n", then an empty line, up to the first zero byte; when
  // that text has 1024 bytes or more, or no response came, it receives 1024 spaces.
  // Untouched without want_raw_headers.
  bool want_raw_headers = false;
  GbkText raw_headers;
  // A stop request abandons the request within about a second: the result is empty.
  std::stop_token stop;
  // The longest the whole call may take, answer included, however slowly the bytes come;
  // zero: only the time-outs apply.
  std::chrono::milliseconds deadline{0};
  // Out: how the call ended, and the status code of the response (0 when none came). The
  // body is returned whatever they say; a caller that must tell an answer from a failure
  // looks at them.
  HttpOutcome outcome = HttpOutcome::kNotSent;
  int status_code = 0;
};

// Fetches HTTP resources. The update check takes it as a parameter so that tests can
// answer for the network.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends the request and returns the response body (whatever the status code) up to its
  // first zero byte; the empty text on every failure. Updates call.method,
  // call.headers, call.raw_headers, call.outcome and call.status_code as HttpCall
  // describes. Safe on any thread, also nested in another call.
  virtual GbkText HttpRequest(HttpCall& call) const = 0;
};

// The time-out of connecting, and the longest time sending or receiving may stall.
inline constexpr std::chrono::milliseconds kHttpTimeout{18000};
// The body is read in blocks of this size; ProcessPendingEventsThrottled runs before each.
inline constexpr std::size_t kHttpReadBlock = 512;
// A longer response body fails the request instead of filling the memory.
inline constexpr std::size_t kHttpMaxBody = std::size_t{16} << 20;

// HttpClient through libcurl: HTTP/1.1, the user agent
// "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", no redirects followed, no cache.
class CurlHttpClient final : public HttpClient {
 public:
  // `timeout` replaces kHttpTimeout, for tests that must not wait 18 seconds.
  explicit CurlHttpClient(std::chrono::milliseconds timeout = kHttpTimeout);
  GbkText HttpRequest(HttpCall& call) const override;

 private:
  std::chrono::milliseconds timeout_;
};

}  // namespace qinghe
