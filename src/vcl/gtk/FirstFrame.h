// Work that waits until a window's first frame is on the screen: what a person
// sees first comes before slow work that would hold it back.
#pragma once

#include <gtk/gtk.h>

#include <functional>

namespace vcl::gtk {

class AfterFirstFrame {
 public:
  // Runs `work` once, from the main loop: after `window` has drawn its first
  // frame and that frame has gone to the display, or after `latestMs` if the
  // window is not drawn by then (never shown, or shown minimized).
  AfterFirstFrame(GtkWidget* window, unsigned latestMs, std::function<void()> work);
  // Whatever has not run yet does not run.
  ~AfterFirstFrame();
  AfterFirstFrame(const AfterFirstFrame&) = delete;
  AfterFirstFrame& operator=(const AfterFirstFrame&) = delete;

 private:
  static gboolean OnDrawn(GtkWidget*, cairo_t*, gpointer self);
  static gboolean OnDue(gpointer self);
  void Cancel();

  GtkWidget* window_;
  std::function<void()> work_;
  gulong drawHandler_ = 0;
  guint dueSource_ = 0;
  guint latestSource_ = 0;
};

}  // namespace vcl::gtk
