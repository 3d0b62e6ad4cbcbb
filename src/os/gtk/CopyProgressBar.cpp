/*
 * Builds and drives a bar of text, progress and one button, laid over the content of the host's
 * window. Nothing is made until a Show method needs it: Build then creates the widgets, hidden,
 * and does so again if the bar has been destroyed since. Without a host whose top-level window
 * holds an overlay, the Show methods do nothing. Each of them also sets reporting_, which decides
 * whether the button hides the bar or calls cancel_, and deals with a report's running timer, so
 * that it cannot hide what is shown next.
 */
#include "os/gtk/CopyProgressBar.h"

#include <utility>

#include "os/gtk/Accessible.h"
#include "os/gtk/BarFocus.h"
#include "text/Translate.h"

namespace os::gtk {
namespace {

// Long enough to read a few lines; the bar can be put away before.
constexpr guint kReportSeconds = 8;

constexpr const char* kStyle =
    "#ostrel-copy-bar { background-color: rgba(32, 32, 32, 0.92); color: #ffffff;"
    " padding: 4px 10px; }"
    "#ostrel-copy-bar label { color: #ffffff; }";

}  // namespace

// The timer and both weak pointers hold addresses inside this object, so they must go before it
// does; otherwise GLib would later call or write into freed memory. A null pointer means that GLib
// has already dropped its registration.
CopyProgressBar::~CopyProgressBar() {
  if (reportTimeout_ != 0) g_source_remove(reportTimeout_);
  if (host_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(host_), reinterpret_cast<gpointer*>(&host_));
  if (bar_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
}

// A bar that is already built is not moved: Build looks at the host only when there is no bar.
void CopyProgressBar::SetHost(GtkWidget* widget) {
  if (widget == host_) return;
  // Left registered, the old host would set host_ to null when destroyed, though host_ by then
  // names another widget.
  if (host_ != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(host_), reinterpret_cast<gpointer*>(&host_));
  host_ = widget;
  if (host_ != nullptr)
    g_object_add_weak_pointer(G_OBJECT(host_), reinterpret_cast<gpointer*>(&host_));
}

// False leaves nothing half made, so the next call simply tries again. label_, progress_ and
// button_ may be used only while bar_ is not null: they are its children and are not watched
// themselves, and all four are made anew together.
bool CopyProgressBar::Build() {
  if (bar_ != nullptr) return true;
  if (host_ == nullptr) return false;
  GtkWidget* top = gtk_widget_get_toplevel(host_);
  GtkWidget* content = GTK_IS_BIN(top) ? gtk_bin_get_child(GTK_BIN(top)) : nullptr;
  if (content == nullptr || !GTK_IS_OVERLAY(content)) return false;

  bar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(bar_, "ostrel-copy-bar");
  gtk_widget_set_halign(bar_, GTK_ALIGN_FILL);
  gtk_widget_set_valign(bar_, GTK_ALIGN_END);
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(bar_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  label_ = gtk_label_new("");
  // A provider added to a widget's own style context does not reach its children, so the label
  // needs it as well for its colour rule to apply.
  gtk_style_context_add_provider(gtk_widget_get_style_context(label_), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // Both style contexts hold their own reference by now.
  g_object_unref(css);
  gtk_label_set_xalign(GTK_LABEL(label_), 0);
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_line_wrap(GTK_LABEL(label_), TRUE);
  gtk_widget_set_hexpand(label_, TRUE);
  progress_ = gtk_progress_bar_new();
  gtk_widget_set_size_request(progress_, 160, -1);
  gtk_widget_set_valign(progress_, GTK_ALIGN_CENTER);
  button_ = gtk_button_new_with_label(_("Cancel"));
  g_signal_connect(button_, "clicked", G_CALLBACK(OnButton), this);
  gtk_box_pack_start(GTK_BOX(bar_), label_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(bar_), progress_, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bar_), button_, FALSE, FALSE, 0);
  DescribeForAssistiveTechnologies();
  // The order matters: show_all makes the children visible, and no_show_all, which would have
  // blocked that call, then keeps a show_all on the window from bringing up an idle bar. From here
  // on, only bar_ itself is shown and hidden.
  gtk_widget_show_all(bar_);
  gtk_widget_set_no_show_all(bar_, TRUE);
  gtk_widget_hide(bar_);
  g_object_add_weak_pointer(G_OBJECT(bar_), reinterpret_cast<gpointer*>(&bar_));
  gtk_overlay_add_overlay(GTK_OVERLAY(content), bar_);
  // Must follow the placing in the overlay, which ReachByKeyboard expects to be done.
  ReachByKeyboard(bar_, BarEscape::kReturnsToPage);
  return true;
}

// A status bar: the line of text labels the progress bar (whose value is the
// share of bytes copied) and describes the button.
void CopyProgressBar::DescribeForAssistiveTechnologies() {
  DescribeWidget(bar_, ATK_ROLE_STATUSBAR, _("Copying dropped files"), nullptr);
  SetAccessibleName(progress_, _("Copy progress"));
  LabelFor(label_, progress_);
  AtkObject* text = gtk_widget_get_accessible(label_);
  AtkObject* button = gtk_widget_get_accessible(button_);
  atk_object_add_relationship(button, ATK_RELATION_DESCRIBED_BY, text);
  atk_object_add_relationship(text, ATK_RELATION_DESCRIPTION_FOR, button);
}

// The progress bar's description is the line of text, which says how far the
// copies are in words; the button's, what it does now.
void CopyProgressBar::DescribeState(const std::string& text, const char* buttonDoes) {
  SetAccessibleDescription(progress_, text.c_str());
  SetAccessibleDescription(button_, buttonDoes);
}

void CopyProgressBar::ShowProgress(const std::string& text, double fraction) {
  if (!Build()) return;
  // A report may still be up; its timer would otherwise hide this progress when the eight seconds
  // run out.
  if (reportTimeout_ != 0) g_source_remove(reportTimeout_);
  reportTimeout_ = 0;
  reporting_ = false;
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  // A fraction of 0.25 fills a quarter of the bar; -1 moves a block a step with each call, which
  // shows activity without claiming a share.
  if (fraction >= 0) {
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_), fraction);
  } else {
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progress_));
  }
  gtk_widget_show(progress_);
  gtk_button_set_label(GTK_BUTTON(button_), _("Cancel"));
  gtk_widget_set_sensitive(button_, TRUE);
  DescribeState(text, _("Stops copying; files copied so far stay"));
  gtk_widget_show(bar_);
}

