/*
 * Lays a strip of download rows over the foot of a window's content. A window keeps its one bar as
 * object data, so the bar is made on first use and deleted with the window. Callers hold a row's
 * id, not the row: Progress, Saved and Ended look it up and return if it has gone. Rows that have
 * ended go through a timer or their Close button to Remove, which hides the bar again after the
 * last one. The widgets belong to the overlay and may go before the bar does, so box_ can turn
 * null. As all of it works on GTK widgets, it runs on the main thread.
 */
#include "browser/webkitgtk/DownloadBar.h"

#include <gio/gio.h>

#include <algorithm>
#include <utility>

#include "os/gtk/Accessible.h"
#include "os/gtk/BarFocus.h"
#include "text/Translate.h"

namespace browser::webkitgtk {
namespace {

// The bar hangs on its top-level window under this key, which is how later calls find the same
// one.
constexpr const char* kBarKey = "ostrel-download-bar";
// Rows kept at most: running ones stay, the oldest that ended go first.
constexpr std::size_t kMostRows = 3;
constexpr guint kSavedRowSeconds = 30;
// A Notice row stays this long too.
constexpr guint kEndedRowSeconds = 10;

// The progress has fixed colours of its own, the same in every theme.
constexpr const char* kStyle =
    "#ostrel-download-bar { background-color: rgba(32, 32, 32, 0.92); color: #ffffff;"
    " padding: 2px 10px; }"
    "#ostrel-download-bar .ostrel-download-text { color: #ffffff; }"
    "#ostrel-download-bar progressbar trough { min-height: 8px; background-color: #5a5a5a;"
    " background-image: none; border: none; }"
    "#ostrel-download-bar progressbar progress { min-height: 8px; background-color: #3584e4;"
    " background-image: none; border: none; }";

std::string Size(std::uint64_t bytes) {
  // GLib counts in powers of 1000 here, so 2,000,000 bytes read as 2.0 MB, not 1.9. The text is
  // GLib's allocation and is copied before it is freed.
  gchar* text = g_format_size(bytes);
  std::string size(text);
  g_free(text);
  return size;
}

std::string UriOf(const std::string& path) {
  // GLib gives null for a path that is not absolute; that becomes an empty text, which
  // OpenThroughDesktop ignores.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string text = uri != nullptr ? uri : "";
  g_free(uri);
  return text;
}

void OpenThroughDesktop(const std::string& uri) {
  if (uri.empty()) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
    g_warning("Cannot open %s: %s", uri.c_str(), error->message);
    g_error_free(error);
  }
}

// Ends the call made in ShowInFolder. `data` is the folder's URI, handed over by that call, and is
// freed here on both outcomes.
void OnShownByFileManager(GObject* source, GAsyncResult* result, gpointer data) {
  auto* folder = static_cast<gchar*>(data);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
  if (reply != nullptr) {
    g_variant_unref(reply);
  } else {
    // No file manager answers the desktop's interface: the folder itself.
    g_error_free(error);
    OpenThroughDesktop(folder);
  }
  g_free(folder);
}

// The file manager shows the file selected in its folder, or the folder opens.
void ShowInFolder(const std::string& path) {
  gchar* folderPath = g_path_get_dirname(path.c_str());
  gchar* folder = g_strdup(UriOf(folderPath).c_str());
  g_free(folderPath);
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    OpenThroughDesktop(folder);
    g_free(folder);
    return;
  }
  const std::string uri = UriOf(path);
  const gchar* items[] = {uri.c_str(), nullptr};
  // From here the callback owns `folder`. No answer within 5000 ms counts as a failure and opens
  // the folder instead. The URI is copied into the message and GIO keeps the connection for the
  // running call, so the local text and our reference to the bus may both go now.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems",
                         g_variant_new("(^ass)", items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                         nullptr, OnShownByFileManager, folder);
  g_object_unref(bus);
}

