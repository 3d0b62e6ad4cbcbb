#include <gtk/gtk.h>

#include "vcl/Backend.h"

namespace vcl::gtk {
namespace {

class GtkTimerPeer final : public backend::TimerPeer {
 public:
  ~GtkTimerPeer() override { Stop(); }

  void Start(unsigned milliseconds, std::function<void()> tick) override {
    Stop();
    tick_ = std::move(tick);
    // Below input and redrawing: a tick comes only when nothing else waits.
    source_ = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, milliseconds, OnTick, this, nullptr);
  }

  void Stop() override {
    if (source_ != 0) g_source_remove(source_);
    source_ = 0;
  }

 private:
  static gboolean OnTick(gpointer data) {
    // The tick may stop, restart or destroy this timer: keep what runs, and
    // touch nothing of the peer afterwards. GLib ignores the answer for a
    // source that was removed meanwhile.
    const std::function<void()> tick = static_cast<GtkTimerPeer*>(data)->tick_;
    tick();
    return G_SOURCE_CONTINUE;
  }

  std::function<void()> tick_;
  guint source_ = 0;
};

}  // namespace
}  // namespace vcl::gtk

std::unique_ptr<vcl::backend::TimerPeer> vcl::backend::CreateTimerPeer(TTimer&) {
  return std::make_unique<gtk::GtkTimerPeer>();
}
