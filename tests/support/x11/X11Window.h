// The windows on the test display, seen the way a taskbar or pager sees them:
// through the window manager's EWMH properties, and changed through requests to
// the window manager rather than behind its back.
//
// Every X11 object has its own connection. Xlib is kept out of this header so
// that its macros (None, Bool, Status...) do not leak into the tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/x11/Image.h"

struct _XDisplay;  // Xlib's Display

namespace ostrel::e2e {

using WindowId = unsigned long;

struct WindowState {
  bool maximizedVert = false;
  bool maximizedHorz = false;
  bool hidden = false;  // iconified (or otherwise not shown)
  bool focused = false;
  bool fullscreen = false;
  bool above = false;
  bool demandsAttention = false;
  bool modal = false;

  bool Maximized() const { return maximizedVert && maximizedHorz; }
};

struct AllowedActions {
  bool move = false;
  bool resize = false;
  bool minimize = false;
  bool maximizeHorz = false;
  bool maximizeVert = false;
  bool fullscreen = false;
  bool close = false;

  bool Maximize() const { return maximizeHorz && maximizeVert; }
};

struct WmClass {
  std::string instance;
  std::string className;
};

// What _NET_WM_STATE requests ask for.
enum class StateChange { kRemove = 0, kAdd = 1, kToggle = 2 };

class X11 {
 public:
  // Opens a connection; throws std::runtime_error when the display refuses.
  explicit X11(const std::string& displayName);
  ~X11();
  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;

  // Lets threads use connections of their own side by side; call before any
  // other use of X11 in the process.
  static void AllowThreads();
  // True when a connection can be opened right now.
  static bool CanConnect(const std::string& displayName);

  _XDisplay* Display() const { return display_; }
  WindowId Root() const { return root_; }
  Rect Screen() const;
  // _NET_WORKAREA of the first desktop: the screen less panels and struts.
  std::optional<Rect> WorkArea();
  // A window manager is up once _NET_SUPPORTING_WM_CHECK points at a window
  // that points at itself.
  bool WindowManagerRunning();
  std::string WindowManagerName();
  // Maps a small window of its own and waits until the window manager manages
  // it: proof that map requests are being handled, which the check property
  // alone is not during the window manager's start-up. The window is gone again
  // (and out of the client list) when this returns true.
  bool WindowManagerManagesWindows(std::chrono::milliseconds timeout);

  // The root window's children, bottom of the stack first, as the X server
  // stacks them (frames, with a reparenting window manager).
  std::vector<WindowId> ChildrenOfRoot();
  // Managed top-level windows, oldest first (_NET_CLIENT_LIST).
  std::vector<WindowId> ClientWindows();
  // The same, bottom of the stack first (_NET_CLIENT_LIST_STACKING).
  std::vector<WindowId> StackingOrder();
  bool IsClient(WindowId window);
  // _NET_WM_NAME, or WM_NAME when the window has none; UTF-8.
  std::string Title(WindowId window);
  // Client windows whose title is exactly `title`.
  std::vector<WindowId> FindWindows(std::string_view title);
  std::optional<WindowId> FindWindow(std::string_view title);
  int CountWindows(std::string_view title);
  std::optional<WindowId> WaitForWindow(std::string_view title, std::chrono::milliseconds timeout);
  // Client windows whose _NET_WM_PID is `pid`.
  std::vector<WindowId> WindowsOfPid(pid_t pid);

  WindowState StateOf(WindowId window);
  // The atom names in _NET_WM_STATE, for messages.
  std::vector<std::string> StateNames(WindowId window);
  AllowedActions AllowedActionsOf(WindowId window);
  std::optional<WindowId> ActiveWindow();
  std::optional<pid_t> Pid(WindowId window);
  WmClass WmClassOf(WindowId window);
  // The _NET_WM_WINDOW_TYPE atom names.
  std::vector<std::string> WindowTypes(WindowId window);
  // Mapped and all its ancestors mapped.
  bool IsMappedViewable(WindowId window);
  // The client area in root coordinates, without decorations.
  std::optional<Rect> Geometry(WindowId window);
  // The client area grown by _NET_FRAME_EXTENTS.
  std::optional<Rect> FrameGeometry(WindowId window);
  // Generic property readers; std::nullopt when the property is missing.
  std::optional<std::vector<unsigned long>> Cardinals(WindowId window, const std::string& name);
  std::optional<std::string> Utf8Property(WindowId window, const std::string& name);
  // Whether `window` has the property `name`, of any type.
  bool HasProperty(WindowId window, const std::string& name);

  // A plain window of the test's own, managed like any program's; the
  // window manager places and decorates it. Gone with DestroyWindow.
  WindowId CreateWindow(const std::string& title, Rect where);
  void DestroyWindow(WindowId window);

  // Requests to the window manager, as the user makes them through a taskbar,
  // the title bar buttons or the keyboard.
  void Iconify(WindowId window);
  void ChangeState(WindowId window, StateChange change, const std::string& first,
                   const std::string& second = {});
  void Maximize(WindowId window);
  // "Restore down": the request the title bar's maximize button sends on a
  // maximized window.
  void Unmaximize(WindowId window);
  // Raise, focus and (if iconified) restore, as a taskbar click does.
  void Activate(WindowId window);
  // The window manager's close, as the title bar's close button.
  void Close(WindowId window);
  void MoveResize(WindowId window, Rect frame);

  // What is on the screen over the window's client area (clipped to the screen),
  // overlapping windows included: what a person sees.
  Image Capture(WindowId window);
  Image CaptureScreen();
  Image CaptureRect(Rect area);

  // The X server's time now, as a desktop stamps a user's action with it (the
  // time of a property change made for the purpose).
  unsigned long ServerTime();
  // _NET_WM_USER_TIME of a client window: on its _NET_WM_USER_TIME_WINDOW
  // when that holds one, else on the window itself.
  std::optional<unsigned long> UserTime(WindowId window);

  unsigned long InternAtom(const std::string& name);
  std::string AtomName(unsigned long atom);
  // Waits until the server has handled every request sent so far.
  void Sync();

 private:
  _XDisplay* display_ = nullptr;
  WindowId root_ = 0;
};

}  // namespace ostrel::e2e
