#include "vcl/gtk/FirstFrame.h"

#include <utility>

namespace vcl::gtk {

AfterFirstFrame::AfterFirstFrame(GtkWidget* window, unsigned latestMs, std::function<void()> work)
    : window_(window), work_(std::move(work)) {
  g_object_ref(window_);
  // After the window's own handler, which has drawn its children by then.
  drawHandler_ = g_signal_connect_after(window_, "draw", G_CALLBACK(OnDrawn), this);
  latestSource_ = g_timeout_add(latestMs, OnDue, this);
}

AfterFirstFrame::~AfterFirstFrame() {
  Cancel();
  g_object_unref(window_);
}

void AfterFirstFrame::Cancel() {
  if (drawHandler_ != 0) g_signal_handler_disconnect(window_, drawHandler_);
  if (dueSource_ != 0) g_source_remove(dueSource_);
  if (latestSource_ != 0) g_source_remove(latestSource_);
  drawHandler_ = 0;
  dueSource_ = 0;
  latestSource_ = 0;
}

gboolean AfterFirstFrame::OnDrawn(GtkWidget*, cairo_t*, gpointer data) {
  auto* self = static_cast<AfterFirstFrame*>(data);
  g_signal_handler_disconnect(self->window_, self->drawHandler_);
  self->drawHandler_ = 0;
  // The frame is finished and sent once the paint that is drawing it returns:
  // the work comes after that, as the next thing the loop does.
  if (self->dueSource_ == 0)
    self->dueSource_ = g_idle_add_full(G_PRIORITY_HIGH, OnDue, self, nullptr);
  return FALSE;
}

gboolean AfterFirstFrame::OnDue(gpointer data) {
  auto* self = static_cast<AfterFirstFrame*>(data);
  // Whichever came first; the other source is the one still to remove.
  const guint current = g_source_get_id(g_main_current_source());
  if (current == self->dueSource_) self->dueSource_ = 0;
  if (current == self->latestSource_) self->latestSource_ = 0;
  self->Cancel();
  gdk_display_flush(gtk_widget_get_display(self->window_));
  auto work = std::exchange(self->work_, nullptr);
  if (work) work();
  return G_SOURCE_REMOVE;
}

}  // namespace vcl::gtk
