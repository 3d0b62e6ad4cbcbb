// Demo pages of what a browser does beyond showing pages: a call link that must
// leave its page running, downloads, new windows, a link to another site, and
// the browser's own keys.
#pragma once

#include <cstddef>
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
inline constexpr std::string_view kDownloadSlow = "/demo/download/slow.bin";
inline constexpr std::string_view kDownloadLongName = "/demo/download/long-name";
inline constexpr std::string_view kDownloadTarget = "/demo/download/target.txt";
inline constexpr std::string_view kDownloadBurst = "/demo/download/burst";
inline constexpr std::string_view kNewWindowDemo = "/demo/new-window";
inline constexpr std::string_view kKeysDemo = "/demo/keys";
inline constexpr std::string_view kKeysPicture = "/demo/keys/picture.svg";
}  // namespace routes

// The body of the attachment at routes::kDownloadReport.
inline constexpr std::string_view kDownloadReportText = "Quarterly report\n1 2 3\n";
// The slow attachment: this many bytes of 'x', a slice at a time with a pause
// after each (50 MiB over about 25 s).
inline constexpr std::size_t kSlowDownloadBytes = 50U * 1024 * 1024;
inline constexpr std::size_t kSlowDownloadSlice = 256U * 1024;
inline constexpr int kSlowDownloadPauseMs = 120;
// Attachments the burst page raises at once.
inline constexpr int kBurstDownloads = 6;

struct FixedResponse {
  std::string_view path;
  std::string contentType;
  // Content-Disposition, or empty for none.
  std::string disposition;
  std::string body;
  // The connection breaks off after the body, before the announced length.
  bool breaksOff = false;
  // Sent slowly (kSlowDownloadBytes, a slice at a time) instead of `body`.
  bool slow = false;
};

// Every route of these demos, each a fixed answer.
std::vector<FixedResponse> BrowserDemoResponses();

}  // namespace ostrel::localapp
