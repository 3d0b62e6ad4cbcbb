#include "browser/webkitgtk/Downloads.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "browser/webkitgtk/DownloadBar.h"
#include "browser/webkitgtk/DownloadName.h"
#include "browser/webkitgtk/DownloadStaging.h"
#include "text/Translate.h"
#include "vcl/gtk/CloseQuestions.h"

namespace browser::webkitgtk {
namespace {

// A download that starts this soon after the page's previous one makes a burst.
constexpr gint64 kBurstMicroseconds = 5 * G_USEC_PER_SEC;
// A download of an address the user navigated to this recently is the user's.
constexpr gint64 kGestureMicroseconds = 10 * G_USEC_PER_SEC;
constexpr std::size_t kGesturesKept = 8;
// The bar's text is renewed at most this often while bytes arrive.
constexpr gint64 kProgressMicroseconds = 150 * 1000;
constexpr const char* kStateKey = "ostrel-download";
constexpr const char* kPageKey = "ostrel-download-page";
constexpr const char* kWindowKey = "ostrel-download-window";

enum class Decision { kUnknown, kAllow, kBlock };

// What a page did about downloads, kept on its view until it shows another page.
struct PageDownloads {
  gint64 lastStart = 0;
  Decision decision = Decision::kUnknown;
  // Addresses the user's own clicks and keys navigated to lately, with when.
  std::deque<std::pair<std::string, gint64>> gestures;
};

// One download's way through the dialog, the staging folder and the bar.
struct DownloadState {
  std::string name;
  bool mustAsk = false;  // part of a burst: the page's question comes first
  bool declined = false;
  bool ended = false;
  std::optional<DownloadStaging> staging;
  std::string chosen;
  GtkWidget* view = nullptr;  // weak: the bar is found through it
  DownloadBar::RowId row = 0;
  gint64 lastShown = 0;
};

// The downloads waiting for a window's one dialog.
struct WindowDownloads {
  std::deque<WebKitDownload*> waiting;  // each holds a reference
  bool asking = false;
};

// The downloads writing now, for the close question.
std::vector<WebKitDownload*>& Running() {
  static std::vector<WebKitDownload*> running;
  return running;
}

DownloadState& StateOf(WebKitDownload* download) {
  auto* state = static_cast<DownloadState*>(g_object_get_data(G_OBJECT(download), kStateKey));
  if (state == nullptr) {
    state = new DownloadState;
    g_object_set_data_full(G_OBJECT(download), kStateKey, state, [](gpointer data) {
      auto* gone = static_cast<DownloadState*>(data);
      if (gone->view != nullptr)
        g_object_remove_weak_pointer(G_OBJECT(gone->view),
                                     reinterpret_cast<gpointer*>(&gone->view));
      delete gone;
    });
  }
  return *state;
}

void OnPageCommitted(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* page = static_cast<PageDownloads*>(g_object_get_data(G_OBJECT(view), kPageKey));
  if (page != nullptr) *page = PageDownloads{};
}

PageDownloads* PageOf(WebKitWebView* view) {
  if (view == nullptr) return nullptr;
  auto* page = static_cast<PageDownloads*>(g_object_get_data(G_OBJECT(view), kPageKey));
  if (page == nullptr) {
    page = new PageDownloads;
    g_object_set_data_full(G_OBJECT(view), kPageKey, page,
                           [](gpointer data) { delete static_cast<PageDownloads*>(data); });
    g_signal_connect(view, "load-changed", G_CALLBACK(OnPageCommitted), nullptr);
  }
  return page;
}

// Every navigation's decision passes here first, whoever handles it: the
// addresses a user gesture asked for are noted on the page. (The engine's
// download carries no gesture of its own.)
gboolean NoteGesture(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
  if (count < 3) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  GObject* decision = G_OBJECT(g_value_get_object(&values[1]));
  if (static_cast<WebKitPolicyDecisionType>(g_value_get_enum(&values[2])) !=
          WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION ||
      !WEBKIT_IS_NAVIGATION_POLICY_DECISION(decision))
    return TRUE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (action == nullptr || !webkit_navigation_action_is_user_gesture(action)) return TRUE;
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri == nullptr) return TRUE;
  PageDownloads* page = PageOf(view);
  page->gestures.emplace_back(uri, g_get_monotonic_time());
  while (page->gestures.size() > kGesturesKept) page->gestures.pop_front();
  return TRUE;
}

bool ByUserGesture(const PageDownloads& page, WebKitDownload* download, gint64 now) {
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  if (uri == nullptr) return false;
  return std::any_of(page.gestures.begin(), page.gestures.end(), [&](const auto& gesture) {
    return gesture.first == uri && now - gesture.second < kGestureMicroseconds;
  });
}

GtkWindow* WindowOf(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (view == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

WindowDownloads& QueueOf(GtkWindow* window) {
  auto* queue = static_cast<WindowDownloads*>(g_object_get_data(G_OBJECT(window), kWindowKey));
  if (queue == nullptr) {
    queue = new WindowDownloads;
    g_object_set_data_full(G_OBJECT(window), kWindowKey, queue, [](gpointer data) {
      auto* gone = static_cast<WindowDownloads*>(data);
      for (WebKitDownload* waiting : gone->waiting) g_object_unref(waiting);
      delete gone;
    });
  }
  return *queue;
}

DownloadBar* BarOf(const DownloadState& state) { return DownloadBar::Of(state.view); }

// The line for a download that did not reach its file, with the reason.
std::string NotSavedText(const std::string& name, const std::string& reason) {
  return text::Format(_("{name} not saved: {reason}"), {{"name", name}, {"reason", reason}});
}

void Notify(const DownloadState& state, const std::string& text) {
  if (DownloadBar* bar = BarOf(state)) bar->Notice(text);
}

// Gives up a download that has not been given a place; it says nothing more.
void Decline(WebKitDownload* download) {
  StateOf(download).declined = true;
  webkit_download_cancel(download);
}

void StopRunning(WebKitDownload* download) {
  auto& running = Running();
  running.erase(std::remove(running.begin(), running.end(), download), running.end());
}

void Pump(GtkWindow* window);

std::string ProposedFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)) return downloads;
  return g_get_home_dir();
}

