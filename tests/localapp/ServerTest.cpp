/*
 * Starts the demo server inside the test process, on a port the system picks, and checks its
 * pages, files, limits and stored state through real connections. The fixture gives each test a
 * fresh temporary folder, demo document and server, so counts and logs start empty. The server
 * runs on a thread of its own while the test body acts as the client, and tearing down stops it
 * and joins that thread. Ordinary requests go through the HTTP library's client; malformed,
 * oversized or slow ones are written to a socket byte by byte.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "DemoDocument.h"
#include "OstrelConstants.h"
#include "RawHttp.h"
#include "Server.h"
#include "SessionDemos.h"
#include "support/TempFolder.h"

namespace ostrel::localapp {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary that closes at the end of its statement. The time is therefore set
// after the last write, which would otherwise overwrite it with the present.
void WriteFile(const fs::path& path, const std::string& content,
               std::chrono::seconds age = std::chrono::seconds(0)) {
  std::ofstream(path) << content;
  fs::last_write_time(path, fs::file_time_type::clock::now() - age);
}

class ServerTest : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dropFolder_);
    // The space and the non-ASCII letter in the folder's name make the start page's link need both
    // kinds of escape.
    document_ = WriteDemoDocument((temp_.Path() / "docs \xC3\xA4").string());
    ASSERT_EQ(document_.error, "");
    server_ = std::make_unique<LocalAppServer>(
        ServerConfig{dropFolder_.string(), document_.path, kDeadPort});
    // Binding comes before the thread starts, so the port is known when the test body begins. Port
    // 0 lets the system choose, and tests running side by side do not collide.
    const auto port = server_->Bind(0);
    ASSERT_TRUE(port.has_value());
    port_ = *port;
    serving_ = std::thread([this] { server_->Run(); });
  }

  void TearDown() override {
    server_->Stop();
    // The test framework calls this even when SetUp stopped at a failed Bind, and then there is no
    // thread to join.
    if (serving_.joinable()) {
      serving_.join();
    }
  }

  // Each call makes a new client, so requests from separate calls do not share a connection.
  [[nodiscard]] httplib::Client Client() const {
    return httplib::Client(std::string(kLocalAppHost), port_);
  }
  [[nodiscard]] std::string Origin() const {
    return "http://" + std::string(kLocalAppHost) + ":" + std::to_string(port_);
  }
  // Uses EXPECT because an ASSERT cannot return from a function with a value. After a failure the
  // caller goes on with whatever body came, or with an empty one.
  std::string GetBody(const std::string& path) {
    const auto result = Client().Get(path);
    EXPECT_TRUE(result && result->status == 200) << path;
    return result ? result->body : std::string();
  }

  static constexpr int kDeadPort = 1201;
  // Must stay declared before dropFolder_, whose initialiser uses it. Members are destroyed in
  // reverse order, so the folder also outlives the server.
  test_support::TempFolder temp_{"ostrel-localapp"};
  fs::path dropFolder_ = temp_.Path() / "drop";
  DemoDocument document_;
  std::unique_ptr<LocalAppServer> server_;
  std::thread serving_;
  int port_ = 0;
};

TEST_F(ServerTest, StartPageCarriesDesktopLinksAndPopupUnlessNopopup) {
  EXPECT_TRUE(fs::exists(document_.path));
  // The temporary folder's own path is put in unescaped, so this holds only while that path has no
  // character that needs an escape.
  const std::string expectedLink = std::string(kLocalFilePrefix) + temp_.Path().string() +
                                   "/docs%20%C3%A4/Demo%20Notiz%20%C3%A4.txt";

  const std::string withPopup = GetBody("/");
  const std::string withoutPopup = GetBody(std::string(kStartPath));
  EXPECT_NE(withPopup.find("id=\"welcome-popup\""), std::string::npos);
  EXPECT_EQ(withoutPopup.find("id=\"welcome-popup\""), std::string::npos);
  EXPECT_NE(withoutPopup.find("id=\"local-file-link\" href=\"" + expectedLink + "\""),
            std::string::npos);
  EXPECT_NE(withoutPopup.find("id=\"call-link\" href=\"" + std::string(kCallPrefix) + "+"),
            std::string::npos);
}

TEST_F(ServerTest, DemoPagesCarryTheirElements) {
  const struct {
    const char* path;
    std::string marker;
  } cases[] = {
      {"/demo/local-file", "id=\"local-file-path\""},
      {"/demo/call", "id=\"call-link\""},
      {"/demo/iframe", "id=\"inner-frame\" src=\"/demo/frame-content\""},
      {"/demo/frameset", "<frameset"},
      {"/demo/frame-content", "id=\"frame-text\""},
      {"/demo/form", "id=\"field-notes\""},
      {"/demo/tall", "id=\"huge-content\""},
      {"/demo/dead-link", "href=\"http://127.0.0.1:" + std::to_string(kDeadPort) + "/\""},
      {"/demo/close", "id=\"close-window\""},
      {"/demo/drag", "id=\"drag-file\" draggable=\"true\""},
      {"/demo/leave-page", "addEventListener('beforeunload'"},
      {"/demo/scroll", "id=\"long-content\""},
  };
  for (const auto& each : cases) {
    EXPECT_NE(GetBody(each.path).find(each.marker), std::string::npos) << each.path;
  }
  const auto text = Client().Get("/demo/plain.txt");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  // Taller than any window the end-to-end tests use, whatever the fonts.
  EXPECT_GE(std::count(text->body.begin(), text->body.end(), '\n'), 200);
}

// The pages and files of what a browser does beyond showing pages.
// The pages also run in the Windows control's engine (document mode 11,
// ECMAScript 5): one arrow function stops a whole script there, and CSS
// variables leave colours unset. Every page the start page leads to is read.
TEST_F(ServerTest, PagesKeepToWhatTheWindowsControlRuns) {
  std::vector<std::string> paths = {"/", std::string(kImportPath)};
  const std::string start = GetBody("/");
  // The closing quote must follow the path directly, so links with a query or a fragment are not
  // collected.
  const std::regex link("href=\"(/demo/[^\"?#]*)\"");
  for (std::sregex_iterator at(start.begin(), start.end(), link), end; at != end; ++at)
    paths.push_back((*at)[1]);
  // Guards against a pattern that no longer matches the start page. With the two fixed paths, at
  // least nine links must have been found, or the loop below would prove little.
  ASSERT_GT(paths.size(), 10U);
  // These are looked for inside script elements only, since words such as "let" or "class" also
  // occur in ordinary page text. The second pattern goes over the whole page because it covers
  // style rules too.
  const std::regex newSyntax(R"(=>|`|\b(let|const|class)\s+[A-Za-z_$])");
  const std::regex missingApi(R"(URLSearchParams|new URL\(|var\(--|\binset:|\.remove\(\))");
  for (const std::string& path : paths) {
    const auto page = Client().Get(path);
    ASSERT_TRUE(page) << path;
    // The start page may also lead to plain files, which have no scripts or styles to check.
    if (page->get_header_value("Content-Type").find("text/html") != 0) continue;
    std::smatch found;
    EXPECT_FALSE(std::regex_search(page->body, found, missingApi)) << path << ": " << found[0];
    const std::string& body = page->body;
    // Takes the text between the end of each opening script tag and its closing tag. A tag that is
    // never closed fails the test instead of being skipped.
    for (auto open = body.find("<script"); open != std::string::npos;
         open = body.find("<script", open + 1)) {
      const auto from = body.find('>', open);
      const auto to = body.find("</script>", open);
      ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << path;
      const std::string code = body.substr(from + 1, to - from - 1);
      EXPECT_FALSE(std::regex_search(code, found, newSyntax)) << path << ": " << found[0];
    }
  }
}

TEST_F(ServerTest, BrowserDemosOfferCallLinksDownloadsAndWindows) {
  EXPECT_NE(GetBody("/demo/page-kept").find("href=\"http://files.localhost/callto:+4930123456\""),
            std::string::npos);
  EXPECT_NE(GetBody("/demo/download").find("id=\"download-broken\""), std::string::npos);
  const std::string windows = GetBody("/demo/new-window");
  for (const char* marker : {"window.open(", "id=\"blank-link\"", "target=\"_blank\"",
                             "href=\"http://www.example.com/\""})
    EXPECT_NE(windows.find(marker), std::string::npos) << marker;

  const auto report = Client().Get("/demo/download/report.txt");
  ASSERT_TRUE(report);
  EXPECT_EQ(report->get_header_value("Content-Disposition"), "attachment; filename=\"report.txt\"");
  EXPECT_EQ(report->body, "Quarterly report\n1 2 3\n");
  const auto planted = Client().Get("/demo/download/planted");
  ASSERT_TRUE(planted);
  // The suggested name climbs out of the folder, and the server must send it as it stands, so that
  // a browser opening the demo has to deal with it.
  EXPECT_NE(planted->get_header_value("Content-Disposition").find("../../.config/autostart/"),
            std::string::npos);
  // Half the announced length, then the connection ends: no complete response.
  const auto broken = Client().Get("/demo/download/broken.bin");
  // The full length would be 131072 bytes. A failed request, another status or a shorter body all
  // count as incomplete, so the test does not depend on how the client reports the break.
  EXPECT_FALSE(broken && broken->status == 200 && broken->body.size() == 2 * 64 * 1024);
}

// The cookie demo: the setting answer sets a lasting and a session cookie, and
// the list reports just the demo cookies a request carries, whatever else is there.
TEST_F(ServerTest, CookieDemoSetsTwoCookiesAndReportsThoseItIsSent) {
  const auto set = Client().Get("/demo/cookies/set");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->status, 303);
  EXPECT_EQ(set->get_header_value("Location"), "/demo/cookies");
  // The order matters below: the first header is the lasting cookie, the second the session one.
  // Max-Age counts seconds, so 864000 is ten days.
  ASSERT_EQ(set->get_header_value_count("Set-Cookie"), 2U);
  EXPECT_NE(set->get_header_value("Set-Cookie", 0).find("ostrel-lasting=1; Max-Age=864000"),
            std::string::npos);
  EXPECT_EQ(set->get_header_value("Set-Cookie", 1).find("Max-Age"), std::string::npos)
      << "the session cookie has no lifetime of its own";

  // Names are compared whole and with the blanks around them removed, so "ostrel-lasting-not" does
  // not count. Pairs without a name and pieces without "=" are passed over.
  const struct {
    const char* header;
    std::vector<std::string> names;
  } cases[] = {
      {"ostrel-lasting=1; ostrel-session=1", {"ostrel-lasting", "ostrel-session"}},
      {"other=2;ostrel-session=1", {"ostrel-session"}},
      {" ostrel-lasting = 1 ;x", {"ostrel-lasting"}},
      {"ostrel-lasting-not=1; =; ;", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DemoCookiesIn(c.header), c.names) << c.header;

  const auto list = Client().Get("/demo/cookies", {{"Cookie", "ostrel-lasting=1; other=3"}});
  ASSERT_TRUE(list && list->status == 200);
  EXPECT_NE(list->body.find("<li class=\"cookie\">ostrel-lasting</li>"), std::string::npos);
  // The client fetches the page only and loads nothing the page refers to, so these entries come
  // from the server's handling of the list request itself.
  const std::string beacons = GetBody("/api/beacons");
  EXPECT_NE(beacons.find("\"shown /demo/cookies/has/ostrel-lasting\""), std::string::npos);
  EXPECT_EQ(beacons.find("/demo/cookies/has/ostrel-session"), std::string::npos);
  EXPECT_EQ(beacons.find("/demo/cookies/has/other"), std::string::npos);
}

TEST_F(ServerTest, ImportPageListsFilesNewestFirstAsText) {
  // Set ages of 300, 100 and 0 seconds fix the order without any waiting between the writes.
  WriteFile(dropFolder_ / "old.txt", "o", std::chrono::seconds(300));
  WriteFile(dropFolder_ / "<img src=x onerror=alert(1)>.txt", "xx", std::chrono::seconds(100));
  WriteFile(dropFolder_ / "new.txt", "nnn");

  const std::string page = GetBody(std::string(kImportPath));
  EXPECT_EQ(page.find("<img src=x"), std::string::npos);
  const auto newest = page.find(">new.txt<");
  const auto middle = page.find(">&lt;img src=x onerror=alert(1)&gt;.txt<");
  const auto oldest = page.find(">old.txt<");
  // Checking the last position is enough. A name that is missing has the largest possible
  // position, so it would fail one of the comparisons that follow.
  ASSERT_NE(oldest, std::string::npos);
  EXPECT_LT(newest, middle);
  EXPECT_LT(middle, oldest);

  // A missing folder is reported on a page with status 200, which GetBody checks, and not as a
  // server error.
  fs::remove_all(dropFolder_);
  EXPECT_NE(GetBody(std::string(kImportPath)).find("id=\"drop-folder-missing\""),
            std::string::npos);
}

// A known path with a method it does not take gives 405, an unknown one 404, and climbing with
// ".." finds nothing. HEAD is answered wherever the page has a GET.
TEST_F(ServerTest, UnknownPathsAre404AndWrongMethods405) {
  const struct {
    const char* method;
    const char* path;
    int status;
  } cases[] = {
      {"GET", "/nowhere", 404},
      {"GET", "/html/Tebrak/GetImportedXphp", 404},
      {"GET", "/demo/../../etc/passwd", 404},
      {"POST", "/", 405},
      {"PUT", "/demo/form", 405},
      {"DELETE", "/api/last-form", 405},
      {"HEAD", "/demo/tall", 200},
  };
  for (const auto& each : cases) {
    httplib::Request request;
    request.method = each.method;
    request.path = each.path;
    const auto result = Client().send(request);
    ASSERT_TRUE(result) << each.method << ' ' << each.path;
    EXPECT_EQ(result->status, each.status) << each.method << ' ' << each.path;
  }
}

TEST_F(ServerTest, FormSubmissionCanBeReadBackAsJson) {
  const httplib::Params fields = {{"field-a", R"(say "hi")"},
                                  {"field-b", R"(back\slash </script>)"},
                                  {"field-notes", "line 1\r\nline 2\t\xC3\xA4"}};
  const auto posted = Client().Post("/demo/form", {{"Origin", Origin()}}, fields);
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 200);
  // The answer page escapes the markup for HTML, while the JSON below keeps "</script>" as it was
  // and escapes only quotes, backslashes and control characters.
  EXPECT_NE(posted->body.find("back\\slash &lt;/script&gt;"), std::string::npos);

  // Compared as a whole string, so the order of the fields counts too. The count is 1 because this
  // test's server has seen no other form.
  EXPECT_EQ(GetBody("/api/last-form"),
            R"({"count":1,"field-a":"say \"hi\"","field-b":"back\\slash </script>",)"
            "\"field-notes\":\"line 1\\r\\nline 2\\t\xC3\xA4\"}");
}

TEST_F(ServerTest, ClearRemovesOnlyRegularFilesOfTheDropFolder) {
  const fs::path outside = temp_.Path() / "outside.txt";
  WriteFile(outside, "keep");
  WriteFile(dropFolder_ / "a.txt", "a");
  WriteFile(dropFolder_ / "b.txt", "b");
  // The link and the subfolder must both survive. Following the link would delete a file outside
  // the folder, and descending would delete inner.txt.
  fs::create_symlink(outside, dropFolder_ / "link-to-outside.txt");
  fs::create_directory(dropFolder_ / "sub");
  WriteFile(dropFolder_ / "sub" / "inner.txt", "inner");
  const httplib::Params clear = {{"action", "clear"}};

  // A post from another origin is refused with 403 before anything is deleted, so the same files
  // are still there for the second request.
  const auto foreign =
      Client().Post(std::string(kImportPath), {{"Origin", "http://evil.example"}}, clear);
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 403);
  EXPECT_TRUE(fs::exists(dropFolder_ / "a.txt"));

  // Without an Origin header the Referer decides, and its path does not matter. Two removals are
  // reported, for a.txt and b.txt.
  const auto own = Client().Post(std::string(kImportPath), {{"Referer", Origin() + "/x"}}, clear);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 303);
  EXPECT_NE(own->get_header_value("Location").find("removed=2"), std::string::npos);
  EXPECT_FALSE(fs::exists(dropFolder_ / "a.txt"));
  EXPECT_FALSE(fs::exists(dropFolder_ / "b.txt"));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(dropFolder_ / "sub" / "inner.txt"));
}

TEST_F(ServerTest, BeaconsAreStampedWithTheMonotonicClock) {
  // The server runs in this process and on the same clock, so its stamps can be compared directly
  // with this one.
  const auto before = MonotonicNowNs();
  const auto beacon = Client().Get("/beacon/first-paint");
  ASSERT_TRUE(beacon);
  EXPECT_EQ(beacon->status, 204);

  const std::string json = GetBody("/api/beacons");
  // Finds the first time listed for a name, or -1 if the name is absent, which fails the lower
  // bounds below. The name goes into the pattern unescaped, so it must hold no special characters.
  const auto firstTime = [&json](const std::string& name) -> long long {
    std::smatch match;
    const bool found = std::regex_search(json, match, std::regex("\"" + name + "\":\\[(\\d+)"));
    return found ? std::stoll(match[1]) : -1;
  };
  EXPECT_GE(firstTime("first-paint"), before) << json;
  EXPECT_GE(firstTime("first-request"), 0) << json;
  EXPECT_LE(firstTime("first-request"), firstTime("first-paint")) << json;
}

// What a request may make the server hold is bounded before any of it is read: bodies the
// library would inflate or read without a length, and heads over the limits, are refused with
// a status of their own, and the connection ends so that an unread body is never taken for the
// next request.
TEST_F(ServerTest, RequestsTheServerWouldHoldWholeAreRefusedAndEndTheirConnection) {
  const std::string form = "field-a=1";
  // "Connection: close" makes the server end the connection after its answer. Otherwise
  // ExchangeRaw would keep reading until the server closed an idle connection or its own time
  // limit ran out.
  const auto post = [&form](const std::string& headers) {
    return "POST /demo/form HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n" + form;
  };
  const std::string length = "Content-Length: " + std::to_string(form.size()) + "\r\n";
  const auto get = [](const std::string& target, const std::string& headers) {
    return "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n";
  };
  const auto fields = [](std::size_t count) {
    std::string lines;
    for (std::size_t i = 0; i < count; ++i) {
      lines += "X-Field-" + std::to_string(i) + ": value\r\n";
    }
    return lines;
  };
  const std::string longLine = "X-Long: " + std::string(70 * 1024, 'a') + "\r\n";
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"plain form", post(length), 200},
      {"identity coding", post(length + "Content-Encoding: identity\r\n"), 200},
      {"gzip coding", post(length + "Content-Encoding: gzip\r\n"), 415},
      {"brotli after identity", post(length + "Content-Encoding: identity, br\r\n"), 415},
      {"deflate in a second header",
       post(length + "Content-Encoding: identity\r\nContent-Encoding: Deflate\r\n"), 415},
      {"coding on a GET", get("/demo/form", "Content-Encoding: gzip\r\n"), 415},
      {"chunked body", post("Transfer-Encoding: chunked\r\n"), 411},
      {"body without length", post(""), 411},
      {"100 header fields", get("/", fields(98)), 200},  // Host and Connection are two
      {"101 header fields", get("/", fields(99)), 431},
      {"header line of 70 KiB", get("/", longLine), 431},
      {"request line of 70 KiB", get("/?" + std::string(70 * 1024, 'q'), ""), 431},
  };
  for (const auto& each : cases) {
    const std::string response = test::ExchangeRaw(port_, each.request);
    EXPECT_EQ(test::FirstStatus(response), each.status) << each.what;
    // A refused coding must come with the one the server does accept, so that a client can send
    // the body again.
    if (each.status == 415) {
      EXPECT_NE(response.find("Accept-Encoding: identity\r\n"), std::string::npos) << each.what;
    }
  }

  // A body left unread after a refusal is never answered as a request of its own.
  const std::string smuggled = "GET /api/last-form HTTP/1.1\r\nHost: x\r\n\r\n";
  for (const std::string_view first : {
           "POST /demo/form HTTP/1.1\r\nHost: x\r\nContent-Encoding: gzip\r\n",
           "POST /nowhere HTTP/1.1\r\nHost: x\r\n",
           "POST /api/last-form HTTP/1.1\r\nHost: x\r\n",
       }) {
    const std::string response = test::ExchangeRaw(
        port_, std::string(first) + "Content-Length: " + std::to_string(smuggled.size()) +
                   "\r\n\r\n" + smuggled);
    EXPECT_NE(test::FirstStatus(response), 0) << first;
    // Searching from position 1 skips the first answer's own status line, so any further hit is a
    // second answer.
    EXPECT_EQ(response.find("HTTP/1.1", 1), std::string::npos) << first;
  }
}

// Slow clients that send their request head a line at a time, as a slowloris
// does: a plain GET made meanwhile is answered at once, and each slow one is
// answered 408 and closed once its head's deadline has passed.
TEST_F(ServerTest, SlowRequestHeadsNeitherHoldUpOtherRequestsNorTheirThreadForLong) {
  constexpr int kSlow = 8;
  std::vector<std::thread> slow;
  // Both vectors have their full size before the threads start, and each thread writes only its
  // own element. No lock is needed, and the values are read after the joins.
  std::vector<std::string> answers(kSlow);
  std::vector<std::chrono::steady_clock::duration> took(kSlow);
  for (int i = 0; i < kSlow; ++i) {
    // The index is captured by value because the loop changes it while the threads run.
    slow.emplace_back([&, i] {
      const auto began = std::chrono::steady_clock::now();
      const int sock = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port_));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        send(sock, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
        // A line every second, for longer than the deadline; then whatever came.
        for (int line = 0; line < 8; ++line) {
          pollfd entry{sock, POLLIN, 0};
          // The poll serves as the one-second pause and also ends the sending as soon as the
          // server answers or closes.
          if (poll(&entry, 1, 1000) > 0) break;
          send(sock, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL);
        }
        char buffer[4096];
        pollfd entry{sock, POLLIN, 0};
        while (poll(&entry, 1, 1000) > 0) {
          const ssize_t got = recv(sock, buffer, sizeof(buffer), 0);
          if (got <= 0) break;
          answers[i].append(buffer, static_cast<std::size_t>(got));
        }
      }
      took[i] = std::chrono::steady_clock::now() - began;
      close(sock);
    });
  }
  // Gives the slow clients time to connect and send their first line, so that the plain GET really
  // comes after them.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto began = std::chrono::steady_clock::now();
  const auto result = Client().Get("/");
  const auto waited = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(result && result->status == 200);
  // Behind the slow heads it would wait for their five-second deadline; the
  // margin is for a loaded machine.
  EXPECT_LT(waited, std::chrono::seconds(3)) << "a plain GET waited behind the slow heads";
  for (std::thread& each : slow) each.join();
  for (int i = 0; i < kSlow; ++i) {
    EXPECT_EQ(test::FirstStatus(answers[i]), 408) << i;
    // Without the deadline the client gives up after its eight lines (9 s).
    EXPECT_LT(took[i], std::chrono::seconds(8)) << i;
  }
}

TEST_F(ServerTest, ShownBeaconsKeepOnlyTheNamesStampedLast) {
  constexpr std::size_t kKept = BeaconLog::kMaxOpenNames;
  // A failed ASSERT leaves only this lambda, not the test, so the loops below would go on with the
  // next page.
  const auto show = [this](std::size_t page) {
    const auto result = Client().Get("/beacon/shown?path=/page" + std::to_string(page));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 204);
  };
  for (std::size_t page = 0; page < kKept; ++page) {
    show(page);
  }
  show(0);  // shown again: now the newest
  // Ten new names push out the ten oldest. Page 0 was renewed, so those are pages 1 to 10, and
  // page 11 is the oldest one left. The checks below take both sides of that edge and the newest
  // name.
  for (std::size_t page = kKept; page < kKept + 10; ++page) {
    show(page);
  }

  const std::string json = GetBody("/api/beacons");
  std::size_t names = 0;
  for (auto at = json.find("\"shown "); at != std::string::npos;
       at = json.find("\"shown ", at + 1)) {
    ++names;
  }
  EXPECT_EQ(names, kKept);
  for (const std::size_t kept : {std::size_t{0}, std::size_t{11}, kKept + 9}) {
    EXPECT_NE(json.find("\"shown /page" + std::to_string(kept) + "\""), std::string::npos) << kept;
  }
  for (const std::size_t dropped : {std::size_t{1}, std::size_t{10}}) {
    EXPECT_EQ(json.find("\"shown /page" + std::to_string(dropped) + "\""), std::string::npos)
        << dropped;
  }
  // The server's own first-request entry is not among the counted names, and the flood of pages
  // must not push it out.
  EXPECT_NE(json.find("\"first-request\""), std::string::npos);
}

// Stop is called between Bind and Run, so the request to stop has to be remembered. If it were
// lost, Run would serve on and this test would never end. No thread is needed, and the paths in
// the configuration need not exist.
TEST(ServerStopTest, StopBeforeServingEndsTheServingLoop) {
  LocalAppServer server(ServerConfig{"/nonexistent", "/doc.txt", 1201});
  ASSERT_TRUE(server.Bind(0).has_value());
  server.Stop();
  EXPECT_TRUE(server.Run());
}

}  // namespace
}  // namespace ostrel::localapp
