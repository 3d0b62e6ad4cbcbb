/*
 * Runs the application object, its forms and the course of events. Forms register themselves with
 * the application, and the first one made through CreateForm becomes the main form, whose closing
 * ends the message loop. Posted messages come from the backend to ProcessQueuedMessage, pass the
 * hooks and then reach the Dispatch of the form they are addressed to. Event handlers are called
 * through RaiseEvent, which turns an exception into an error box. The global Application becomes
 * null in the exit work, hence the checks before its use.
 */
#include "vcl/Forms.h"

#include <algorithm>

#include "os/InstanceGuard.h"
#include "os/LocalMessages.h"
#include "vcl/AppEvnts.h"
#include "vcl/Backend.h"

TApplication* Application = new TApplication();

namespace vcl {

void RaiseEvent(const std::function<void()>& handler) {
  if (!handler) return;
  try {
    handler();
  } catch (...) {
    if (Application != nullptr) Application->HandleException(std::current_exception());
  }
}

void FinalizeApplication() {
  delete Application;
  Application = nullptr;
}

}  // namespace vcl

// ---- TForm ----

TForm::TForm(TComponent* Owner) : TComponent(Owner) {
  if (Application != nullptr) Application->RegisterForm(this);
}

TForm::~TForm() {
  // The components' windows live inside the form's window: they go first.
  DestroyComponents();
  peer_.reset();
  if (Application != nullptr) Application->UnregisterForm(this);
}

vcl::backend::WindowPeer& TForm::Peer() {
  if (!peer_) peer_ = vcl::backend::CreateWindowPeer(*this);
  return *peer_;
}

HWND TForm::Handle() { return Peer().Handle(); }

// Asking for the state does not make the window; without one the answer is wsNormal.
TWindowState TForm::WindowState() const { return peer_ ? peer_->WindowState() : wsNormal; }

void TForm::SetWindowState(TWindowState state) { Peer().SetWindowState(state); }

void TForm::BringToFront(const std::string& activationToken) {
  Peer().BringToFront(activationToken);
}

void TForm::AfterConstruction() {
  vcl::RaiseEvent([this] {
    if (OnCreate) OnCreate(this);
  });
}

void TForm::Close() {
  // A hold that returns true ends this call. The resume function it was given calls Close again
  // with closeAgreed_ set, which skips the question; the flag is then cleared, so a later close
  // asks anew.
  if (closeHold_ && !closeAgreed_ && closeHold_([this] {
        closeAgreed_ = true;
        Close();
        closeAgreed_ = false;
      }))
    return;
  TCloseAction action = caHide;
  // RaiseEvent reports an exception and returns normally, so this flag alone tells that OnClose
  // did not finish. It then stays true and the close is called off, as with caNone.
  bool failed = true;
  vcl::RaiseEvent([&] {
    if (OnClose) OnClose(this, action);
    failed = false;
  });
  if (failed || action == caNone) return;
  if (Application != nullptr && Application->MainForm() == this) Application->Terminate();
}

void TForm::Dispatch(void* Message) {
  auto& message = *static_cast<TMessage*>(Message);
  switch (message.Msg) {
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off: 0xF122
      // counts as SC_RESTORE, 0xF120.
      switch (message.WParam & 0xFFF0) {
        case SC_RESTORE:
          Peer().Restore();
          break;
        case SC_MINIMIZE:
          SetWindowState(wsMinimized);
          break;
        case SC_MAXIMIZE:
          SetWindowState(wsMaximized);
          break;
        case SC_CLOSE:
          Close();
          break;
        default:
          break;
      }
      break;
    case WM_CLOSE:
      Close();
      break;
    default:
      break;
  }
}

LRESULT TForm::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  Dispatch(&message);
  return message.Result;
}

void TForm::NotifyResize() {
  vcl::RaiseEvent([this] {
    if (OnResize) OnResize(this);
  });
}

void TForm::NotifyFocusIn() {
  // Raised when the focus enters a form that is not yet the application's
  // focused form: in a one-window program, once.
  if (activated_) return;
  activated_ = true;
  vcl::RaiseEvent([this] {
    if (OnActivate) OnActivate(this);
  });
}