// The view whose window's bar shows the download; weak, as the window may go.
void ShowIn(DownloadState& state, GtkWidget* view) {
  if (state.view != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(state.view), reinterpret_cast<gpointer*>(&state.view));
  state.view = view;
  if (view != nullptr)
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&state.view));
}

// A running download's row in its window's bar, with what has arrived so far.
void ShowRow(WebKitDownload* download) {
  DownloadState& state = StateOf(download);
  state.row = 0;
  DownloadBar* bar = BarOf(state);
  if (bar == nullptr) return;
  // The download lives as long as its row can be pressed: the engine keeps it
  // until it ends, and an ended row has no Cancel.
  state.row = bar->Add(state.name, [download] { webkit_download_cancel(download); });
  const guint64 received = webkit_download_get_received_data_length(download);
  if (received == 0) return;
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 total = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  bar->Progress(state.row, received, total, webkit_download_get_estimated_progress(download));
}

// The chosen place is checked without following links and gets a staging
// folder; only then does the engine learn where to write.
void Begin(WebKitDownload* download, const std::string& chosen) {
  DownloadState& state = StateOf(download);
  gchar* base = g_path_get_basename(chosen.c_str());
  gchar* shown = g_filename_display_name(base);
  state.name = shown;
  g_free(shown);
  g_free(base);
  std::string error;
  state.staging = DownloadStaging::Prepare(chosen, &error);
  if (!state.staging) {
    Notify(state, NotSavedText(state.name, error));
    Decline(download);
    return;
  }
  state.chosen = chosen;
  ShowRow(download);
  Running().push_back(download);
  gchar* uri = g_filename_to_uri(state.staging->EnginePath().c_str(), nullptr, nullptr);
  webkit_download_set_destination(download, uri);
  g_free(uri);
}

