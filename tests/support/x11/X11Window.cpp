/*
 * Inspects and drives the windows of one X display for tests, over a single Xlib connection that
 * the object opens and closes. Reads go through ReadProperty or through Xlib calls whose failure
 * is checked, so a window that disappears midway gives an empty result instead of an error. Window
 * lookups start from the client list that the window manager publishes on the root window, so they
 * find nothing without one. Requests such as maximizing or closing are messages to the window
 * manager; the methods return once the server has them, and callers must wait for the effect.
 */
#include "support/x11/X11Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "support/Wait.h"

namespace ostrel::e2e {
namespace {

// Windows can vanish between listing and reading them. Xlib's default handler
// would end the test process for such a BadWindow; every caller here checks
// results instead.
int IgnoreXError(Display* /*display*/, XErrorEvent* /*event*/) { return 0; }

// Xlib keeps one error handler for the whole process, so a single installation serves every
// connection. It has to come before a display is opened, which is why both the constructor and
// CanConnect start with it.
void InstallErrorHandler() {
  static std::once_flag once;
  std::call_once(once, [] { XSetErrorHandler(IgnoreXError); });
}

// A property's value unpacked by its format: 8 fills bytes, while 16 and 32 both fill longs. The
// vector that does not match the format stays empty.
struct Property {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0;
  std::vector<unsigned char> bytes;  // format 8
  std::vector<unsigned long> longs;  // format 32 (Xlib hands them out as longs)
};

// Returns nullopt when the request fails, as for a vanished window, or when the property does not
// exist. A property that exists with another type than the one asked for still gives a result,
// with its real type and format but no items. Callers therefore have to check for an empty vector
// before they index it.
std::optional<Property> ReadProperty(Display* display, Window window, Atom property,
                                     Atom type = AnyPropertyType) {
  Atom actualType = 0;
  int actualFormat = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so 1L << 20 reads up to 4 MiB from the start of the property
  // in one request.
  const int status = XGetWindowProperty(display, window, property, 0, 1L << 20, False, type,
                                        &actualType, &actualFormat, &items, &after, &data);
  // Takes ownership before the early return below, so Xlib's buffer is released on every path.
  std::unique_ptr<unsigned char, int (*)(void*)> owned(data, XFree);
  if (status != Success || actualType == 0 /* None */) return std::nullopt;
  Property result;
  result.type = actualType;
  result.format = actualFormat;
  result.items = items;
  if (data != nullptr) {
    // The item count is in elements, not bytes: on a 64-bit build each format 32 item takes eight
    // bytes in this buffer, though only four on the wire.
    if (actualFormat == 32) {
      const auto* values = reinterpret_cast<const unsigned long*>(data);
      result.longs.assign(values, values + items);
    } else if (actualFormat == 8) {
      result.bytes.assign(data, data + items);
    } else if (actualFormat == 16) {
      const auto* values = reinterpret_cast<const unsigned short*>(data);
      for (unsigned long i = 0; i < items; ++i) result.longs.push_back(values[i]);
    }
  }
  return result;
}

// Latin-1 codes equal the first 256 Unicode code points, so two bytes are enough for the upper
// half: 0xe9 becomes 0xc0 | 3 = 0xc3, then 0x80 | 0x29 = 0xa9.
std::string Latin1ToUtf8(const std::vector<unsigned char>& bytes) {
  std::string out;
  for (const unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xc0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
    }
  }
  return out;
}

// Counts the zero bits below the lowest set bit, so 0xff00 gives 8. The test for zero keeps an
// empty mask from looping forever.
int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1UL) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// Scales a colour channel of any width to 0..255. With the 5-bit mask 0xf800, a channel value of
// 16 gives 16 * 255 / 31 = 131 and the full 31 gives 255. An empty mask returns early because max
// would be 0 in the division.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  const unsigned long value = (pixel & mask) >> ShiftOf(mask);
  const unsigned long max = mask >> ShiftOf(mask);
  return static_cast<std::uint8_t>(value * 255 / max);
}

}  // namespace

