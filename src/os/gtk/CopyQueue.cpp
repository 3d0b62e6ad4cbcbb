// The copy queue on Linux: a thread copies, the GLib main loop hears of it. A
// drop that takes longer than a moment shows a bar over the window's content
// (current file, files and bytes done, a Cancel button, Escape); items that
// were not copied are listed there at the end. Closing the window while copies
// run asks first.
#include "os/CopyQueue.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "os/CopyTexts.h"
#include "os/CopyWorker.h"
#include "os/FileCopy.h"
#include "os/gtk/Accessible.h"
#include "os/gtk/CopyProgressBar.h"
#include "os/gtk/CopyQueueGtk.h"
#include "text/Translate.h"

namespace os {
namespace {

// A drop that has not ended after this long shows its progress.
constexpr guint kShowProgressAfterMs = 500;
// Items named one by one in the report; the rest are counted.
constexpr std::size_t kReportedItems = 6;

// Gives 0 for success, otherwise the error code that ReasonOf later puts into words.
int CopyOne(const CopyItem& item, const CopyProgressRoutine& progress) {
  if (CopyFileWithProgressA(item.source.c_str(), item.destination.c_str(), TRUE, progress))
    return 0;
  return GetLastCopyError();
}

// Anything that cannot be read or is not a regular file counts as 0 bytes. A symbolic link counts
// with the size of its target, since stat follows it.
std::uint64_t SizeOf(const std::string& source) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

gboolean RunPosted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void DeletePosted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

// May be called from any thread: g_idle_add_full is thread-safe and the task runs on the default
// main loop. The task lives on the heap and is freed by DeletePosted, even if the source is
// removed before it ran. Default priority puts it ahead of ordinary idle work, and tasks of equal
// priority run in the order posted.
void PostToLoop(std::function<void()> task) {
  g_idle_add_full(G_PRIORITY_DEFAULT, RunPosted, new std::function<void()>(std::move(task)),
                  DeletePosted);
}

// File names may hold any bytes, while GTK labels need UTF-8; g_filename_display_name replaces
// what cannot be converted. "/tmp/a/photo.png" gives "photo.png".
std::string DisplayName(const std::string& path) {
  gchar* base = g_path_get_basename(path.c_str());
  gchar* shown = g_filename_display_name(base);
  std::string name(shown);
  g_free(shown);
  g_free(base);
  return name;
}

// Decimal units, in the user's language: 1500000 bytes read as 1.5 MB.
std::string Size(std::uint64_t bytes) {
  gchar* text = g_format_size(bytes);
  std::string size(text);
  g_free(text);
  return size;
}

std::string ReasonOf(int error) {
  // The worker's own code, not an errno value, so it is tested apart from the switch.
  if (error == CopyWorker::kCancelled) return _("copying was stopped");
  switch (error) {
    case EEXIST:
      return _("a file of that name is already in the import folder");
    case ENOENT:
      return _("not found");
    case EISDIR:
      return _("a folder");
    case ENOSPC:
    case EDQUOT:
      return _("the disk is full");
    default:
      return g_strerror(error);
  }
}

const CopyTextForms& TextForms() {
  static const CopyTextForms forms{DisplayName, Size, ReasonOf};
  return forms;
}

// Ties the worker to the bar. Queue hands items over and starts the show timer; the observer's
// calls keep the latest status in last_ and gather failures; the timer, or a report at the end,
// brings the bar up. Cancel leaves the worker to wind down and report, whereas Stop ends
// everything silently.
class DesktopCopies {
 public:
  DesktopCopies() : worker_(CopyBackend{CopyOne, SizeOf, PostToLoop}), bar_([this] { Cancel(); }) {
    worker_.SetObserver({[this](const CopyStatus& status) { Started(status); },
                         [this](const CopyStatus& status) { Progressed(status); },
                         [this](const BatchEnd& end) { Ended(end); }});
  }
  ~DesktopCopies() {
    if (showTimer_ != 0) g_source_remove(showTimer_);
    // Done here, while the other members still exist: worker_ is declared first and so destroyed
    // last, after the bar and the failures its observer uses.
    worker_.Shutdown();
  }
  DesktopCopies(const DesktopCopies&) = delete;
  DesktopCopies& operator=(const DesktopCopies&) = delete;

  CopyWorker& Worker() { return worker_; }
  gtk::CopyProgressBar& Bar() { return bar_; }

  void Queue(std::vector<CopyItem> items, std::function<void()> done) {
    stopping_ = false;
    // Read before queueing, which gives the worker something to do. Only a drop that finds it idle
    // starts the timer: with drops at 0 and 300 ms, the bar is due at 500 ms, not at 800.
    const bool wasIdle = !worker_.Busy();
    worker_.Queue(std::move(items), std::move(done));
    if (wasIdle && showTimer_ == 0) {
      showTimer_ = g_timeout_add(kShowProgressAfterMs, OnShowTimer, this);
    }
  }

