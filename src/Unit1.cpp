/*
 * Runs the main window, a browser lying over a logo picture. FormCreate opens the start address
 * and turns on file drops. From then on the browser's events steer: each navigation is put to
 * policy::Decide, which may send a link to the shell or start the recovery cycle, where the
 * browser is hidden and Timer1 steps back and shows it again. Dropped files are queued for copying
 * and lead to the import page, and keyboard messages pass through ApplicationEvents1Message on
 * their way to the browser.
 */
#include "Unit1.h"

#include <string>
#include <vector>

#include "OstrelConstants.h"
#include "browser/AddressForm.h"
#include "browser/BStr.h"
#include "os/CopyQueue.h"
#include "os/Drop.h"
#include "os/FileName.h"
#include "os/Ole.h"
#include "os/Shell.h"
#include "os/Sleep.h"
#include "policy/NavigationPolicy.h"
#include "resources/Resources.h"
#include "win/Mshtml.h"

TForm1* Form1 = nullptr;
IOleInPlaceActiveObject* InPlaceActiveObject = nullptr;

namespace {

// How long the recovery cycle keeps the logo in view after stepping back.
constexpr DWORD kRecoveryPauseMs = 700;
// Delay between an error page and the step back: the recovery timer's interval.
constexpr unsigned kRecoveryDelayMs = 50;

// The program's own addresses are ASCII: one 16-bit unit per byte.
WideString Widen(std::string_view ascii) { return WideString(ascii.begin(), ascii.end()); }

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  // The form description: the window's settings, then its components with
  // theirs, the picture first so that the browser lies over it.
  Caption = std::string(ostrel::kApplicationTitle);
  // StartUp in a second copy finds this window by class name and caption together, so both must
  // stay the constants it searches for.
  WindowClassName = std::string(ostrel::kMainWindowClass);
  ClientWidth = 692;
  ClientHeight = 433;
  BorderStyle = bsSingle;
  Position = poDesktopCenter;
  Color = clWhite;
  Scaled = false;
  Icon = ostrel::resources::WindowIcon();

  Image1 = new TImage(this);
  Image1->Align = alClient;
  Image1->Center = true;
  Image1->Proportional = true;
  Image1->AutoSize = true;
  Image1->LoadJpeg(ostrel::resources::LogoPicture());

  CppWebBrowser1 = new TCppWebBrowser(this);
  CppWebBrowser1->Align = alClient;
  CppWebBrowser1->TabOrder = 0;
  CppWebBrowser1->OnBeforeNavigate2 = Bind(this, &TForm1::CppWebBrowser1BeforeNavigate2);
  CppWebBrowser1->OnDocumentComplete = Bind(this, &TForm1::CppWebBrowser1DocumentComplete);
  CppWebBrowser1->OnWindowClosing = Bind(this, &TForm1::CppWebBrowser1WindowClosing);
  ActiveControl = CppWebBrowser1;

  ApplicationEvents1 = new TApplicationEvents(this);
  ApplicationEvents1->OnMessage = Bind(this, &TForm1::ApplicationEvents1Message);

  Timer1 = new TTimer(this);
  // Off until an error page turns up; CppWebBrowser1BeforeNavigate2 starts it and Timer1Timer
  // stops it again.
  Timer1->SetEnabled(false);
  Timer1->SetInterval(kRecoveryDelayMs);
  Timer1->OnTimer = Bind(this, &TForm1::Timer1Timer);

  OnCreate = Bind(this, &TForm1::FormCreate);
  OnActivate = Bind(this, &TForm1::FormActivate);
  OnClose = Bind(this, &TForm1::FormClose);
  OnResize = Bind(this, &TForm1::FormResize);
}

TForm1::~TForm1() = default;

void TForm1::Dispatch(void* Message) {
  auto* message = static_cast<TMessage*>(Message);
  if (message->Msg != WM_DROPFILES) {
    TForm::Dispatch(Message);
    return;
  }
  // WParam carries the drop handle. The result starts at 0 and stays so, as WMDropFiles does not
  // set it.
  TWMDropFiles drop{message->Msg, reinterpret_cast<HDROP>(message->WParam), message->LParam, 0};
  WMDropFiles(drop);
  message->Result = drop.Result;
}

void TForm1::FormCreate(TObject*) {
  CppWebBrowser1->Navigate(Widen(ostrel::kStartAddress));
  os::DragAcceptFiles(Handle(), TRUE);
}

void TForm1::CppWebBrowser1WindowClosing(TObject*, bool, bool&) { Application->Terminate(); }