// ---- TApplication ----

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // The components must go while this object is whole, since their destructors reach forms_ and
  // hooks_ through Application; the base destructor would run after those members are gone. For
  // the same reason Application is cleared only afterwards.
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  os::SetLocalMessagePoster([](const MSG& msg) {
    if (Application != nullptr) Application->PostMessage(msg);
  });
  vcl::backend::Initialize();
  // The main icon of the program, as the class library takes it from the
  // executable's resources.
  Icon = ostrel::resources::ApplicationIcon();
}

// Later forms leave here at once. For the first one, publishing asks for Handle(), which makes the
// window if nothing has done so yet; it thus exists before AfterConstruction raises OnCreate.
void TApplication::AdoptMainForm(TForm* form) {
  if (mainForm_ != nullptr) return;
  mainForm_ = form;
  if (Icon.data != nullptr) vcl::backend::SetApplicationIcon(Icon);
  // Other copies find the running one through its main window from now on.
  os::PublishMainWindow(form->Handle(), form->WindowClassName.c_str(),
                        os::HandOverReceiver{
                            [](const MSG& msg) {
                              if (Application != nullptr) Application->PostMessage(msg);
                            },
                            [form](const std::string& token) { form->BringToFront(token); },
                        });
}

void TApplication::Run() {
  // After a Terminate that came before Run, for example from OnCreate, neither the window is shown
  // nor the loop entered.
  if (mainForm_ != nullptr && !terminated_) {
    mainForm_->Peer().Show();
    if (mainForm_->ActiveControl != nullptr)
      mainForm_->Peer().FocusControl(*mainForm_->ActiveControl);
  }
  if (!terminated_) vcl::backend::RunLoop();
}

void TApplication::Minimize() {
  if (mainForm_ != nullptr) mainForm_->SetWindowState(wsMinimized);
}

void TApplication::Terminate() {
  terminated_ = true;
  vcl::backend::QuitLoop();
}

void TApplication::ShowException(const Exception* error) {
  vcl::backend::ShowErrorBox(Title, vcl::ErrorReportText(error != nullptr ? error->Message() : ""));
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    // Rethrown to sort it by type; what is not a std::exception has no message and is reported
    // with an empty one.
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    ShowException(&e);
  } catch (const std::exception& e) {
    const Exception wrapped(e.what());
    ShowException(&wrapped);
  } catch (...) {
    const Exception wrapped("");
    ShowException(&wrapped);
  }
}

bool TApplication::RunMessageHooks(MSG& msg) {
  bool handled = false;
  // Walks a copy, because a handler that adds a hook would invalidate iterators into hooks_; the
  // new hook takes part from the next message on.
  for (TApplicationEvents* hook : std::vector<TApplicationEvents*>(hooks_)) {
    if (!hook->OnMessage) continue;
    vcl::RaiseEvent([&] { hook->OnMessage(msg, handled); });
    if (handled) return true;
  }
  return false;
}

void TApplication::ProcessQueuedMessage(MSG& msg) {
  if (RunMessageHooks(msg)) return;
  for (TForm* form : forms_) {
    if (form->Handle() != msg.hwnd) continue;
    vcl::RaiseEvent([&] { form->Perform(msg.message, msg.wParam, msg.lParam); });
    // Must leave the loop here: the handler may have made or destroyed a form and so changed
    // forms_. A message for no registered form is dropped.
    return;
  }
}

void TApplication::PostMessage(const MSG& msg) { vcl::backend::PostMessage(msg); }

void TApplication::AddMessageHook(TApplicationEvents* events) { hooks_.push_back(events); }

void TApplication::RemoveMessageHook(TApplicationEvents* events) {
  hooks_.erase(std::remove(hooks_.begin(), hooks_.end(), events), hooks_.end());
}

void TApplication::RegisterForm(TForm* form) { forms_.push_back(form); }

void TApplication::UnregisterForm(TForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  // With this cleared, the next form made through CreateForm is adopted as the main form.
  if (mainForm_ == form) mainForm_ = nullptr;
}
