#include "online/http_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>

namespace qinghe {
namespace {

constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char kDefaultAccept[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";
constexpr int kDefaultPort = 80;
constexpr std::size_t kRawHeaderBuffer = 1024;

int TruncateToInt(double value) {
  return static_cast<int>(std::clamp(std::trunc(value), double{INT_MIN}, double{INT_MAX}));
}

// The verb sent: the caller's "POST" in any letter case, else "GET".
GbkText RequestMethod(std::string_view method) {
  return TextEquals(AsciiUpper(method), "POST") ? GbkText(method) : GbkText("GET");
}

// The caller's header lines with the default lines appended whose names they lack, and for
// a POST with a body the body's type and length lines.
GbkText RequestHeaders(std::string_view url, std::string_view method, std::string_view headers,
                       std::string_view body) {
  GbkText out(headers);
  if (FindText(out, "Accept: ") <= 0) out += kDefaultAccept;
  if (FindText(out, "Referer: ") <= 0) out += ConcatText({"Referer: ", url, "\r\n"});
  if (FindText(out, "Accept-Language: ") <= 0) out += "Accept-Language: zh-cn\r\n";
  if (!TextEquals(method, "GET") && !body.empty()) {
    out += "Content-Type: application/x-www-form-urlencoded\r\n";
    out += ConcatText({"Content-Length: ", IntToText(ByteLength(body)), "\r\n"});
  }
  return out;
}

bool IsHostByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

// True when the text can stand in a request line or header value: no control byte, no
// space.
bool IsPlainToken(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x20 || b == 0x7F;
  });
}

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks of one transfer share.
struct Transfer {
  std::chrono::milliseconds stall_limit{};
  std::stop_token stop;
  bool connected = false;
  std::chrono::steady_clock::time_point last_activity = std::chrono::steady_clock::now();
  curl_off_t uploaded = 0;
  bool too_large = false;
  ByteSeq body;
  ByteSeq raw_headers;

  void Active() { last_activity = std::chrono::steady_clock::now(); }
};

// Appends the body in blocks, letting the window handle its events before each block.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  transfer.Active();
  for (std::size_t done = 0; done < n; done += kHttpReadBlock) {
    ProcessPendingEventsThrottled();
    const std::size_t block = std::min(kHttpReadBlock, n - done);
    if (transfer.body.size() + block > kHttpMaxBody) {
      transfer.too_large = true;
      return 0;  // fails the transfer
    }
    transfer.body.append(data + done, block);
  }
  return n;
}

// Keeps the header lines of the last response (a new status line starts them afresh).
std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  transfer.Active();
  const std::string_view line(data, n);
  if (line.starts_with("HTTP/")) transfer.raw_headers.clear();
  transfer.raw_headers.append(line);
  return n;
}

// Called once the connection stands, before the request is sent: from here the stall
// limit applies instead of the connect time-out.
int Connected(void* user, char*, char*, int, int) {
  auto& transfer = *static_cast<Transfer*>(user);
  transfer.connected = true;
  transfer.Active();
  return CURL_PREREQFUNC_OK;
}

// Gives up on a stop request, and when sending or receiving has stalled too long.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.stop.stop_requested()) return 1;
  if (uploaded != transfer.uploaded) {
    transfer.uploaded = uploaded;
    transfer.Active();
  }
  const bool stalled =
      std::chrono::steady_clock::now() - transfer.last_activity > transfer.stall_limit;
  return transfer.connected && stalled ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// How a transfer that libcurl ended with `result` ended.
HttpOutcome OutcomeOf(CURLcode result, const Transfer& transfer) {
  switch (result) {
    case CURLE_OK:
      return HttpOutcome::kComplete;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return HttpOutcome::kNoConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpOutcome::kTimedOut;
    case CURLE_ABORTED_BY_CALLBACK:
      return transfer.stop.stop_requested() ? HttpOutcome::kStopped : HttpOutcome::kTimedOut;
    case CURLE_WRITE_ERROR:
      return transfer.too_large ? HttpOutcome::kTooLarge : HttpOutcome::kBroken;
    default:
      return HttpOutcome::kBroken;
  }
}

