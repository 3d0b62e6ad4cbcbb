/*
 * Watches whether a view's web process responds and, after a delay, opens a dialog offering to
 * wait or reload. Each view carries its own state, also listed in a shared vector so that one
 * page's timer can see another page's open dialog. Losing the response arms a timer, the timer
 * opens the dialog, and the answer ends the web process or arms the timer again. A response
 * regained, a process ended or the view's own end cancels both timer and dialog.
 */
#include "browser/webkitgtk/HungPage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "OstrelConstants.h"
#include "os/gtk/Accessible.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

constexpr const char* kStateKey = "ostrel-hung-page";
// N_ only marks the text for translation; _() looks it up when the dialog is built.
constexpr const char* kQuestion = N_("The page is not responding");
constexpr const char* kExplanation =
    N_("You can wait for it to answer, or reload it; reloading loses what the page has not saved.");

struct HungPage {
  WebKitWebView* view;
  // The pending timer's source id, 0 when there is none. At most one timer runs for a page.
  guint askSource = 0;
  // The open question, or nullptr; cleared by GTK when the dialog goes.
  GtkWidget* dialog = nullptr;
  // The page's own print dialog is open: its web process waits for it, which
  // the engine takes for a page not answering.
  bool printing = false;
};

// Every view asked about. Windows a page opened share its web process and
// stop answering with it: one question at a time is enough, as its Reload ends
// them all.
std::vector<HungPage*>& Pages() {
  static std::vector<HungPage*> pages;
  return pages;
}

bool AnotherAsks(const HungPage& page) {
  return std::any_of(Pages().begin(), Pages().end(), [&](const HungPage* other) {
    return other != &page && other->dialog != nullptr;
  });
}

bool Responsive(const HungPage& page) {
  return webkit_web_view_get_is_web_process_responsive(page.view) != FALSE;
}

void CancelAsking(HungPage& page) {
  if (page.askSource != 0) g_source_remove(page.askSource);
  page.askSource = 0;
}

// Also when the page answers again by itself: the question is moot.
void CloseQuestion(HungPage& page) {
  if (page.dialog == nullptr) return;
  GtkWidget* dialog = page.dialog;
  // Both ties to `page` are undone before the dialog is destroyed, so that neither a signal nor
  // the weak pointer reaches a state that Forget() is about to delete.
  g_signal_handlers_disconnect_by_data(dialog, &page);
  g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&page.dialog));
  page.dialog = nullptr;
  gtk_widget_destroy(dialog);
}

// Declared ahead because AskAfter() and OnAskDue() refer to each other.
gboolean OnAskDue(gpointer data);

void AskAfter(HungPage& page, unsigned delayMs) {
  CancelAsking(page);
  page.askSource = g_timeout_add(delayMs, OnAskDue, &page);
}

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto& page = *static_cast<HungPage*>(data);
  // The dialog goes before the process is ended, so OnWebProcessTerminated() finds no question
  // left to close.
  CloseQuestion(page);
  if (response == GTK_RESPONSE_ACCEPT) {
    webkit_web_view_terminate_web_process(page.view);
    return;
  }
  // "Wait", and a question closed by its window's close button.
  if (!Responsive(page)) AskAfter(page, kAskAgainAfterWaitMs);
}

void Ask(HungPage& page) {
  // For a view outside any window this is not a GtkWindow, and the dialog then gets no parent.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(page.view));
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_WARNING,
                                             GTK_BUTTONS_NONE, "%s", _(kQuestion));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", _(kExplanation));
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("_Wait"), GTK_RESPONSE_REJECT, _("_Reload"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Enter waits by default, so a stray key press does not lose unsaved work.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  os::gtk::DescribeAnswer(dialog, GTK_RESPONSE_REJECT,
                          _("Keeps the page and waits for it to answer"));
  os::gtk::DescribeAnswer(dialog, GTK_RESPONSE_ACCEPT,
                          _("Loads the page again; what it has not saved is lost"));
  page.dialog = dialog;
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&page.dialog));
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &page);
  gtk_window_present(GTK_WINDOW(dialog));
}

gboolean OnAskDue(gpointer data) {
  auto& page = *static_cast<HungPage*>(data);
  // This source ends on return, so its id is dropped before AskAfter() could try to remove it.
  page.askSource = 0;
  // Put off rather than dropped: a page still silent sends no new notification. If it answers
  // meanwhile, the timer is cancelled.
  if (page.printing || AnotherAsks(page)) {
    AskAfter(page, kAskAgainAfterWaitMs);
    return G_SOURCE_REMOVE;
  }
  if (!Responsive(page) && page.dialog == nullptr) Ask(page);
  return G_SOURCE_REMOVE;
}

void OnPrintOver(WebKitPrintOperation*, gpointer view) {
  // The handler is tied to the view, not to its state, so the state is looked up again and may be
  // absent.
  if (auto* page = static_cast<HungPage*>(g_object_get_data(G_OBJECT(view), kStateKey)))
    page->printing = false;
}

void OnPrintFailed(WebKitPrintOperation* operation, GError*, gpointer view) {
  OnPrintOver(operation, view);
}

gboolean OnPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  static_cast<HungPage*>(data)->printing = true;
  // The operation may outlive the view.
  g_signal_connect_object(operation, "finished", G_CALLBACK(OnPrintOver), view,
                          static_cast<GConnectFlags>(0));
  g_signal_connect_object(operation, "failed", G_CALLBACK(OnPrintFailed), view,
                          static_cast<GConnectFlags>(0));
  return FALSE;  // the engine's own print dialog
}

void OnResponsivenessChanged(WebKitWebView*, GParamSpec*, gpointer data) {
  auto& page = *static_cast<HungPage*>(data);
  if (Responsive(page)) {
    page.printing = false;
    CancelAsking(page);
    CloseQuestion(page);
  } else if (page.askSource == 0 && page.dialog == nullptr) {
    AskAfter(page, kAskAfterUnresponsiveMs);
  }
}

void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto& page = *static_cast<HungPage*>(data);
  page.printing = false;
  CancelAsking(page);
  CloseQuestion(page);
}

// Runs when the view lets go of its data. The timer holds a bare pointer to the state, so it must
// be removed before the delete, as must the entry in Pages().
void Forget(gpointer data) {
  auto* page = static_cast<HungPage*>(data);
  auto& pages = Pages();
  pages.erase(std::remove(pages.begin(), pages.end(), page), pages.end());
  CancelAsking(*page);
  CloseQuestion(*page);
  delete page;
}

}  // namespace

// Call once for a view: a second call would replace the data under the same key and free a state
// that the first call's handlers still use.
void AskAboutHungPages(WebKitWebView* view) {
  auto* page = new HungPage{view};
  Pages().push_back(page);
  g_object_set_data_full(G_OBJECT(view), kStateKey, page, Forget);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsivenessChanged),
                   page);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), page);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), page);
}

}  // namespace browser::webkitgtk