void AddStyle(GtkWidget* widget, GtkCssProvider* css) {
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

// A row is allocated on its own and kept by pointer, because the button handlers and the timer
// hold its address: it must not move when rows_ grows. All the buttons exist from the start, and a
// change of state only shows or hides them.
struct DownloadBar::Row {
  DownloadBar* bar = nullptr;
  RowId id = 0;
  bool running = false;
  // Empty for a row made by Notice, which never shows its Cancel button.
  std::function<void()> cancel;
  std::string name;
  // Empty until Saved sets it; Open and Show in folder read it when they are pressed.
  std::string path;
  GtkWidget* box = nullptr;
  GtkWidget* label = nullptr;
  GtkWidget* progress = nullptr;
  GtkWidget* cancelButton = nullptr;
  GtkWidget* openButton = nullptr;
  GtkWidget* showButton = nullptr;
  GtkWidget* closeButton = nullptr;
  // The source that will remove the row, 0 while none is pending.
  guint timeout = 0;
};

// For a widget outside any window GTK returns the topmost parent, or the widget itself, as its
// toplevel; the window check below turns that into nullptr. Nothing is stored on failure, so a
// later call tries again.
DownloadBar* DownloadBar::Of(GtkWidget* widget) {
  if (widget == nullptr) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!GTK_IS_WINDOW(top)) return nullptr;
  if (auto* bar = static_cast<DownloadBar*>(g_object_get_data(G_OBJECT(top), kBarKey))) return bar;
  GtkWidget* content = gtk_bin_get_child(GTK_BIN(top));
  if (content == nullptr || !GTK_IS_OVERLAY(content)) return nullptr;
  auto* bar = new DownloadBar(content);
  // The window owns the bar from here on; callers must not delete it.
  g_object_set_data_full(G_OBJECT(top), kBarKey, bar,
                         [](gpointer data) { delete static_cast<DownloadBar*>(data); });
  return bar;
}

DownloadBar::DownloadBar(GtkWidget* overlay) {
  box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(box_, "ostrel-download-bar");
  gtk_widget_set_halign(box_, GTK_ALIGN_FILL);
  gtk_widget_set_valign(box_, GTK_ALIGN_END);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
  // In GTK 3 a provider added to one widget's style context does not reach its children, so the
  // labels and progress bars get their colours from this screen-wide one. The selectors start at
  // the bar's name, which keeps other widgets out of it.
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(overlay), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  AddStyle(box_, css);
  g_object_unref(css);
  // A gtk_widget_show_all on the window would otherwise bring up the empty bar; UpdateVisibility
  // alone decides when it shows.
  gtk_widget_set_no_show_all(box_, TRUE);
  os::gtk::DescribeWidget(box_, ATK_ROLE_STATUSBAR, _("Downloads"), nullptr);
  // GTK sets box_ to null when the box is finalized. NewRow, Remove, UpdateVisibility and Raise
  // test for that before they touch it.
  g_object_add_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer*>(&box_));
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), box_);
  os::gtk::ReachByKeyboard(box_, os::gtk::BarEscape::kReturnsToPage);
}

DownloadBar::~DownloadBar() {
  for (Row* row : rows_) {
    // The timer's callback holds the row deleted next, so it must not fire any more.
    if (row->timeout != 0) g_source_remove(row->timeout);
    delete row;
  }
  // GTK would otherwise write null into this freed object when the box goes later.
  if (box_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(box_), reinterpret_cast<gpointer*>(&box_));
}

// A linear search is enough for a few rows. The pointer holds only until Remove takes the row.
DownloadBar::Row* DownloadBar::Find(RowId id) {
  const auto found =
      std::find_if(rows_.begin(), rows_.end(), [&](Row* row) { return row->id == id; });
  return found != rows_.end() ? *found : nullptr;
}