// Throws rather than leaving a half-usable object, so the other methods use display_ without
// checking it.
X11::X11(const std::string& displayName) {
  InstallErrorHandler();
  display_ = XOpenDisplay(displayName.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot open X display " + displayName);
  root_ = DefaultRootWindow(display_);
}

X11::~X11() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

// Xlib requires this before any other Xlib call of the process, so it has to run before the first
// X11 object is made and before CanConnect.
void X11::AllowThreads() { XInitThreads(); }

// Tries a short-lived connection and reports failure as false where the constructor would throw,
// which suits polling a server that is still starting.
bool X11::CanConnect(const std::string& displayName) {
  InstallErrorHandler();
  // Xlib's type, which the member Display() hides here.
  ::Display* connection = XOpenDisplay(displayName.c_str());
  if (connection == nullptr) return false;
  XCloseDisplay(connection);
  return true;
}

// The size comes from what Xlib stored when the connection was opened, so no request to the server
// is made.
Rect X11::Screen() const {
  const int number = DefaultScreen(display_);
  return {0, 0, DisplayWidth(display_, number), DisplayHeight(display_, number)};
}

// The property holds four numbers for each virtual desktop; the first four, used here, belong to
// the first desktop.
std::optional<Rect> X11::WorkArea() {
  const auto values = Cardinals(root_, "_NET_WORKAREA");
  if (!values || values->size() < 4) return std::nullopt;
  return Rect{static_cast<int>((*values)[0]), static_cast<int>((*values)[1]),
              static_cast<int>((*values)[2]), static_cast<int>((*values)[3])};
}

// EWMH has the root window name a check window that carries the same property pointing at itself.
// Following both steps rejects a value left on the root by a window manager that has died, because
// its check window went with it.
bool X11::WindowManagerRunning() {
  const Atom check = InternAtom("_NET_SUPPORTING_WM_CHECK");
  const auto fromRoot = ReadProperty(display_, root_, check, XA_WINDOW);
  if (!fromRoot || fromRoot->longs.empty()) return false;
  const auto fromChild = ReadProperty(display_, fromRoot->longs[0], check, XA_WINDOW);
  return fromChild && !fromChild->longs.empty() && fromChild->longs[0] == fromRoot->longs[0];
}

// Reads the title of the check window without testing that it points at itself, unlike
// WindowManagerRunning. Empty when the root names no such window.
std::string X11::WindowManagerName() {
  const auto fromRoot =
      ReadProperty(display_, root_, InternAtom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
  if (!fromRoot || fromRoot->longs.empty()) return {};
  return Title(fromRoot->longs[0]);
}

// Proves that new windows are really taken over, by mapping a probe and waiting for it in the
// client list. It then waits for the probe to leave the list, so that later lookups do not meet
// it. Both waits use the timeout: with one second, the probe gets rounds of up to 250 ms for one
// second, and its removal may take another second.
bool X11::WindowManagerManagesWindows(std::chrono::milliseconds timeout) {
  XSetWindowAttributes attributes{};
  // An override-redirect window bypasses the window manager and would not be managed, so the probe
  // must be an ordinary one.
  attributes.override_redirect = False;
  const Window probe = XCreateWindow(display_, root_, 0, 0, 16, 16, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWOverrideRedirect, &attributes);
  XStoreName(display_, probe, "ostrel-e2e-probe");
  const auto deadline = Clock::now() + timeout;
  bool managed = false;
  while (!managed && Clock::now() < deadline) {
    // A map request that arrives while the window manager is still starting
    // may be lost; asking again is harmless.
    XMapWindow(display_, probe);
    XSync(display_, False);
    // Each round is short so that the map request is repeated, and the last one shrinks to the
    // time left: with 100 ms to go it waits 100 ms, not 250.
    managed = WaitUntil(
        [&] { return IsClient(probe); },
        std::min<std::chrono::milliseconds>(
            250ms, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())));
    if (!managed) {
      // Mapping a window that is already mapped does nothing, so it is unmapped first to make the
      // next round a fresh request.
      XUnmapWindow(display_, probe);
      XSync(display_, False);
    }
  }
  XDestroyWindow(display_, probe);
  XSync(display_, False);
  return managed && WaitUntil([&] { return !IsClient(probe); }, timeout);
}

// Every top-level window from bottom to top, including menus and the frames a window manager adds.
// Under a window manager that reparents, the clients sit inside those frames and are not in this
// list.
std::vector<WindowId> X11::ChildrenOfRoot() {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<WindowId> result;
  if (XQueryTree(display_, root_, &root, &parent, &children, &count) == 0) return result;
  result.assign(children, children + count);
  if (children != nullptr) XFree(children);
  return result;
}

// EWMH orders this list by first mapping, oldest first, which decides the window FindWindow picks
// among equal titles.
std::vector<WindowId> X11::ClientWindows() {
  const auto list = ReadProperty(display_, root_, InternAtom("_NET_CLIENT_LIST"), XA_WINDOW);
  if (!list) return {};
  return {list->longs.begin(), list->longs.end()};
}

// The same kind of list from bottom to top, so the last entry is the topmost window.
std::vector<WindowId> X11::StackingOrder() {
  const auto list =
      ReadProperty(display_, root_, InternAtom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
  if (!list) return {};
  return {list->longs.begin(), list->longs.end()};
}

bool X11::IsClient(WindowId window) {
  const auto clients = ClientWindows();
  return std::find(clients.begin(), clients.end(), window) != clients.end();
}

std::optional<std::string> X11::Utf8Property(WindowId window, const std::string& name) {
  const auto value = ReadProperty(display_, window, InternAtom(name), InternAtom("UTF8_STRING"));
  if (!value || value->format != 8) return std::nullopt;
  return std::string(value->bytes.begin(), value->bytes.end());
}

bool X11::HasProperty(WindowId window, const std::string& name) {
  return ReadProperty(display_, window, InternAtom(name)).has_value();
}

// The UTF-8 name wins over the older WM_NAME. Of the latter, only the STRING type is defined as
// Latin-1 and gets converted; other 8-bit types pass through byte for byte.
std::string X11::Title(WindowId window) {
  if (auto name = Utf8Property(window, "_NET_WM_NAME")) return *name;
  const auto legacy = ReadProperty(display_, window, XA_WM_NAME);
  if (!legacy || legacy->format != 8) return {};
  if (legacy->type == XA_STRING) return Latin1ToUtf8(legacy->bytes);
  return std::string(legacy->bytes.begin(), legacy->bytes.end());
}

// Titles must match in full, not in part. A window that vanishes after the list was read has an
// empty title, so it drops out unless the wanted title is empty too.
std::vector<WindowId> X11::FindWindows(std::string_view wanted) {
  const auto clients = ClientWindows();
  std::vector<WindowId> result;
  std::copy_if(clients.begin(), clients.end(), std::back_inserter(result),
               [&](WindowId window) { return Title(window) == wanted; });
  return result;
}

// With several matches this gives the first in client list order; CountWindows tells whether the
// title is unique.
std::optional<WindowId> X11::FindWindow(std::string_view wanted) {
  const auto found = FindWindows(wanted);
  if (found.empty()) return std::nullopt;
  return found.front();
}

int X11::CountWindows(std::string_view wanted) {
  return static_cast<int>(FindWindows(wanted).size());
}

// Each poll reads the client list and the titles anew, so a window that gets its title only after
// it was mapped is found as well.
std::optional<WindowId> X11::WaitForWindow(std::string_view wanted,
                                           std::chrono::milliseconds timeout) {
  return WaitForValue([&] { return FindWindow(wanted); }, timeout);
}

// Relies on the process id that the program itself wrote on the window. A window without one gives
// nullopt, which equals no pid, and is left out.
std::vector<WindowId> X11::WindowsOfPid(pid_t wanted) {
  const auto clients = ClientWindows();
  std::vector<WindowId> result;
  std::copy_if(clients.begin(), clients.end(), std::back_inserter(result),
               [&](WindowId window) { return Pid(window) == wanted; });
  return result;
}

std::vector<std::string> X11::StateNames(WindowId window) {
  std::vector<std::string> names;
  const auto value = ReadProperty(display_, window, InternAtom("_NET_WM_STATE"), XA_ATOM);
  if (!value) return names;
  std::transform(value->longs.begin(), value->longs.end(), std::back_inserter(names),
                 [this](unsigned long entry) { return AtomName(entry); });
  return names;
}

// The two maximized directions are separate states: a window maximized only in height sets
// maximizedVert alone, so a full maximize needs both flags.
WindowState X11::StateOf(WindowId window) {
  WindowState state;
  for (const auto& name : StateNames(window)) {
    if (name == "_NET_WM_STATE_MAXIMIZED_VERT") state.maximizedVert = true;
    if (name == "_NET_WM_STATE_MAXIMIZED_HORZ") state.maximizedHorz = true;
    if (name == "_NET_WM_STATE_HIDDEN") state.hidden = true;
    if (name == "_NET_WM_STATE_FOCUSED") state.focused = true;
    if (name == "_NET_WM_STATE_FULLSCREEN") state.fullscreen = true;
    if (name == "_NET_WM_STATE_ABOVE") state.above = true;
    if (name == "_NET_WM_STATE_DEMANDS_ATTENTION") state.demandsAttention = true;
    if (name == "_NET_WM_STATE_MODAL") state.modal = true;
  }
  // Not every window manager sets _NET_WM_STATE_FOCUSED; the active window is
  // the focused one for them.
  if (!state.focused && ActiveWindow() == window) state.focused = true;
  return state;
}

// Without the property every flag keeps its default, so the result does not tell an unpublished
// list from an empty one.
AllowedActions X11::AllowedActionsOf(WindowId window) {
  AllowedActions actions;
  const auto value = ReadProperty(display_, window, InternAtom("_NET_WM_ALLOWED_ACTIONS"), XA_ATOM);
  if (!value) return actions;
  for (const unsigned long entry : value->longs) {
    const auto name = AtomName(entry);
    if (name == "_NET_WM_ACTION_MOVE") actions.move = true;
    if (name == "_NET_WM_ACTION_RESIZE") actions.resize = true;
    if (name == "_NET_WM_ACTION_MINIMIZE") actions.minimize = true;
    if (name == "_NET_WM_ACTION_MAXIMIZE_HORZ") actions.maximizeHorz = true;
    if (name == "_NET_WM_ACTION_MAXIMIZE_VERT") actions.maximizeVert = true;
    if (name == "_NET_WM_ACTION_FULLSCREEN") actions.fullscreen = true;
    if (name == "_NET_WM_ACTION_CLOSE") actions.close = true;
  }
  return actions;
}

// EWMH writes window 0 when nothing is active; that becomes nullopt, like a missing property.
std::optional<WindowId> X11::ActiveWindow() {
  const auto value = ReadProperty(display_, root_, InternAtom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
  if (!value || value->longs.empty() || value->longs[0] == 0) return std::nullopt;
  return value->longs[0];
}

// The vector can be present but empty, for instance when the property has another 32-bit type, so
// callers check its size as well.
std::optional<std::vector<unsigned long>> X11::Cardinals(WindowId window, const std::string& name) {
  const auto value = ReadProperty(display_, window, InternAtom(name), XA_CARDINAL);
  if (!value || value->format != 32) return std::nullopt;
  return value->longs;
}

std::optional<pid_t> X11::Pid(WindowId window) {
  const auto value = Cardinals(window, "_NET_WM_PID");
  if (!value || value->empty()) return std::nullopt;
  return static_cast<pid_t>((*value)[0]);
}

// The property holds two strings, each ended by a NUL: "app\0App\0" splits at index 3 into "app"
// and "App", and the second NUL is cut off. Text without a NUL becomes the first string alone.
WmClass X11::WmClassOf(WindowId window) {
  const auto value = ReadProperty(display_, window, XA_WM_CLASS, XA_STRING);
  if (!value) return {};
  const std::string text(value->bytes.begin(), value->bytes.end());
  const auto nul = text.find('\0');
  if (nul == std::string::npos) return {text, {}};
  std::string second = text.substr(nul + 1);
  if (const auto end = second.find('\0'); end != std::string::npos) second.resize(end);
  return {text.substr(0, nul), second};
}

std::vector<std::string> X11::WindowTypes(WindowId window) {
  std::vector<std::string> names;
  const auto value = ReadProperty(display_, window, InternAtom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
  if (!value) return names;
  std::transform(value->longs.begin(), value->longs.end(), std::back_inserter(names),
                 [this](unsigned long entry) { return AtomName(entry); });
  return names;
}

// Viewable means that the window and all its ancestors are mapped, so a client inside an unmapped
// frame counts as false. A window merely covered by others still counts as true.
bool X11::IsMappedViewable(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
  return attributes.map_state == IsViewable;
}

// The position in the attributes is relative to the parent, which may be the window manager's
// frame, so the client's origin is translated to root coordinates. The size is that of the client
// area, without decorations.
std::optional<Rect> X11::Geometry(WindowId window) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0;
  int y = 0;
  Window child = 0;
  if (XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child) == 0) {
    return std::nullopt;
  }
  return Rect{x, y, attributes.width, attributes.height};
}

// Grows the client area by the decorations: a client at 100,80 of 400x300 with extents 4, 4, 24, 4
// gives a frame at 96,56 of 408x328. Without usable extents the client area is returned unchanged.
std::optional<Rect> X11::FrameGeometry(WindowId window) {
  auto rect = Geometry(window);
  if (!rect) return std::nullopt;
  const auto extents = Cardinals(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
  if (extents && extents->size() == 4) {
    const auto& e = *extents;
    rect->x -= static_cast<int>(e[0]);
    rect->y -= static_cast<int>(e[2]);
    rect->width += static_cast<int>(e[0] + e[1]);
    rect->height += static_cast<int>(e[2] + e[3]);
  }
  return rect;
}

namespace {

// Client messages that ask the window manager for something, sent the way
// EWMH wants them: to the root window, marked as coming from a pager (source 2)
// so that focus-stealing prevention does not swallow them.
void SendToWindowManager(Display* display, Window root, Window window, Atom type,
                         std::initializer_list<long> data) {
  // Zeroed, so that data fields the caller leaves out are sent as 0. The message has room for five
  // longs, which limits the length of data.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.serial = 0;
  event.xclient.send_event = True;
  event.xclient.display = display;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  int i = 0;
  for (const long value : data) event.xclient.data.l[i++] = value;
  // These masks deliver the event to the client that handles substructure redirection on the root,
  // which is the window manager. The sync only makes sure the server has processed the request,
  // not that the window manager has acted on it.
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XSync(display, False);
}

constexpr long kSourcePager = 2;

}  // namespace

// Returns when the server has the map request; the window manager may still have to take the
// window over, and may place it elsewhere. The title is stored both as WM_NAME and as the UTF-8
// name that Title reads first. The window belongs to this connection, so the server removes it
// when the X11 object closes its display.
WindowId X11::CreateWindow(const std::string& title, Rect where) {
  const int screenNumber = DefaultScreen(display_);
  const Window window =
      XCreateSimpleWindow(display_, root_, where.x, where.y, static_cast<unsigned>(where.width),
                          static_cast<unsigned>(where.height), 0,
                          BlackPixel(display_, screenNumber), WhitePixel(display_, screenNumber));
  XStoreName(display_, window, title.c_str());
  // It takes the keyboard focus like any program's window.
  XWMHints hints{};
  hints.flags = InputHint;
  hints.input = True;
  XSetWMHints(display_, window, &hints);
  XChangeProperty(display_, window, InternAtom("_NET_WM_NAME"), InternAtom("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                  static_cast<int>(title.size()));
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

// Removes the window at once without asking its program, unlike Close.
void X11::DestroyWindow(WindowId window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

// Xlib turns this into a message to the window manager, so the window is not yet iconified on
// return.
void X11::Iconify(WindowId window) {
  XIconifyWindow(display_, window, DefaultScreen(display_));
  XSync(display_, False);
}

// One message can change two states together, which Maximize uses for both directions; an empty
// second name is sent as 0. The number behind change goes out as it is, so the StateChange values
// must be those of EWMH: 0 removes, 1 adds, 2 toggles.
void X11::ChangeState(WindowId window, StateChange change, const std::string& first,
                      const std::string& second) {
  SendToWindowManager(display_, root_, window, InternAtom("_NET_WM_STATE"),
                      {static_cast<long>(change), static_cast<long>(InternAtom(first)),
                       second.empty() ? 0L : static_cast<long>(InternAtom(second)), kSourcePager});
}

void X11::Maximize(WindowId window) {
  ChangeState(window, StateChange::kAdd, "_NET_WM_STATE_MAXIMIZED_VERT",
              "_NET_WM_STATE_MAXIMIZED_HORZ");
}

void X11::Unmaximize(WindowId window) {
  ChangeState(window, StateChange::kRemove, "_NET_WM_STATE_MAXIMIZED_VERT",
              "_NET_WM_STATE_MAXIMIZED_HORZ");
}

// The fields are the source, the time and the requester's own active window, where 0 means none.
void X11::Activate(WindowId window) {
  SendToWindowManager(display_, root_, window, InternAtom("_NET_ACTIVE_WINDOW"),
                      {kSourcePager, CurrentTime, 0});
}

// Here the time comes before the source, the reverse of Activate. It is a request: the program may
// ask the user first or keep the window open.
void X11::Close(WindowId window) {
  SendToWindowManager(display_, root_, window, InternAtom("_NET_CLOSE_WINDOW"),
                      {CurrentTime, kSourcePager});
}

void X11::MoveResize(WindowId window, Rect frame) {
  // Gravity: static (10) would place the client; NorthWest (1) places the frame.
  constexpr long kNorthWest = 1;
  // Bits 8 to 11 mark x, y, width and height as present. With the gravity in the low byte and the
  // source from bit 12 up, the first field becomes 1 | 0xf00 | 0x2000 = 0x2f01.
  constexpr long kAllFields = (1L << 8) | (1L << 9) | (1L << 10) | (1L << 11);
  SendToWindowManager(display_, root_, window, InternAtom("_NET_MOVERESIZE_WINDOW"),
                      {kNorthWest | kAllFields | (kSourcePager << 12), frame.x, frame.y,
                       frame.width, frame.height});
}

// Cuts the window's area out of the screen picture, so whatever covers the window is in the image
// too. Parts beyond the screen edge are missing, which makes the image smaller than the window.
Image X11::Capture(WindowId window) {
  const auto rect = Geometry(window);
  if (!rect) return {};
  return CaptureRect(*rect);
}

Image X11::CaptureScreen() { return CaptureRect(Screen()); }

Image X11::CaptureRect(Rect area) {
  // XGetImage fails for an area that reaches outside the screen, so it is clipped first: x = -10
  // with width 100 leaves an image 90 wide that starts at 0.
  const Rect r = area.Intersect(Screen());
  if (r.empty()) return {};
  XImage* raw = XGetImage(display_, root_, r.x, r.y, static_cast<unsigned>(r.width),
                          static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
  if (raw == nullptr) return {};
  // XDestroyImage is a macro, so it cannot be the deleter itself.
  auto destroy = [](XImage* doomed) { XDestroyImage(doomed); };
  std::unique_ptr<XImage, decltype(destroy)> image(raw, destroy);
  Image result(r.width, r.height);
  // With this layout a pixel lies in memory as blue, green, red and a spare byte, so the loop can
  // read the bytes directly as p[2], p[1], p[0]. Other layouts, such as 16-bit screens, take the
  // slower way through XGetPixel and the masks.
  const bool common = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                      image->blue_mask == 0xff;
  for (int y = 0; y < r.height; ++y) {
    for (int x = 0; x < r.width; ++x) {
      if (common) {
        // Rows are stepped by bytes_per_line because they may be padded beyond width * 4.
        const auto* p =
            reinterpret_cast<const std::uint8_t*>(image->data + y * image->bytes_per_line + x * 4);
        result.set(x, y, {p[2], p[1], p[0]});
      } else {
        const unsigned long pixel = XGetPixel(image.get(), x, y);
        result.set(x, y,
                   {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                    Channel(pixel, image->blue_mask)});
      }
    }
  }
  return result;
}

// False makes the server create an atom it does not know yet, so asking for a property nobody has
// set simply finds it absent.
unsigned long X11::InternAtom(const std::string& name) {
  return XInternAtom(display_, name.c_str(), False);
}

std::string X11::AtomName(unsigned long value) {
  char* name = XGetAtomName(display_, value);
  if (name == nullptr) return {};
  std::string result(name);
  XFree(name);
  return result;
}

// Gets the server's clock from the event that a property change causes. Appending zero bytes
// alters nothing but still raises that event. The event mask must be selected before the change,
// or the wait below would never end.
unsigned long X11::ServerTime() {
  const Window stamp = XCreateSimpleWindow(display_, root_, 0, 0, 1, 1, 0, 0, 0);
  XSelectInput(display_, stamp, PropertyChangeMask);
  const Atom name = InternAtom("OSTREL_E2E_TIMESTAMP");
  XChangeProperty(display_, stamp, name, XA_STRING, 8, PropModeAppend, nullptr, 0);
  XEvent event{};
  XWindowEvent(display_, stamp, PropertyChangeMask, &event);
  XDestroyWindow(display_, stamp);
  XSync(display_, False);
  return event.xproperty.time;
}

// The separate window's time goes first, then the window's own. A stored time of 0 is returned as
// a value and is not the same as nullopt, which means that no time was found.
std::optional<unsigned long> X11::UserTime(WindowId window) {
  // GTK writes it on the window itself while the window manager does not
  // announce support for the separate window, even where that window exists.
  const auto timeWindow =
      ReadProperty(display_, window, InternAtom("_NET_WM_USER_TIME_WINDOW"), XA_WINDOW);
  if (timeWindow && !timeWindow->longs.empty()) {
    const auto time = Cardinals(timeWindow->longs.front(), "_NET_WM_USER_TIME");
    if (time && !time->empty()) return time->front();
  }
  const auto time = Cardinals(window, "_NET_WM_USER_TIME");
  if (!time || time->empty()) return std::nullopt;
  return time->front();
}

// Waits until the server has processed all requests sent so far; False keeps queued events. It
// says nothing about whether other programs have reacted.
void X11::Sync() { XSync(display_, False); }

}  // namespace ostrel::e2e
