/*
 * Builds the copy bar's two texts from templates that are translated first and filled in
 * afterwards. Names, sizes and reasons go through the functions in CopyTextForms, so nothing here
 * depends on the desktop. Counts choose the plural form as numbers and are inserted as strings.
 */
#include "os/CopyTexts.h"

#include "text/Translate.h"

namespace os {

namespace {

std::string Count(std::size_t count) { return std::to_string(count); }

}  // namespace

std::string CopyProgressText(const CopyStatus& status, const CopyTextForms& forms) {
  // The name is empty until the first file of a batch has begun; an ellipsis then takes its place.
  const std::string name =
      status.current.empty() ? std::string("\u2026") : forms.name(status.current);
  const std::string done = Count(status.filesDone);
  const std::string total = Count(status.filesTotal);
  std::string text;
  // With a total of 0 bytes, as for empty files or a batch cancelled before it was measured, the
  // sizes are left out of the line.
  if (status.bytesTotal > 0) {
    // TRANSLATORS: the copy bar while dropped files are copied; {name} is the
    // file being copied, {sizeDone} and {sizeTotal} are sizes such as "2 MB".
    text =
        text::Format(P_("Copying {name} \u2014 {done} of {total} file, {sizeDone} of {sizeTotal}",
                        "Copying {name} \u2014 {done} of {total} files, {sizeDone} of {sizeTotal}",
                        status.filesTotal),
                     {{"name", name},
                      {"done", done},
                      {"total", total},
                      {"sizeDone", forms.size(status.bytesDone)},
                      {"sizeTotal", forms.size(status.bytesTotal)}});
  } else {
    text = text::Format(P_("Copying {name} \u2014 {done} of {total} file",
                           "Copying {name} \u2014 {done} of {total} files", status.filesTotal),
                        {{"name", name}, {"done", done}, {"total", total}});
  }
  if (status.batchesWaiting > 0) {
    // TRANSLATORS: added to the copy bar's line while more drops wait their turn.
    text = text::Format(P_("{progress} ({count} more drop waiting)",
                           "{progress} ({count} more drops waiting)", status.batchesWaiting),
                        {{"progress", text}, {"count", Count(status.batchesWaiting)}});
  }
  return text;
}

std::string CopyFailureReport(const std::vector<CopyFailure>& failures, std::size_t named,
                              const CopyTextForms& forms) {
  std::string text = text::Format(
      P_("{count} item was not copied:", "{count} items were not copied:", failures.size()),
      {{"count", Count(failures.size())}});
  std::size_t listed = 0;
  std::size_t stopped = 0;
  for (const CopyFailure& failure : failures) {
    if (failure.error == CopyWorker::kCancelled) {
      ++stopped;
      continue;
    }
    // The count goes on past the limit, which gives the remainder below. With `named` 3 and 7
    // failures, 2 of them cancelled, the heading says 7, three lines follow, then "and 2 more" and
    // "2 left out".
    if (listed++ < named) {
      // TRANSLATORS: a line of the copy report: a file's name and why it was not copied.
      text += "\n" + text::Format(_("{name}: {reason}"), {{"name", forms.name(failure.source)},
                                                          {"reason", forms.reason(failure.error)}});
    }
  }
  // The check also keeps the unsigned subtraction from wrapping when fewer than `named` were
  // listed.
  if (listed > named) {
    text += "\n" + text::Format(P_("and {count} more", "and {count} more", listed - named),
                                {{"count", Count(listed - named)}});
  }
  if (stopped > 0) {
    text += "\n" + text::Format(P_("{count} left out: copying was stopped",
                                   "{count} left out: copying was stopped", stopped),
                                {{"count", Count(stopped)}});
  }
  return text;
}

}  // namespace os