// Runs the transfer; sets call.outcome and call.status_code.
void Perform(HttpCall& call, const UrlParts& parts, std::chrono::milliseconds timeout,
             Transfer& transfer) {
  call.outcome = HttpOutcome::kNotSent;
  call.status_code = 0;
  if (parts.host.empty() || !std::all_of(parts.host.begin(), parts.host.end(), IsHostByte)) {
    return;
  }
  if (parts.port < 0 || parts.port > 65535 || !IsPlainToken(parts.object)) return;
  if (call.use_proxy && (call.proxy.empty() || !IsPlainToken(call.proxy))) return;
  const std::string_view method = call.method;
  const std::string_view headers = call.headers;

  InitCurlOnce();
  const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return;
  CURL* const h = curl.get();

  const int port = parts.port == 0 ? kDefaultPort : parts.port;
  const std::string origin = ConcatText({"http://", parts.host, ":", IntToText(port)});
  // A proxy is asked for the whole address, a server for the object only; either is sent
  // exactly as the URL wrote it.
  const std::string target =
      call.use_proxy ? ConcatText({"http://", parts.host,
                                   port == kDefaultPort ? "" : ConcatText({":", IntToText(port)}),
                                   parts.object})
                     : parts.object;
  const std::string url = origin + "/";
  const std::string proxy = call.use_proxy ? call.proxy : std::string();

  curl_slist* raw_list = nullptr;
  for (const GbkText& line : SplitText(headers, "\r\n")) {
    if (!line.empty()) raw_list = curl_slist_append(raw_list, line.c_str());
  }
  // libcurl adds lines of its own unless told not to: the request sends only the lines
  // above (besides Host and User-Agent).
  raw_list = curl_slist_append(raw_list, "Expect:");
  const bool is_get = TextEquals(method, "GET");
  if (!is_get && call.body.empty()) {
    raw_list = curl_slist_append(raw_list, "Content-Type:");
    raw_list = curl_slist_append(raw_list, "Content-Length:");
  }
  const std::unique_ptr<curl_slist, CurlDeleter> header_list(raw_list);
  const std::string method_text(method);

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_REQUEST_TARGET, target.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str());  // "" goes directly
  curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  curl_easy_setopt(h, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
  if (call.deadline.count() > 0) {
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(call.deadline.count()));
  }
  if (!is_get) {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_text.c_str());
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, call.body.data());
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, WriteHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, Connected);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  const CURLcode result = curl_easy_perform(h);
  // The read that finds the end of the body is a read like the others.
  ProcessPendingEventsThrottled();
  long status_code = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status_code);
  call.status_code = static_cast<int>(status_code);
  call.outcome = OutcomeOf(result, transfer);
}

}  // namespace

UrlParts SplitUrl(std::string_view url) {
  UrlParts parts;
  const int length = ByteLength(url);
  if (CompareText(LeftBytes(url, 7), "http://", CaseRule::kIgnoreAsciiCase) == 0) {
    const int p = FindText(url, "/", 8);
    parts.host_part = p <= 0 ? RightBytes(url, length - 7) : MidBytes(url, 8, p - 8);
  } else {
    const int p = FindText(url, "/", 1);
    parts.host_part = p <= 0 ? GbkText(url) : LeftBytes(url, p - 1);
  }
  const int c = FindText(parts.host_part, ":", 1);
  parts.host = AsciiLower(c > 0 ? LeftBytes(parts.host_part, c - 1) : parts.host_part);
  parts.port_text =
      c > 0 ? RightBytes(parts.host_part, ByteLength(parts.host_part) - c) : GbkText("80");
  parts.port = TruncateToInt(ParseNumber(parts.port_text));
  const int a = FindText(url, parts.host, 1);
  const int b = FindText(url, "/", a);
  parts.object = b <= 0 ? GbkText("/") : RightBytes(url, length - b + 1);
  return parts;
}

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds timeout) : timeout_(timeout) {}

GbkText CurlHttpClient::HttpRequest(HttpCall& call) const {
  const UrlParts parts = SplitUrl(call.url);
  call.method = RequestMethod(call.method);
  call.headers = RequestHeaders(call.url, call.method, call.headers, call.body);

  Transfer transfer;
  transfer.stall_limit = timeout_;
  transfer.stop = call.stop;
  Perform(call, parts, timeout_, transfer);
  const bool complete = call.outcome == HttpOutcome::kComplete;
  if (call.want_raw_headers) {
    const GbkText raw = BytesToText(transfer.raw_headers);
    call.raw_headers = raw.empty() || raw.size() + 1 > kRawHeaderBuffer
                           ? SpaceText(static_cast<int>(kRawHeaderBuffer))
                           : raw;
  }
  return complete ? BytesToText(transfer.body) : GbkText();
}

}  // namespace qinghe