void CopyProgressBar::ShowStopping() {
  if (!Build()) return;
  if (reportTimeout_ != 0) g_source_remove(reportTimeout_);
  reportTimeout_ = 0;
  reporting_ = false;
  gtk_label_set_text(GTK_LABEL(label_), _("Stopping…"));
  gtk_widget_show(progress_);
  gtk_progress_bar_pulse(GTK_PROGRESS_BAR(progress_));
  gtk_button_set_label(GTK_BUTTON(button_), _("Cancel"));
  // The button stays in place but cannot ask for a second cancel; ShowProgress and ShowReport make
  // it usable again.
  gtk_widget_set_sensitive(button_, FALSE);
  DescribeState(gtk_label_get_text(GTK_LABEL(label_)), _("Copying is being stopped"));
  gtk_widget_show(bar_);
}

void CopyProgressBar::ShowReport(const std::string& text) {
  if (!Build()) return;
  reporting_ = true;
  // A report may run over several lines and must be read whole. With an ellipsis set, the label
  // would cut lines instead of wrapping them, so ShowProgress turns it back on for its single
  // line.
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_NONE);
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  gtk_widget_hide(progress_);
  gtk_button_set_label(GTK_BUTTON(button_), _("Close"));
  gtk_widget_set_sensitive(button_, TRUE);
  DescribeState(text, _("Closes this report"));
  gtk_widget_show(bar_);
  // A report that follows another gets its full time, rather than what was left of the first
  // one's.
  if (reportTimeout_ != 0) g_source_remove(reportTimeout_);
  reportTimeout_ = g_timeout_add_seconds(kReportSeconds, OnReportTimeout, this);
}

void CopyProgressBar::Hide() {
  if (reportTimeout_ != 0) g_source_remove(reportTimeout_);
  reportTimeout_ = 0;
  reporting_ = false;
  if (bar_ != nullptr) gtk_widget_hide(bar_);
}

// Compares top-level GDK windows, so any child window of the host matches. False as well while the
// host's top level is not realized and has no GDK window yet.
bool CopyProgressBar::InHost(GdkWindow* window) const {
  if (host_ == nullptr || window == nullptr) return false;
  GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(host_));
  return top != nullptr && gdk_window_get_toplevel(window) == top;
}

bool CopyProgressBar::Visible() const { return bar_ != nullptr && gtk_widget_get_visible(bar_); }

void CopyProgressBar::OnButton(GtkButton*, gpointer data) {
  auto* self = static_cast<CopyProgressBar*>(data);
  if (self->reporting_) {
    self->Hide();
  } else if (self->cancel_) {
    self->cancel_();
  }
}

gboolean CopyProgressBar::OnReportTimeout(gpointer data) {
  auto* self = static_cast<CopyProgressBar*>(data);
  // Returning G_SOURCE_REMOVE ends this source, so its id is forgotten first; Hide would otherwise
  // remove it too.
  self->reportTimeout_ = 0;
  self->Hide();
  return G_SOURCE_REMOVE;
}

}  // namespace os::gtk
