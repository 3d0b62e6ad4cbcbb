#include "browser/webkitgtk/Accelerators.h"

#include <algorithm>
#include <cmath>

#include "vcl/gtk/MessageHook.h"

namespace browser::webkitgtk {
namespace {

// Answers from the page come in order and soon; a longer list means answers
// were lost (a page that crashed), and the oldest offers are dropped.
constexpr std::size_t kMaxOffered = 16;
// Enough for the keys typed while the page answers.
constexpr std::size_t kMaxToPage = 32;

constexpr guint kMouseBack = 8;
constexpr guint kMouseForward = 9;

unsigned ModifiersOf(const GdkEventKey& key) {
  unsigned held = kNoKeyModifier;
  if ((key.state & GDK_SHIFT_MASK) != 0) held |= kShiftHeld;
  if ((key.state & GDK_CONTROL_MASK) != 0) held |= kControlHeld;
  if ((key.state & GDK_MOD1_MASK) != 0) held |= kAltHeld;
  return held;
}

// Layouts with a key of its own for "+" give it no Windows code.
WPARAM KeyCodeOf(WPARAM virtualKey, const GdkEventKey& key) {
  if (virtualKey != 0) return virtualKey;
  return key.keyval == GDK_KEY_plus ? VK_OEM_PLUS : 0;
}

}  // namespace

Accelerators::Accelerators(WebKitWebView* view, FindBar& findBar, ZoomStore zoomStore,
                           std::function<void()> goBack)
    : view_(view),
      findBar_(findBar),
      zoomStore_(std::move(zoomStore)),
      goBack_(std::move(goBack)),
      zoomPercent_(zoomStore_.Load()) {
  webkit_web_view_set_zoom_level(view_, zoomPercent_ / 100.0);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(OnKeyToPage), this);
  // After the view's own handler: it lets a key through only on the engine's
  // second delivery, once the page has left it.
  g_signal_connect_after(view_, "key-press-event", G_CALLBACK(OnKeyLeftByPage), this);
  g_signal_connect(view_, "scroll-event", G_CALLBACK(OnScroll), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(OnButtonPress), this);
}

Accelerators::~Accelerators() {
  if (printSource_ != 0) g_source_remove(printSource_);
  g_signal_handlers_disconnect_by_data(view_, this);
}

bool Accelerators::Offer(const MSG& msg) {
  const GdkEvent* event = vcl::gtk::EventOfMessage(msg);
  if (event == nullptr || event->type != GDK_KEY_PRESS) return false;
  return OfferKey(event->key, msg.wParam);
}

bool Accelerators::OfferKey(const GdkEventKey& key, WPARAM virtualKey) {
  const BrowserKey action = BrowserKeyFor(KeyCodeOf(virtualKey, key), ModifiersOf(key));
  if (action == BrowserKey::kNone) return false;
  if (offered_.size() == kMaxOffered) offered_.pop_front();
  offered_.push_back({{key.time, key.hardware_keycode}, action});
  return true;
}

bool Accelerators::PageHadKey(const GdkEventKey& key) const {
  const KeyStamp stamp{key.time, key.hardware_keycode};
  return std::find(toPage_.begin(), toPage_.end(), stamp) != toPage_.end();
}

gboolean Accelerators::OnKeyToPage(GtkWidget*, GdkEventKey* key, gpointer data) {
  auto* self = static_cast<Accelerators*>(data);
  // The engine's second delivery of a key is no new key.
  if (self->PageHadKey(*key)) return FALSE;
  if (self->toPage_.size() == kMaxToPage) self->toPage_.pop_front();
  self->toPage_.push_back({key->time, key->hardware_keycode});
  return FALSE;
}

gboolean Accelerators::OnKeyLeftByPage(GtkWidget*, GdkEventKey* key, gpointer data) {
  auto* self = static_cast<Accelerators*>(data);
  const KeyStamp stamp{key->time, key->hardware_keycode};
  for (auto it = self->offered_.begin(); it != self->offered_.end(); ++it) {
    if (!(it->stamp == stamp)) continue;
    const BrowserKey action = it->key;
    // Older offers have had their answer: the page took those keys.
    self->offered_.erase(self->offered_.begin(), it + 1);
    self->Run(action);
    return TRUE;
  }
  return FALSE;
}

void Accelerators::Run(BrowserKey key) {
  switch (key) {
    case BrowserKey::kReload:
      webkit_web_view_reload(view_);
      break;
    case BrowserKey::kPrint:
      // The dialog runs a loop of its own: not inside the engine's delivery.
      if (printSource_ == 0) printSource_ = g_idle_add(OnPrintDue, this);
      break;
    case BrowserKey::kFind:
      findBar_.Open();
      break;
    case BrowserKey::kFindNext:
      findBar_.FindNext();
      break;
    case BrowserKey::kFindPrevious:
      findBar_.FindPrevious();
      break;
    case BrowserKey::kZoomIn:
      SetZoom(ZoomInPercent(zoomPercent_));
      break;
    case BrowserKey::kZoomOut:
      SetZoom(ZoomOutPercent(zoomPercent_));
      break;
    case BrowserKey::kZoomReset:
      SetZoom(kZoomDefaultPercent);
      break;
    // A page that took the key did its own undo; one that left it gets the
    // engine's, in whichever field has the focus.
    case BrowserKey::kUndo:
      webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_UNDO);
      break;
    case BrowserKey::kRedo:
      webkit_web_view_execute_editing_command(view_, WEBKIT_EDITING_COMMAND_REDO);
      break;
    case BrowserKey::kNone:
      break;
  }
}

void Accelerators::SetZoom(int percent) {
  if (percent == zoomPercent_) return;
  zoomPercent_ = percent;
  webkit_web_view_set_zoom_level(view_, percent / 100.0);
  zoomStore_.Save(percent);
}

gboolean Accelerators::OnPrintDue(gpointer data) {
  auto* self = static_cast<Accelerators*>(data);
  self->printSource_ = 0;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(self->view_));
  WebKitPrintOperation* operation = webkit_print_operation_new(self->view_);
  webkit_print_operation_run_dialog(operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  g_object_unref(operation);
  return G_SOURCE_REMOVE;
}

gboolean Accelerators::OnScroll(GtkWidget*, GdkEventScroll* scroll, gpointer data) {
  auto* self = static_cast<Accelerators*>(data);
  if ((scroll->state & GDK_CONTROL_MASK) == 0) return FALSE;
  int steps = 0;
  if (scroll->direction == GDK_SCROLL_UP) {
    steps = 1;
  } else if (scroll->direction == GDK_SCROLL_DOWN) {
    steps = -1;
  } else if (scroll->direction == GDK_SCROLL_SMOOTH) {
    self->zoomWheel_ -= scroll->delta_y;
    steps = static_cast<int>(std::trunc(self->zoomWheel_));
    self->zoomWheel_ -= steps;
  }
  for (; steps > 0; --steps) self->Run(BrowserKey::kZoomIn);
  for (; steps < 0; ++steps) self->Run(BrowserKey::kZoomOut);
  return TRUE;
}

gboolean Accelerators::OnButtonPress(GtkWidget*, GdkEventButton* button, gpointer data) {
  auto* self = static_cast<Accelerators*>(data);
  if (button->type != GDK_BUTTON_PRESS) return FALSE;
  if (button->button == kMouseBack) {
    if (webkit_web_view_can_go_back(self->view_) != FALSE) self->goBack_();
    return TRUE;
  }
  if (button->button == kMouseForward) {
    webkit_web_view_go_forward(self->view_);
    return TRUE;
  }
  return FALSE;
}

}  // namespace browser::webkitgtk