// Builds a row with all its parts but shows only the box and the label; the caller then shows the
// parts that fit the row's state.
DownloadBar::Row& DownloadBar::NewRow(const std::string& text) {
  auto* row = new Row;
  row->bar = this;
  // Ids start at 1, which leaves 0 free to mean no row, as Downloads.cpp uses it. They count per
  // bar, so an id means nothing to another window's bar.
  row->id = next_++;
  row->box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  row->label = gtk_label_new(text.c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(row->label), "ostrel-download-text");
  gtk_label_set_xalign(GTK_LABEL(row->label), 0);
  // Cutting in the middle keeps both the start of the name and the state at the end of the line
  // readable.
  gtk_label_set_ellipsize(GTK_LABEL(row->label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_widget_set_hexpand(row->label, TRUE);
  row->progress = gtk_progress_bar_new();
  gtk_widget_set_size_request(row->progress, 160, -1);
  gtk_widget_set_valign(row->progress, GTK_ALIGN_CENTER);
  const auto button = [&](const char* text, void (*action)(Row*)) {
    GtkWidget* made = gtk_button_new_with_label(text);
    // Swapped, so that the handler gets the row as its first argument, not the button.
    g_signal_connect_swapped(made, "clicked", G_CALLBACK(action), row);
    return made;
  };
  // Pressing it leaves the row as it is; the row changes when the caller reports the end through
  // Ended.
  row->cancelButton = button(_("Cancel"), [](Row* r) {
    if (r->cancel) r->cancel();
  });
  row->openButton = button(_("Open"), [](Row* r) { OpenThroughDesktop(UriOf(r->path)); });
  row->showButton = button(_("Show in folder"), [](Row* r) { ShowInFolder(r->path); });
  // The row is deleted inside this call, so nothing may use `r` after it.
  row->closeButton = button(_("Close"), [](Row* r) { r->bar->Remove(r->id); });
  gtk_box_pack_start(GTK_BOX(row->box), row->label, TRUE, TRUE, 0);
  for (GtkWidget* part :
       {row->progress, row->cancelButton, row->openButton, row->showButton, row->closeButton})
    gtk_box_pack_start(GTK_BOX(row->box), part, FALSE, FALSE, 0);
  DescribeRow(*row);
  gtk_widget_show(row->box);
  gtk_widget_show(row->label);
  if (box_ != nullptr) gtk_box_pack_start(GTK_BOX(box_), row->box, FALSE, FALSE, 0);
  rows_.push_back(row);
  Trim();
  UpdateVisibility();
  return *row;
}

// For assistive technologies the row's text (name, bytes, state) labels its
// progress bar and describes its buttons, so that "Cancel" says what it stops.
void DownloadBar::DescribeRow(Row& row) {
  os::gtk::DescribeWidget(row.box, ATK_ROLE_PANEL, nullptr, nullptr);
  os::gtk::LabelFor(row.label, row.box);
  os::gtk::SetAccessibleName(row.progress, _("Download progress"));
  os::gtk::LabelFor(row.label, row.progress);
  AtkObject* text = gtk_widget_get_accessible(row.label);
  for (GtkWidget* button : {row.cancelButton, row.openButton, row.showButton, row.closeButton}) {
    AtkObject* accessible = gtk_widget_get_accessible(button);
    // ATK records a relation only on the object it is added to, so both directions are written.
    atk_object_add_relationship(accessible, ATK_RELATION_DESCRIBED_BY, text);
    atk_object_add_relationship(text, ATK_RELATION_DESCRIPTION_FOR, accessible);
  }
  os::gtk::SetAccessibleDescription(row.cancelButton, _("Stops this download"));
  os::gtk::SetAccessibleDescription(row.openButton, _("Opens the downloaded file"));
  os::gtk::SetAccessibleDescription(row.showButton, _("Shows the downloaded file in its folder"));
  os::gtk::SetAccessibleDescription(row.closeButton, _("Removes this line from the bar"));
}

DownloadBar::RowId DownloadBar::Add(const std::string& name, std::function<void()> cancel) {
  Row& row = NewRow(text::Format(_("{name} — starting"), {{"name", name}}));
  row.name = name;
  row.running = true;
  row.cancel = std::move(cancel);
  gtk_widget_show(row.progress);
  gtk_widget_show(row.cancelButton);
  return row.id;
}

// Reports that come after the row ended or went are dropped, so they cannot overwrite its final
// text.
void DownloadBar::Progress(RowId id, std::uint64_t received, std::uint64_t total, double fraction) {
  Row* row = Find(id);
  if (row == nullptr || !row->running) return;
  Raise();
  // TRANSLATORS: the download bar's line while a file arrives; sizes such as "2 MB".
  const std::string text =
      total > 0 ? text::Format(
                      _("{name} — {received} of {total}"),
                      {{"name", row->name}, {"received", Size(received)}, {"total", Size(total)}})
                : text::Format(_("{name} — {received}"),
                               {{"name", row->name}, {"received", Size(received)}});
  gtk_label_set_text(GTK_LABEL(row->label), text.c_str());
  // The bar's length comes from the caller's fraction, not from received / total, and is held
  // within 0 to 1: a 1.2 fills the bar. Without a total there is no length to show, and each
  // report moves the pulse one step.
  if (total > 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(row->progress), std::clamp(fraction, 0.0, 1.0));
  } else {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(row->progress));
  }
}

