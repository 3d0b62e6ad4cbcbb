// Forms and the application object.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "resources/Resources.h"
#include "vcl/Controls.h"
#include "vcl/Messages.h"
#include "vcl/SysUtils.h"
#include "win/WinTypes.h"

namespace vcl::backend {
class WindowPeer;
}
class TApplicationEvents;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog };
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter };
using TColor = unsigned;  // 0xBBGGRR
inline constexpr TColor clWhite = 0xFFFFFF;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// Raw image bytes that a form description carries (icons, pictures): the
// program's embedded resources.
using TResourceBytes = ostrel::resources::Bytes;

class TForm : public TComponent {
 public:
  explicit TForm(TComponent* Owner);
  ~TForm() override;

  // Settings of the form description; read when the window is made.
  std::string Caption;
  std::string WindowClassName;  // the native window class; by it other copies find this window
  int ClientWidth = 0;
  int ClientHeight = 0;
  TFormBorderStyle BorderStyle = bsSizeable;
  TPosition Position = poDesigned;
  TColor Color = clWhite;
  bool Scaled = true;
  TResourceBytes Icon;  // PNG
  TWinControl* ActiveControl = nullptr;

  TNotifyEvent OnCreate;
  TNotifyEvent OnActivate;
  TCloseEvent OnClose;
  TNotifyEvent OnResize;

  // The window, made on first use.
  HWND Handle();
  TWindowState WindowState() const;
  // Before the first showing this decides how the window first shows.
  void SetWindowState(TWindowState state);
  void Close();
  // With the activation token of the request, when one came with it.
  void BringToFront(const std::string& activationToken = {});

  // The form's message dispatch. A form class overrides it to take messages of
  // its own; what it does not take goes on to this one.
  virtual void Dispatch(void* Message);
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);

  // Events from the window layer's backend.
  void NotifyResize();
  void NotifyFocusIn();
  void NotifyCloseRequest() { Close(); }

  // A control's say before its form closes (WM_CLOSE, SC_CLOSE, the window
  // manager's close), for content that must agree first, such as a page that asks
  // before it is left. `hold` gets the close to resume; it returns false to let
  // the close go on at once, true to keep the form open until it calls `resume`
  // (never, when the close is called off). One hold per form; none by default.
  using CloseHold = std::function<bool(std::function<void()> resume)>;
  void SetCloseHold(CloseHold hold) { closeHold_ = std::move(hold); }

  vcl::backend::WindowPeer& Peer();
  void AfterConstruction();

 private:
  std::unique_ptr<vcl::backend::WindowPeer> peer_;
  bool activated_ = false;
  CloseHold closeHold_;
  // Set while a close the hold agreed to runs, so that it is not asked again.
  bool closeAgreed_ = false;
};

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  void Initialize();
  std::string Title;
  TResourceBytes Icon;  // PNG, the application's own icon

  // Makes a form. `Reference` is set before the form's constructor runs, so its
  // handlers can use it during creation, and is set back to null if that fails.
  template <typename Form>
  void CreateForm(Form*& Reference);

  // Shows the main form and dispatches messages until Terminate.
  void Run();
  void Minimize();
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ShowException(const Exception* error);
  // Reports what left a handler through the standard error report.
  void HandleException(std::exception_ptr error);

  TForm* MainForm() const { return mainForm_; }

  // The OnMessage hooks in order, until one handles `msg`; true when one did.
  // Toolkit events go through them before the toolkit delivers the event.
  bool RunMessageHooks(MSG& msg);
  // The message loop's course for one posted message: the OnMessage hooks first,
  // then, unless a hook handled it, the target window's dispatch.
  void ProcessQueuedMessage(MSG& msg);
  void PostMessage(const MSG& msg);
  void AddMessageHook(TApplicationEvents* events);
  void RemoveMessageHook(TApplicationEvents* events);
  void RegisterForm(TForm* form);
  void UnregisterForm(TForm* form);

 private:
  void AdoptMainForm(TForm* form);

  TForm* mainForm_ = nullptr;
  std::vector<TForm*> forms_;
  std::vector<TApplicationEvents*> hooks_;
  bool terminated_ = false;
};

extern TApplication* Application;

namespace vcl {
// Calls `handler`, reporting what leaves it through the standard error report,
// as the class library does for every event it raises.
void RaiseEvent(const std::function<void()>& handler);
// The process's exit work: destroys the application object with its forms.
void FinalizeApplication();
}  // namespace vcl

template <typename Form>
void TApplication::CreateForm(Form*& Reference) {
  void* memory = ::operator new(sizeof(Form));
  Reference = static_cast<Form*>(memory);
  Form* form = nullptr;
  try {
    form = new (memory) Form(this);
  } catch (...) {
    Reference = nullptr;
    ::operator delete(memory);
    throw;
  }
  AdoptMainForm(form);
  form->AfterConstruction();
}
