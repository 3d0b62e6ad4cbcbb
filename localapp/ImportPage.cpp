/*
 * Renders the page that lists the drop folder's files. RenderImportPage puts the body together
 * from small HTML helpers in a fixed order: back link, result of a clear, folder path, then either
 * the reason the folder is unreadable or the table and the clear form. It only formats the listing
 * and outcome it is given, and text from outside, such as file names, is escaped on the way in.
 */
#include "ImportPage.h"

#include <time.h>

#include <array>

#include "Html.h"
#include "PageLayout.h"
#include "Routes.h"

namespace ostrel::localapp {
namespace {

std::string LocalTimeText(std::int64_t nsSinceEpoch) {
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  // Whole seconds only, as the division drops the rest: 1'500'000'000 ns becomes 1.
  const time_t seconds = static_cast<time_t>(nsSinceEpoch / kNsPerSecond);
  tm parts{};
  std::array<char, 32> text{};
  // The format yields 19 characters for a four-digit year, well within the 32; a time that cannot
  // be converted or does not fit shows as "?".
  if (localtime_r(&seconds, &parts) == nullptr ||
      strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &parts) == 0) {
    return "?";
  }
  return text.data();
}

std::string FileTable(const DropFolderListing& listing) {
  std::string html =
      "<table id=\"imported-files\">\n<thead><tr><th>Name</th><th>Size (bytes)</th>"
      "<th>Modified</th></tr></thead>\n<tbody>\n";
  for (const DroppedFile& file : listing.files) {
    html += "<tr class=\"imported-file\"><td class=\"file-name\">" + EscapeHtml(file.name) +
            "</td><td class=\"number\">" + std::to_string(file.size) + "</td><td>" +
            LocalTimeText(file.modifiedNs) + "</td></tr>\n";
  }
  html += "</tbody>\n</table>\n";
  // The header row stays even without files, with this note below it.
  if (listing.files.empty()) {
    html += "<p id=\"drop-folder-empty\">No files have been imported.</p>\n";
  }
  return html;
}

std::string ClearForm() {
  return "<form method=\"post\" action=\"" + EscapeHtml(routes::kImport) +
         "\">\n<input type=\"hidden\" name=\"action\" value=\"clear\">\n"
         "<button id=\"clear-imported\" type=\"submit\">Remove these files</button>\n</form>\n";
}

// Only numbers and fixed words go into the text, so it needs no escaping.
std::string ClearNotice(const ClearOutcome& outcome) {
  std::string text = "Removed " + std::to_string(outcome.removed) + " file(s).";
  if (outcome.failed > 0) {
    text += " " + std::to_string(outcome.failed) + " file(s) could not be removed.";
  }
  return "<p id=\"clear-result\" class=\"notice\">" + text + "</p>\n";
}

}  // namespace

std::string RenderImportPage(std::string_view folder, const DropFolderListing& listing,
                             const std::optional<ClearOutcome>& lastClear) {
  std::string body = BackToStartLink();
  if (lastClear) {
    body += ClearNotice(*lastClear);
  }
  body += "<p>Drop folder: <code id=\"drop-folder-path\">" + EscapeHtml(folder) + "</code></p>\n";
  // Returns before the table, so an unreadable folder is not mistaken for an empty one; a clear
  // notice added above still shows.
  if (!listing.readable) {
    body += "<p id=\"drop-folder-missing\" class=\"notice\">The drop folder cannot be read (" +
            EscapeHtml(listing.error) +
            "). Files dropped onto the launcher will appear here "
            "once it exists.</p>\n";
    return RenderPage("Imported files", body);
  }
  body += FileTable(listing);
  if (!listing.files.empty()) {
    body += ClearForm();
  }
  return RenderPage("Imported files", body);
}

}  // namespace ostrel::localapp