void DownloadBar::Saved(RowId id, const std::string& path) {
  Row* row = Find(id);
  if (row == nullptr) return;
  row->running = false;
  // Set before the buttons that need it are shown.
  row->path = path;
  Raise();
  const std::string text = text::Format(_("{name} — saved"), {{"name", row->name}});
  gtk_label_set_text(GTK_LABEL(row->label), text.c_str());
  gtk_widget_hide(row->progress);
  gtk_widget_hide(row->cancelButton);
  gtk_widget_show(row->openButton);
  gtk_widget_show(row->showButton);
  gtk_widget_show(row->closeButton);
  RemoveLater(id, kSavedRowSeconds);
  Trim();
}

void DownloadBar::Ended(RowId id, const std::string& text) {
  Row* row = Find(id);
  if (row == nullptr) return;
  row->running = false;
  gtk_label_set_text(GTK_LABEL(row->label), text.c_str());
  gtk_widget_hide(row->progress);
  gtk_widget_hide(row->cancelButton);
  // There is no file, so Open and Show in folder stay hidden.
  gtk_widget_show(row->closeButton);
  RemoveLater(id, kEndedRowSeconds);
  Trim();
}

void DownloadBar::Notice(const std::string& text) {
  Row& row = NewRow(text);
  gtk_widget_show(row.closeButton);
  RemoveLater(row.id, kEndedRowSeconds);
}

// Starts the row's countdown afresh: a pending timer is dropped first, so a row has at most one.
void DownloadBar::RemoveLater(RowId id, guint seconds) {
  Row* row = Find(id);
  if (row == nullptr) return;
  if (row->timeout != 0) g_source_remove(row->timeout);
  row->timeout = g_timeout_add_seconds(
      seconds,
      [](gpointer data) {
        auto* r = static_cast<Row*>(data);
        // This source ends by its return value. With the field cleared, Remove does not also try
        // to remove the source that is running now. After Remove the row is gone.
        r->timeout = 0;
        r->bar->Remove(r->id);
        return G_SOURCE_REMOVE;
      },
      row);
}

// Used by the timer, the Close button and Trim alike; an unknown id does nothing.
void DownloadBar::Remove(RowId id) {
  const auto found =
      std::find_if(rows_.begin(), rows_.end(), [&](Row* row) { return row->id == id; });
  if (found == rows_.end()) return;
  Row* row = *found;
  rows_.erase(found);
  if (row->timeout != 0) g_source_remove(row->timeout);
  // The widgets go before the row, since their click handlers point at it. With box_ null they
  // already went with the overlay.
  if (box_ != nullptr) gtk_widget_destroy(row->box);
  delete row;
  UpdateVisibility();
}

// The oldest rows that ended give way to keep the bar a few rows high.
void DownloadBar::Trim() {
  while (rows_.size() > kMostRows) {
    const auto ended =
        std::find_if(rows_.begin(), rows_.end(), [](Row* row) { return !row->running; });
    if (ended == rows_.end()) break;
    Remove((*ended)->id);
  }
}

void DownloadBar::UpdateVisibility() {
  if (box_ == nullptr) return;
  // An empty bar would still show as a strip of padding over the page.
  if (rows_.empty()) {
    gtk_widget_hide(box_);
    return;
  }
  gtk_widget_show(box_);
  Raise();
}

// Keeps the bar's input window over the view's, which may be mapped again (and
// so raised) after the bar came: the bar's buttons must take the clicks.
void DownloadBar::Raise() {
  // Before it is realized the box has no GdkWindow to raise.
  if (box_ == nullptr || !gtk_widget_get_realized(box_)) return;
  if (GdkWindow* window = gtk_widget_get_window(box_)) gdk_window_raise(window);
}

}  // namespace browser::webkitgtk
