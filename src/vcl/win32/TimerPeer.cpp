// Timers on the message window: WM_TIMER comes only when no other message
// waits, below input and redrawing.
#include <functional>
#include <map>

#include "text/Translate.h"
#include "vcl/Backend.h"
#include "vcl/win32/MessageWindow.h"

namespace vcl::win32 {
namespace {

// The running timers by id. Every start takes a new id, so a WM_TIMER that was
// due before a Stop finds nothing here and ticks nobody.
std::map<UINT_PTR, std::function<void()>>& Running() {
  static std::map<UINT_PTR, std::function<void()>> running;
  return running;
}

UINT_PTR lastId = 0;

class Win32TimerPeer final : public backend::TimerPeer {
 public:
  ~Win32TimerPeer() override { Stop(); }

  void Start(unsigned milliseconds, std::function<void()> tick) override {
    Stop();
    const UINT_PTR id = ++lastId;
    if (::SetTimer(MessageWindow(), id, milliseconds, nullptr) == 0)
      throw Exception(_("The timer cannot be started"));
    Running()[id] = std::move(tick);
    id_ = id;
  }

  void Stop() override {
    if (id_ == 0) return;
    ::KillTimer(MessageWindow(), id_);
    Running().erase(id_);
    id_ = 0;
  }

 private:
  UINT_PTR id_ = 0;
};

}  // namespace

void DeliverTimerTick(UINT_PTR timer) {
  const auto found = Running().find(timer);
  if (found == Running().end()) return;
  // The tick may stop, restart or destroy its timer: run a copy.
  const std::function<void()> tick = found->second;
  tick();
}

}  // namespace vcl::win32

std::unique_ptr<vcl::backend::TimerPeer> vcl::backend::CreateTimerPeer(TTimer&) {
  return std::make_unique<win32::Win32TimerPeer>();
}
