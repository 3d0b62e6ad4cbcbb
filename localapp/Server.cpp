#include "Server.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "BrowserDemos.h"
#include "ConnectionStampingQueue.h"
#include "DemoPages.h"
#include "DialogDemos.h"
#include "DropFolder.h"
#include "ErrorPage.h"
#include "HostDemos.h"
#include "ImportPage.h"
#include "LocalFileLink.h"
#include "OstrelConstants.h"
#include "Routes.h"
#include "SessionDemos.h"
#include "StartPage.h"

namespace ostrel::localapp {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json";
constexpr const char* kPlainText = "text/plain; charset=utf-8";
// Form posts are small; anything bigger is not a browser using these pages.
constexpr std::size_t kMaxRequestBody = std::size_t{1} << 20;
// Each connection holds a thread while it is read: the engine keeps a few open at once, and a
// handful of slow clients must not leave a page waiting. Past these, a connection waits at
// most one head's deadline for a thread.
constexpr std::size_t kServingThreads = 32;

// Route paths are matched as regular expressions by the library, and ".php" must not
// match "Xphp".
std::string ExactPattern(std::string_view path) {
  constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
  std::string pattern;
  for (const char c : path) {
    if (kSpecial.find(c) != std::string_view::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  return pattern;
}

std::optional<std::size_t> CountParameter(const httplib::Request& request, const char* name) {
  if (!request.has_param(name)) {
    return std::nullopt;
  }
  const std::string text = request.get_param_value(name);
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::string FormField(const httplib::Request& request, const char* name) {
  if (request.is_multipart_form_data()) {
    return request.has_file(name) ? request.get_file_value(name).content : std::string();
  }
  return request.get_param_value(name);
}

void SetErrorPage(httplib::Response& response, int status, std::string_view message) {
  response.status = status;
  response.set_content(RenderErrorPage(status, message), kHtml);
}

// Refused before its body is read: the body, if any, must not be taken for the next request,
// so the connection ends with the answer.
void Refuse(httplib::Response& response, int status, std::string_view message) {
  SetErrorPage(response, status, message);
  response.set_header("Connection", "close");
  GuardedHttpServer::CloseConnectionAfterResponse();
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowercase) {
  return std::equal(
      text.begin(), text.end(), lowercase.begin(), lowercase.end(),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// The library inflates gzip, deflate and brotli bodies whole before it compares any size with
// the limit, so a small request could make it hold gigabytes. Only "identity" is taken.
bool HasEncodedBody(const httplib::Request& request) {
  const std::size_t count = request.get_header_value_count("Content-Encoding");
  for (std::size_t i = 0; i < count; ++i) {
    const std::string value = request.get_header_value("Content-Encoding", i);
    std::string_view codings = value;
    while (!codings.empty()) {
      const auto comma = codings.find(',');
      const std::string_view coding = Trimmed(codings.substr(0, comma));
      if (!coding.empty() && !EqualsIgnoringCase(coding, "identity")) {
        return true;
      }
      codings = comma == std::string_view::npos ? std::string_view() : codings.substr(comma + 1);
    }
  }
  return false;
}

// The library limits a body by its Content-Length only: a chunked body, or one that runs to
// the end of the connection, it would hold whole, however long.
bool HasUnboundedBody(const httplib::Request& request) {
  return request.has_header("Transfer-Encoding") ||
         (request.method == "POST" && !request.has_header("Content-Length"));
}

// Keeps the library's default SO_REUSEPORT out: with it a second instance could bind the
// same port and silently take a share of the requests.
void AllowOnlyAddressReuse(socket_t socket) {
  const int yes = 1;
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

// kSlowDownloadBytes a slice at a time, pausing after each, as a large file
// from a slow server arrives.
void SendSlowly(httplib::Response& response, const std::string& contentType) {
  response.set_content_provider(
      kSlowDownloadBytes, contentType,
      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
        if (offset >= kSlowDownloadBytes) return false;
        if (offset > 0)
          std::this_thread::sleep_for(std::chrono::milliseconds(kSlowDownloadPauseMs));
        const std::string slice(std::min(kSlowDownloadSlice, kSlowDownloadBytes - offset), 'x');
        return sink.write(slice.data(), slice.size());
      });
}

}  // namespace

LocalAppServer::LocalAppServer(ServerConfig config)
    : config_(std::move(config)), localFileLink_(MakeLocalFileLink(config_.demoDocumentPath)) {
  http_.set_socket_options(AllowOnlyAddressReuse);
  http_.set_payload_max_length(kMaxRequestBody);
  http_.set_default_headers({{"X-Content-Type-Options", "nosniff"}, {"Cache-Control", "no-store"}});

  http_.new_task_queue = [this] {
    auto* queue = new ConnectionStampingQueue(
        std::make_unique<httplib::ThreadPool>(kServingThreads), beacons_);
    // The serving loop has begun when it asks for its queue; a Stop() that came earlier found
    // nothing to stop and is carried out now.
    if (stopRequested_) {
      http_.stop();
    }
    return queue;
  };

  http_.SetRefusalPage(
      [](int status, const std::string& message) { return RenderErrorPage(status, message); });
  http_.set_pre_routing_handler(
      [this](const auto& request, auto& response) { return ScreenRequest(request, response); });
  http_.set_error_handler([](const httplib::Request& /*request*/, httplib::Response& response) {
    if (response.body.empty()) {
      SetErrorPage(response, response.status, "The request could not be answered.");
    }
  });
  http_.set_exception_handler([](const httplib::Request& /*request*/, httplib::Response& response,
                                 const std::exception_ptr& /*error*/) {
    SetErrorPage(response, 500, "The page failed to render.");
  });

  AddPageRoutes();
  AddImportRoutes();
  AddFormRoutes();
  AddBeaconRoutes();
}

std::optional<int> LocalAppServer::Bind(int port) {
  const std::string host(kLocalAppHost);
  const int bound =
      port == 0 ? http_.bind_to_any_port(host) : (http_.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    return std::nullopt;
  }
  ownOrigin_ = "http://" + host + ":" + std::to_string(bound);
  return bound;
}

bool LocalAppServer::Run() { return !ownOrigin_.empty() && http_.listen_after_bind(); }

void LocalAppServer::Stop() {
  stopRequested_ = true;
  http_.stop();
}

void LocalAppServer::AddRoute(std::string_view method, std::string_view path, Handler handler) {
  methodsByPath_[std::string(path)].emplace_back(method);
  if (method == "GET") {
    http_.Get(ExactPattern(path), std::move(handler));
  } else {
    http_.Post(ExactPattern(path), std::move(handler));
  }
}

// Runs before the body is read: unknown paths, wrong methods, bodies the library would hold
// whole and foreign posts end here.
httplib::Server::HandlerResponse LocalAppServer::ScreenRequest(const httplib::Request& request,
                                                               httplib::Response& response) const {
  using Outcome = httplib::Server::HandlerResponse;
  const auto known = methodsByPath_.find(request.path);
  if (known == methodsByPath_.end()) {
    Refuse(response, 404, "There is no page at this address.");
    return Outcome::Handled;
  }
  const std::vector<std::string>& methods = known->second;
  const std::string method = request.method == "HEAD" ? "GET" : request.method;
  if (std::find(methods.begin(), methods.end(), method) == methods.end()) {
    std::string allowed;
    for (const std::string& each : methods) {
      allowed += (allowed.empty() ? "" : ", ") + each + (each == "GET" ? ", HEAD" : "");
    }
    response.set_header("Allow", allowed);
    Refuse(response, 405, "This page does not accept " + request.method + " requests.");
    return Outcome::Handled;
  }
  if (HasEncodedBody(request)) {
    response.set_header("Accept-Encoding", "identity");
    Refuse(response, 415, "Request bodies are taken without content coding only.");
    return Outcome::Handled;
  }
  if (HasUnboundedBody(request)) {
    Refuse(response, 411, "A request body needs its length given in Content-Length.");
    return Outcome::Handled;
  }
  if (request.method == "POST" && !IsSameOrigin(request)) {
    Refuse(response, 403, "Only pages of this application may send this form.");
    return Outcome::Handled;
  }
  return Outcome::Unhandled;
}

// Browsers name the page that caused a request in Origin (or at least Referer); a request
// without either does not come from another site's page. The fixed address is compared, not
// the Host header, which a rebound DNS name would control.
bool LocalAppServer::IsSameOrigin(const httplib::Request& request) const {
  if (request.has_header("Origin")) {
    return request.get_header_value("Origin") == ownOrigin_;
  }
  if (request.has_header("Referer")) {
    const std::string referer = request.get_header_value("Referer");
    return referer == ownOrigin_ || referer.starts_with(ownOrigin_ + "/");
  }
  return true;
}

void LocalAppServer::AddPageRoutes() {
  const auto page = [this](std::string_view path, std::string html) {
    AddRoute("GET", path, [html = std::move(html)](const auto& /*request*/, auto& response) {
      response.set_content(html, kHtml);
    });
  };
  AddRoute("GET", routes::kStart, [this](const httplib::Request& request, auto& response) {
    if (config_.startRedirect) {
      response.set_redirect(*config_.startRedirect, 303);
      return;
    }
    response.set_content(RenderStartPage(!request.has_param("nopopup"), localFileLink_), kHtml);
  });
  page(routes::kLocalFileDemo, RenderLocalFilePage(localFileLink_, config_.demoDocumentPath));
  page(routes::kCallDemo, RenderCallPage());
  page(routes::kIframeDemo, RenderIframePage());
  page(routes::kFramesetDemo, RenderFramesetPage());
  page(routes::kFrameContent, RenderFrameContentPage());
  page(routes::kTallDemo, RenderTallPage());
  page(routes::kDeadLinkDemo, RenderDeadLinkPage(config_.deadPort));
  page(routes::kCloseDemo, RenderClosePage());
  page(routes::kDragDemo, RenderDragPage());
  std::vector<FixedResponse> fixedResponses = BrowserDemoResponses();
  for (FixedResponse& fixed : DialogDemoResponses()) fixedResponses.push_back(std::move(fixed));
  for (FixedResponse& host : HostDemoResponses()) fixedResponses.push_back(std::move(host));
  for (FixedResponse& fixed : fixedResponses) {
    AddRoute("GET", fixed.path,
             [fixed = std::move(fixed)](const auto& /*request*/, auto& response) {
               if (!fixed.disposition.empty())
                 response.set_header("Content-Disposition", fixed.disposition);
               if (fixed.slow) {
                 SendSlowly(response, fixed.contentType);
                 return;
               }
               if (!fixed.breaksOff) {
                 response.set_content(fixed.body, fixed.contentType);
                 return;
               }
               // Announces twice the body's length, sends the body, then hangs up.
               response.set_content_provider(
                   2 * fixed.body.size(), fixed.contentType,
                   [body = fixed.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                     if (offset >= body.size()) return false;
                     sink.write(body.data() + offset, body.size() - offset);
                     return true;
                   });
             });
  }
  AddRoute("GET", routes::kPlainTextDemo, [](const auto& /*request*/, auto& response) {
    response.set_content(PlainTextDocument(), kPlainText);
  });
  page(routes::kLeavePageDemo, RenderLeavePage());
  page(routes::kScrollDemo, RenderScrollPage());
  AddCookieRoutes();
}

// The cookie demo's beacons name the demo cookies each showing of the list
// carried: `shown /demo/cookies/has/<name>`.
void LocalAppServer::AddCookieRoutes() {
  AddRoute("GET", routes::kCookiesSet, [](const auto& /*request*/, auto& response) {
    for (const std::string& cookie : DemoCookieHeaders()) response.set_header("Set-Cookie", cookie);
    response.set_redirect(std::string(routes::kCookiesDemo), 303);
  });
  AddRoute("GET", routes::kCookiesDemo, [this](const httplib::Request& request, auto& response) {
    const std::vector<std::string> names = DemoCookiesIn(request.get_header_value("Cookie"));
    for (const std::string& name : names)
      beacons_.RecordOpen("shown " + std::string(routes::kCookiesDemo) + "/has/" + name);
    response.set_content(RenderCookiesPage(names), kHtml);
  });
}

void LocalAppServer::AddImportRoutes() {
  AddRoute("GET", routes::kImport, [this](const httplib::Request& request, auto& response) {
    beacons_.Record(kImportPageBeaconName);
    std::optional<ClearOutcome> lastClear;
    if (const auto removed = CountParameter(request, "removed")) {
      lastClear = ClearOutcome{*removed, CountParameter(request, "failed").value_or(0)};
    }
    response.set_content(
        RenderImportPage(config_.dropFolder, ListDropFolder(config_.dropFolder), lastClear), kHtml);
  });
  AddRoute("POST", routes::kImport, [this](const httplib::Request& request, auto& response) {
    if (request.get_param_value("action") != "clear") {
      SetErrorPage(response, 400, "Unknown action.");
      return;
    }
    const ClearResult result = ClearDropFolder(config_.dropFolder);
    // Redirect so that reloading the page does not send the form again.
    response.set_redirect(std::string(routes::kImport) +
                              "?removed=" + std::to_string(result.removed) +
                              "&failed=" + std::to_string(result.failed),
                          303);
  });
}

void LocalAppServer::AddFormRoutes() {
  AddRoute("GET", routes::kFormDemo, [](const auto& /*request*/, auto& response) {
    response.set_content(RenderFormPage(std::nullopt), kHtml);
  });
  AddRoute("POST", routes::kFormDemo, [this](const httplib::Request& request, auto& response) {
    FormRecord record;
    {
      const std::lock_guard lock(formMutex_);
      formRecord_.last = {FormField(request, "field-a"), FormField(request, "field-b"),
                          FormField(request, "field-notes")};
      ++formRecord_.count;
      record = formRecord_;
    }
    response.set_content(RenderFormPage(record), kHtml);
  });
  AddRoute("GET", routes::kLastFormApi, [this](const auto& /*request*/, auto& response) {
    const std::lock_guard lock(formMutex_);
    response.set_content(ToJson(formRecord_), kJson);
  });
}

void LocalAppServer::AddBeaconRoutes() {
  AddRoute("GET", routes::kFirstPaintBeacon, [this](const auto& /*request*/, auto& response) {
    beacons_.Record(kFirstPaintBeaconName);
    response.status = 204;
  });
  // Every page reports each showing, a return from the history included; tests
  // read the names back as "shown <path>".
  AddRoute("GET", routes::kShownBeacon, [this](const httplib::Request& request, auto& response) {
    const std::string path = request.get_param_value("path");
    const bool plain = !path.empty() && path.size() <= 200 && path.front() == '/' &&
                       path.find_first_not_of(
                           "abcdefghijklmnopqrstuvwxyz"
                           "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-") == std::string::npos;
    if (plain) beacons_.RecordOpen("shown " + path);
    response.status = plain ? 204 : 400;
  });
  AddRoute("GET", routes::kBeaconsApi, [this](const auto& /*request*/, auto& response) {
    response.set_content(beacons_.ToJson(), kJson);
  });
}

}  // namespace ostrel::localapp
