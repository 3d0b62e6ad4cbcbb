// Demo pages of what a browser does beyond showing pages: a call link that must
// leave its page running, downloads, new windows, a link to another site, and
// the browser's own keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::localapp {

namespace routes {
inline constexpr std::string_view kPageKeptDemo = "/demo/page-kept";
inline constexpr std::string_view kDownloadDemo = "/demo/download";
inline constexpr std::string_view kDownloadReport = "/demo/download/report.txt";
inline constexpr std::string_view kDownloadPlanted = "/demo/download/planted";
inline constexpr std::string_view kDownloadBroken = "/demo/download/broken.bin";
inline constexpr std::string_view kNewWindowDemo = "/demo/new-window";
inline constexpr std::string_view kKeysDemo = "/demo/keys";
inline constexpr std::string_view kKeysPicture = "/demo/keys/picture.svg";
}  // namespace routes

// The body of the attachment at routes::kDownloadReport.
inline constexpr std::string_view kDownloadReportText = "Quarterly report\n1 2 3\n";

struct FixedResponse {
  std::string_view path;
  std::string contentType;
  // Content-Disposition, or empty for none.
  std::string disposition;
  std::string body;
  // The connection breaks off after the body, before the announced length.
  bool breaksOff = false;
};

// Every route of these demos, each a fixed answer.
std::vector<FixedResponse> BrowserDemoResponses();

}  // namespace ostrel::localapp