struct DialogContext {
  WebKitDownload* download;  // a reference
  GtkWindow* window;         // a reference
};

void EndDialog(DialogContext* context) {
  GtkWindow* window = context->window;
  g_object_unref(context->download);
  delete context;
  QueueOf(window).asking = false;
  Pump(window);
  g_object_unref(window);
}

void OnSaveResponse(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* context = static_cast<DialogContext*>(data);
  gchar* path = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                    : nullptr;
  if (path != nullptr) {
    Begin(context->download, path);
    g_free(path);
  } else {
    Decline(context->download);
  }
  g_object_unref(dialog);
  EndDialog(context);
}

void AskWhere(WebKitDownload* download, GtkWindow* window) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      _("Save Download"), window, GTK_FILE_CHOOSER_ACTION_SAVE, _("_Save"), _("_Cancel"));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, ProposedFolder().c_str());
  gtk_file_chooser_set_current_name(chooser, StateOf(download).name.c_str());
  auto* context = new DialogContext{g_object_ref(download), GTK_WINDOW(g_object_ref(window))};
  g_signal_connect(dialog, "response", G_CALLBACK(OnSaveResponse), context);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void OnQuestionResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* context = static_cast<DialogContext*>(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  PageDownloads* page = PageOf(webkit_download_get_web_view(context->download));
  const bool allowed = response == GTK_RESPONSE_ACCEPT;
  if (page != nullptr) page->decision = allowed ? Decision::kAllow : Decision::kBlock;
  if (allowed) {
    // The dialog for the download that raised the question comes next.
    QueueOf(context->window).waiting.push_front(g_object_ref(context->download));
  } else {
    Decline(context->download);
  }
  EndDialog(context);
}

void AskAboutBurst(WebKitDownload* download, GtkWindow* window) {
  GtkWidget* dialog =
      gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                             _("This page wants to download several files"));
  gtk_window_set_title(GTK_WINDOW(dialog), _("Several downloads"));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      _("Allow asks where to save each of them; Block stops this page's downloads until it is "
        "left."));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Block"), GTK_RESPONSE_REJECT, _("_Allow"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  auto* context = new DialogContext{g_object_ref(download), GTK_WINDOW(g_object_ref(window))};
  g_signal_connect(dialog, "response", G_CALLBACK(OnQuestionResponse), context);
  gtk_widget_show(dialog);
}

// Opens the window's next dialog when none is up: the page's question for a
// burst, else the save dialog. Downloads of a blocked page end quietly.
void Pump(GtkWindow* window) {
  WindowDownloads& queue = QueueOf(window);
  while (!queue.asking && !queue.waiting.empty()) {
    WebKitDownload* download = queue.waiting.front();
    queue.waiting.pop_front();
    const DownloadState& state = StateOf(download);
    PageDownloads* page = PageOf(webkit_download_get_web_view(download));
    if (state.ended || state.declined) {
    } else if (page == nullptr || page->decision == Decision::kBlock) {
      Decline(download);
    } else if (state.mustAsk && page->decision == Decision::kUnknown) {
      queue.asking = true;
      AskAboutBurst(download, window);
    } else {
      queue.asking = true;
      AskWhere(download, window);
    }
    g_object_unref(download);
  }
}

gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer) {
  DownloadState& state = StateOf(download);
  state.name = DownloadName(suggested != nullptr ? suggested : "");
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWindow* window = WindowOf(download);
  PageDownloads* page = PageOf(view);
  if (window == nullptr || page == nullptr) {
    // No window to ask over: nothing is written.
    Decline(download);
    return TRUE;
  }
  ShowIn(state, GTK_WIDGET(view));
  const gint64 now = g_get_monotonic_time();
  WindowDownloads& queue = QueueOf(window);
  // One the user asked for is no burst; any other one this soon after the
  // page's previous download, or while one of the page's waits, is.
  state.mustAsk =
      !ByUserGesture(*page, download, now) &&
      ((page->lastStart != 0 && now - page->lastStart < kBurstMicroseconds) ||
       std::any_of(queue.waiting.begin(), queue.waiting.end(), [&](WebKitDownload* waiting) {
         return webkit_download_get_web_view(waiting) == view;
       }));
  page->lastStart = now;
  if (page->decision == Decision::kBlock) {
    Decline(download);
    return TRUE;
  }
  queue.waiting.push_back(g_object_ref(download));
  Pump(window);
  // The download waits until a dialog's answer sets its destination.
  return TRUE;
}

