#include "browser/webkitgtk/loader/DeferredBrowserPeer.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "OstrelConstants.h"
#include "browser/CppWebBrowser.h"
#include "text/Translate.h"
#include "vcl/gtk/AccessibilityBus.h"

namespace browser::webkitgtk {

namespace {

// The latest the engine starts when the window shows no frame (shown
// minimized, or a window manager that never maps it): the page then loads
// behind the scenes.
constexpr unsigned kEngineStartLatestMs = 1500;

// How long after its start the launcher waits at most for the accessibility
// bus to answer before it starts the engine. A working bus answers within
// milliseconds, and the window's first frame takes longer than that; one that
// does not answer would hold the engine's start as long as it held GTK's.
constexpr unsigned kAccessibilityBusLatestMs = 500;

// Without its engine the launcher can show nothing but its logo: it says so,
// on the desktop as well as on stderr, and ends.
[[noreturn]] void EndWithoutEngine(GtkWindow* window, const std::string& reason) {
  g_printerr("ostrel: the browser engine cannot be loaded: %s\n", reason.c_str());
  GtkWidget* dialog =
      gtk_message_dialog_new(window, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                             _("Ostrel cannot show its pages"));
  const std::string explanation =
      text::Format(_("Its browser engine could not be loaded ({reason}). Installing Ostrel again "
                     "may help."),
                   {{"reason", reason}});
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", explanation.c_str());
  // The program's name, in every language.
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(ostrel::kApplicationTitle).c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  // Not exit(): the form and the loop that called here are still running.
  _exit(EXIT_FAILURE);
}

}  // namespace

DeferredBrowserPeer::DeferredBrowserPeer(TCppWebBrowser& owner, vcl::gtk::GtkWindowPeer& parent,
                                         std::string modulePath)
    : owner_(owner),
      parent_(parent),
      modulePath_(std::move(modulePath)),
      firstFrame_(std::make_unique<vcl::gtk::AfterFirstFrame>(
          GTK_WIDGET(parent.Window()), kEngineStartLatestMs, [this] {
            // The bus answers while the module loads.
            vcl::gtk::PutAccessibilityBusQuestion();
            module_.emplace(modulePath_);
            vcl::gtk::WhenAccessibilityBusSettled(
                kAccessibilityBusLatestMs, [alive = std::weak_ptr<DeferredBrowserPeer*>(self_)] {
                  if (auto self = alive.lock()) (*self)->StartEngine();
                });
          })) {}

// A start still to come does not come.
DeferredBrowserPeer::~DeferredBrowserPeer() = default;

void DeferredBrowserPeer::StartEngine() {
  // The engine asks the session bus for the accessibility bus itself as it
  // starts its first page, and waits for the answer: where the bus has not
  // answered yet, it would wait as long as GTK would have. Its pages then go
  // without the bus for this run (the launcher's window joins the bus should
  // it answer later). The engine reads the address from the environment while
  // it starts its first page; programs the launcher starts later get the
  // environment as it was.
  std::vector<std::string> unsetAfterStart;
  if (vcl::gtk::AccessibilityBusState() == vcl::gtk::AccessibilityBusAnswer::kPending) {
    // For the web process, and for the engine's own look-up, which takes a
    // bus named here as found; no bus has this address.
    for (const auto& [name, value] :
         {std::pair{"WEBKIT_A11Y_BUS_ADDRESS", ""}, std::pair{"AT_SPI_BUS_ADDRESS", "disabled:"}}) {
      if (std::getenv(name) != nullptr) continue;  // the user's own
      setenv(name, value, 1);
      unsetAfterStart.emplace_back(name);
    }
  }
  ModuleEntry entry = module_->Entry();
  if (entry == nullptr) EndWithoutEngine(parent_.Window(), module_->Error());
  engine_.reset(entry(owner_, parent_));
  // What the program asked for before, in an order that shows it as asked.
  if (!visible_) engine_->SetVisible(false);
  if (pendingUrl_) engine_->Navigate(*std::exchange(pendingUrl_, std::nullopt));
  if (focusWanted_) engine_->Focus();
  for (const std::string& name : unsetAfterStart) unsetenv(name.c_str());
}

void DeferredBrowserPeer::Navigate(const std::u16string& url) {
  if (engine_)
    engine_->Navigate(url);
  else
    pendingUrl_ = url;  // the last address asked for is the one that opens
}

void DeferredBrowserPeer::Stop() {
  if (engine_)
    engine_->Stop();
  else
    pendingUrl_.reset();
}

void DeferredBrowserPeer::GoBack() {
  if (engine_) engine_->GoBack();  // without the engine no page has been shown
}

void DeferredBrowserPeer::SetVisible(bool visible) {
  if (engine_)
    engine_->SetVisible(visible);
  else
    visible_ = visible;
}

HWND DeferredBrowserPeer::Handle() { return engine_ ? engine_->Handle() : nullptr; }

void DeferredBrowserPeer::Focus() {
  if (engine_)
    engine_->Focus();
  else
    focusWanted_ = true;
}

bool DeferredBrowserPeer::Busy() { return engine_ ? engine_->Busy() : pendingUrl_.has_value(); }

IDispatch* DeferredBrowserPeer::Application() { return engine_ ? engine_->Application() : nullptr; }

IDispatch* DeferredBrowserPeer::Document() { return engine_ ? engine_->Document() : nullptr; }

}  // namespace browser::webkitgtk

std::unique_ptr<browser::BrowserPeer> browser::CreateBrowserPeer(TCppWebBrowser& owner,
                                                                 vcl::backend::WindowPeer& parent) {
  return std::make_unique<webkitgtk::DeferredBrowserPeer>(
      owner, static_cast<vcl::gtk::GtkWindowPeer&>(parent),
      webkitgtk::EngineModulePath(webkitgtk::RunningProgramPath(),
                                  OSTREL_ENGINE_MODULE_FROM_PROGRAM_FOLDER));
}
