#include "os/CopyTexts.h"

namespace os {

std::string CopyProgressText(const CopyStatus& status, const CopyTextForms& forms) {
  std::string text = "Copying ";
  text += status.current.empty() ? std::string("\u2026") : forms.name(status.current);
  text += " \u2014 " + std::to_string(status.filesDone) + " of " +
          std::to_string(status.filesTotal) + " files";
  if (status.bytesTotal > 0)
    text += ", " + forms.size(status.bytesDone) + " of " + forms.size(status.bytesTotal);
  if (status.batchesWaiting > 0)
    text += " (" + std::to_string(status.batchesWaiting) + " more drops waiting)";
  return text;
}

std::string CopyFailureReport(const std::vector<CopyFailure>& failures, std::size_t named,
                              const CopyTextForms& forms) {
  std::string text = failures.size() == 1
                         ? "1 item was not copied:"
                         : std::to_string(failures.size()) + " items were not copied:";
  std::size_t listed = 0;
  std::size_t stopped = 0;
  for (const CopyFailure& failure : failures) {
    if (failure.error == CopyWorker::kCancelled) {
      ++stopped;
      continue;
    }
    if (listed++ < named)
      text += "\n" + forms.name(failure.source) + ": " + forms.reason(failure.error);
  }
  if (listed > named) text += "\nand " + std::to_string(listed - named) + " more";
  if (stopped > 0) text += "\n" + std::to_string(stopped) + " left out: copying was stopped";
  return text;
}

}  // namespace os