void OnReceivedData(WebKitDownload* download, guint64, gpointer) {
  DownloadState& state = StateOf(download);
  const gint64 now = g_get_monotonic_time();
  if (state.row == 0 || now - state.lastShown < kProgressMicroseconds) return;
  state.lastShown = now;
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 total = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  if (DownloadBar* bar = BarOf(state))
    bar->Progress(state.row, webkit_download_get_received_data_length(download), total,
                  webkit_download_get_estimated_progress(download));
}

void OnFailed(WebKitDownload* download, GError* error, gpointer) {
  DownloadState& state = StateOf(download);
  StopRunning(download);
  if (state.staging) state.staging->Discard();
  if (state.ended || state.declined) {
    state.ended = true;
    return;
  }
  state.ended = true;
  const bool stopped =
      g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  const std::string text =
      stopped ? text::Format(_("{name} — stopped, nothing saved"), {{"name", state.name}})
              : NotSavedText(state.name, error->message);
  if (DownloadBar* bar = BarOf(state)) {
    if (state.row != 0) {
      bar->Ended(state.row, text);
    } else {
      bar->Notice(text);
    }
  }
}

void OnFinished(WebKitDownload* download, gpointer) {
  DownloadState& state = StateOf(download);
  StopRunning(download);
  if (state.ended || state.declined) {
    if (state.staging) state.staging->Discard();
    return;
  }
  state.ended = true;
  std::string error;
  DownloadBar* bar = BarOf(state);
  if (state.staging && state.staging->Commit(&error)) {
    if (bar != nullptr && state.row != 0) bar->Saved(state.row, state.chosen);
  } else if (bar != nullptr && state.row != 0) {
    bar->Ended(state.row, NotSavedText(state.name, error));
  }
}

void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), nullptr);
  g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), nullptr);
}

// Closing while downloads write asks; stopping them removes what they wrote.
bool MayCloseDuringDownloads(GtkWindow* parent) {
  if (Running().empty()) return true;
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                             _("A download is still running. Stop downloading and close?"));
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(dialog), "%s",
      _("What was downloaded so far is removed; a file it was to replace stays as it was."));
  enum { kKeep = 1, kStop = 2 };
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Keep downloading"), kKeep, _("_Stop downloading"),
                         kStop, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), kKeep);
  const gint answer = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (answer != kStop) return false;
  const std::vector<WebKitDownload*> stopping = Running();
  for (WebKitDownload* download : stopping) {
    DownloadState& state = StateOf(download);
    state.ended = true;
    if (state.staging) state.staging->Discard();
    webkit_download_cancel(download);
  }
  Running().clear();
  return true;
}

}  // namespace

void KeepDownloadsShown(WebKitWebView* closing, WebKitWebView* keeper) {
  for (WebKitDownload* download : Running()) {
    DownloadState& state = StateOf(download);
    if (state.view != GTK_WIDGET(closing)) continue;
    ShowIn(state, keeper != nullptr ? GTK_WIDGET(keeper) : nullptr);
    ShowRow(download);
  }
}

void HandleDownloads(WebKitWebContext* context) {
  static const bool questionAdded = [] {
    vcl::gtk::AddCloseQuestion(MayCloseDuringDownloads);
    // The class is made with the first view; the hook needs its signal now.
    g_type_class_unref(g_type_class_ref(WEBKIT_TYPE_WEB_VIEW));
    g_signal_add_emission_hook(g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW), 0,
                               NoteGesture, nullptr, nullptr);
    return true;
  }();
  (void)questionAdded;
  g_signal_connect(context, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

}  // namespace browser::webkitgtk