// The dialog handling goes first, and a message it declines leaves with Handled false. One it
// takes stays handled whatever follows, even if a later step throws.
void TForm1::ApplicationEvents1Message(TMsg& Msg, bool& Handled) {
  if (CppWebBrowser1 == nullptr) {
    Handled = false;
    return;
  }
  try {
    Handled = vcl::IsDialogMessageA(CppWebBrowser1->Handle(), &Msg) != 0;
    if (!Handled) return;
    if (CppWebBrowser1->Busy()) return;
    // Tried again on later messages until the lookup succeeds. The reference from QueryInterface
    // is kept for later calls, while the application object is released at once.
    if (InPlaceActiveObject == nullptr) {
      if (IDispatch* application = CppWebBrowser1->Application()) {
        void* object = nullptr;
        if (SUCCEEDED(application->QueryInterface(IID_IOleInPlaceActiveObject, &object)) &&
            object != nullptr)
          InPlaceActiveObject = static_cast<IOleInPlaceActiveObject*>(object);
        application->Release();
      }
    }
    if (InPlaceActiveObject == nullptr) return;
    // Arrows and Backspace end here, with the dialog handling alone; Tab, for one, goes on to
    // TranslateAccelerator.
    switch (Msg.wParam) {
      case VK_UP:
      case VK_DOWN:
      case VK_BACK:
      case VK_LEFT:
      case VK_RIGHT:
        return;
      default:
        break;
    }
    InPlaceActiveObject->TranslateAccelerator(&Msg);
  } catch (...) {
    // Keyboard routing never reports anything; the message keeps its course as
    // far as it got.
  }
}

void TForm1::CppWebBrowser1DocumentComplete(TObject*, IDispatch*, const OleVariant&) {
  // Always the top-level page, whichever document or frame completed.
  IDispatch* document = CppWebBrowser1->Document();
  if (document == nullptr) return;
  void* object = nullptr;
  const HRESULT found = document->QueryInterface(IID_IHTMLDocument2, &object);
  document->Release();
  if (FAILED(found) || object == nullptr) return;
  auto* html = static_cast<IHTMLDocument2*>(object);
  IHTMLElement* body = nullptr;
  if (SUCCEEDED(html->get_body(&body)) && body != nullptr) {
    void* element = nullptr;
    // A frameset is no body element of this kind, so the query fails and its scrolling is left as
    // it is.
    if (SUCCEEDED(body->QueryInterface(IID_IHTMLBodyElement, &element)) && element != nullptr) {
      auto* bodyElement = static_cast<IHTMLBodyElement*>(element);
      bodyElement->put_scroll(browser::BStr(u"no"));
      bodyElement->Release();
    }
    body->Release();
  }
  html->Release();
}

void TForm1::FormActivate(TObject*) { os::OleInitialize(nullptr); }

void TForm1::FormClose(TObject*, TCloseAction&) { os::OleUninitialize(); }

// The step back happens while the browser is hidden, so the logo covers the change of page.
// Disabling the timer at the end makes this a single run per error page: 50 ms of delay plus 700
// ms of pause, about 750 ms in all.
void TForm1::Timer1Timer(TObject*) {
  CppWebBrowser1->GoBack();
  os::Sleep(kRecoveryPauseMs);
  CppWebBrowser1->Show();
  Timer1->SetEnabled(false);
}

void TForm1::CppWebBrowser1BeforeNavigate2(TObject*, IDispatch*, const OleVariant& URL,
                                           const OleVariant&, const OleVariant&, const OleVariant&,
                                           const OleVariant&, bool&) {
  const std::string text = browser::AddressToText(URL);
  const policy::Decision decision = policy::Decide(text, os::kPathSeparator);
  // Hiding the browser uncovers the logo. The step back is left to the timer, so it runs after
  // this event has returned.
  if (decision.errorPage) {
    Timer1->SetEnabled(true);
    CppWebBrowser1->Hide();
    return;
  }
  // Stop() ends the load, as the event's cancel flag is left alone here. Minimizing comes before
  // the shell call, so the window is out of the way when the file opens.
  if (decision.localFile) {
    CppWebBrowser1->Stop();
    Application->Minimize();
    os::ShellExecuteA(nullptr, "open", decision.localPath.c_str(), nullptr, nullptr,
                      SW_SHOWMAXIMIZED);
  }
  if (decision.callLink)
    os::ShellExecuteA(nullptr, "open", decision.callText.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void TForm1::FormResize(TObject*) {
  // A minimized window stays minimized. The resize that maximizing may cause finds the state no
  // longer normal, so the handler does not go round in circles.
  if (Form1->WindowState() == wsNormal) Form1->SetWindowState(wsMaximized);
}

void TForm1::WMDropFiles(TWMDropFiles& Message) {
  // The index 0xFFFFFFFF asks for the number of items instead of a path.
  const UINT count = os::DragQueryFileA(Message.Drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<os::CopyItem> copies;
  for (UINT i = 0; i < count; ++i) {
    // Each path is read at its full length, so that no item is cut short.
    const UINT length = os::DragQueryFileA(Message.Drop, i, nullptr, 0);
    // The reported length leaves out the closing null: C:\a\b.txt gives 10, so the buffer takes
    // 11.
    std::vector<char> path(static_cast<std::size_t>(length) + 1, '\0');
    os::DragQueryFileA(Message.Drop, i, path.data(), length + 1);
    const std::string destination =
        std::string(ostrel::kDropFolder) + std::string(os::ExtractFileName(path.data()));
    copies.push_back({path.data(), destination});
  }
  // Frees the drop's memory, so it must follow the last DragQueryFileA.
  os::DragFinish(Message.Drop);
  // The copies may take long: they run behind the window, and the import page
  // opens once every one of them has ended.
  os::QueueCopies(std::move(copies),
                  [this] { CppWebBrowser1->Navigate(Widen(ostrel::kImportAddress)); });
}