  // The bar answers at once; the copy under way stops when it next gets to
  // ask, which a source that stopped answering may put off for good.
  void Cancel() {
    worker_.CancelAll();
    stopping_ = true;
    // If the bar is not up yet, stopping_ is enough: when the timer fires with copies still
    // running, Show goes straight to the stopping text.
    if (bar_.Visible() && !bar_.Reporting()) bar_.ShowStopping();
  }

  void Stop() {
    stopping_ = false;
    worker_.Shutdown();
    if (showTimer_ != 0) g_source_remove(showTimer_);
    showTimer_ = 0;
    // Nothing is reported after a stop, so failures gathered so far must not turn up in a later
    // drop's report.
    failures_.clear();
    bar_.Hide();
  }

 private:
  void Started(const CopyStatus& status) {
    last_ = status;
    // A status only refreshes a bar already showing progress. It neither brings the bar up, which
    // is the timer's part, nor overwrites a report still being read.
    if (bar_.Visible() && !bar_.Reporting()) Show();
  }

  void Progressed(const CopyStatus& status) {
    last_ = status;
    if (bar_.Visible() && !bar_.Reporting()) Show();
  }

  void Ended(const BatchEnd& end) {
    // Failures add up over batches until the worker is idle: two from one drop and one from the
    // next make a single report of three items.
    failures_.insert(failures_.end(), end.failures.begin(), end.failures.end());
    if (worker_.Busy()) return;
    stopping_ = false;
    if (showTimer_ != 0) g_source_remove(showTimer_);
    showTimer_ = 0;
    if (failures_.empty()) {
      bar_.Hide();
    } else {
      // Comes up even when the copies ended before the timer fired, so a quick failure is not
      // lost.
      bar_.ShowReport(Report());
    }
    failures_.clear();
  }

  void Show() {
    if (stopping_) {
      bar_.ShowStopping();
      return;
    }
    // The cast comes before the division, which would otherwise be one of integers: 3 of 12 bytes
    // gives 0.25. A total of 0 gives -1, which makes the bar pulse.
    const double fraction =
        last_.bytesTotal > 0 ? static_cast<double>(last_.bytesDone) / last_.bytesTotal : -1.0;
    bar_.ShowProgress(CopyProgressText(last_, TextForms()), fraction);
  }

  std::string Report() const { return CopyFailureReport(failures_, kReportedItems, TextForms()); }

  static gboolean OnShowTimer(gpointer data) {
    auto* self = static_cast<DesktopCopies*>(data);
    self->showTimer_ = 0;
    if (self->worker_.Busy()) self->Show();
    return G_SOURCE_REMOVE;
  }

  CopyWorker worker_;
  gtk::CopyProgressBar bar_;
  // Kept even while the bar is hidden, so that the timer has something to show at once.
  CopyStatus last_;
  std::vector<CopyFailure> failures_;
  guint showTimer_ = 0;
  bool stopping_ = false;  // cancelled, and the copies have not all ended yet
};

// Made at first use and kept until the process exits.
DesktopCopies& Copies() {
  static DesktopCopies copies;
  return copies;
}

}  // namespace

void QueueCopies(std::vector<CopyItem> items, std::function<void()> done) {
  Copies().Queue(std::move(items), std::move(done));
}

namespace gtk {

void SetCopyProgressWindow(GtkWidget* widget) { Copies().Bar().SetHost(widget); }

bool TakeCopyKey(const GdkEvent& event) {
  // The type is tested first, because GdkEvent is a union and its key fields mean something only
  // for key events.
  if (event.type != GDK_KEY_PRESS || event.key.keyval != GDK_KEY_Escape) return false;
  // Before the bar is up, or in a dialog with a window of its own, Escape keeps its usual meaning.
  if (!Copies().Bar().Visible() || !Copies().Bar().InHost(event.key.window)) return false;
  if (Copies().Bar().Reporting()) {
    Copies().Bar().Hide();
  } else {
    Copies().Cancel();
  }
  return true;
}

bool MayCloseDuringCopies(GtkWindow* parent) {
  if (!Copies().Worker().Busy()) return true;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                             _("Files are still being copied. Stop copying and close?"));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      _("Files copied so far stay in the import folder; the file being copied is left out."));
  // Positive, because GTK's own responses are negative; closing the dialog gives one of those and
  // so counts as keeping the copies.
  enum { kKeep = 1, kStop = 2 };
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Keep copying"), kKeep, _("_Stop copying"), kStop,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kKeep);
  DescribeAnswer(dialog, kKeep, _("Keeps the window open until the copies have ended"));
  DescribeAnswer(dialog, kStop, _("Stops copying and closes the window"));
  // Runs a nested main loop, so copies go on and may even end while the question is open.
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (answer != kStop) return false;
  Copies().Stop();
  return true;
}

}  // namespace gtk
}  // namespace os
