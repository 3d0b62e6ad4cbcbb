// Another program's window on a Wayland desktop, for the tests of the hand-over
// there. It shows a small window, which takes the focus, and once it has the
// focus asks the compositor for an activation token, as a launcher or a
// program opening another one does. On standard output:
//   activated 1|0   each time the window gains or loses the focus
//   token <token>   the token, once
//   failed <why>    when it cannot do its part (then exits 1)
// It runs until it is killed.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wayland-client.h>

#include "xdg-activation-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

struct Peer {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  xdg_activation_v1* activation = nullptr;
  wl_surface* surface = nullptr;
  wl_buffer* buffer = nullptr;
  bool configured = false;
  bool activated = false;
  // Once focused: the focus may move on again within the same batch of events.
  bool wasActivated = false;
  bool tokenAsked = false;
  std::string token;
};

[[noreturn]] void Fail(const char* why) {
  std::printf("failed %s\n", why);
  std::fflush(stdout);
  std::exit(1);
}

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
  auto* peer = static_cast<Peer*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0)
    peer->compositor =
        static_cast<wl_compositor*>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
  else if (std::strcmp(interface, wl_shm_interface.name) == 0)
    peer->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
    peer->wmBase =
        static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
  else if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0)
    peer->activation = static_cast<xdg_activation_v1*>(
        wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
}
void OnGlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseListener = {OnPing};

// A white buffer of the window's size in shared memory.
wl_buffer* MakeBuffer(wl_shm* shm) {
  const int stride = kWidth * 4;
  const int size = stride * kHeight;
  const int fd = memfd_create("ostrel-wayland-peer", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, size) != 0) Fail("no shared memory");
  void* pixels = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (pixels == MAP_FAILED) Fail("no shared memory");
  std::memset(pixels, 0xFF, size);
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
  wl_buffer* buffer =
      wl_shm_pool_create_buffer(pool, 0, kWidth, kHeight, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  return buffer;
}

void OnSurfaceConfigure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* peer = static_cast<Peer*>(data);
  xdg_surface_ack_configure(surface, serial);
  if (!peer->configured) {
    peer->configured = true;
    wl_surface_attach(peer->surface, peer->buffer, 0, 0);
  }
  wl_surface_commit(peer->surface);
}
const xdg_surface_listener kSurfaceListener = {OnSurfaceConfigure};

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t, int32_t, wl_array* states) {
  auto* peer = static_cast<Peer*>(data);
  bool activated = false;
  const auto* state = static_cast<const uint32_t*>(states->data);
  for (size_t i = 0; i < states->size / sizeof(uint32_t); ++i)
    if (state[i] == XDG_TOPLEVEL_STATE_ACTIVATED) activated = true;
  if (activated != peer->activated) {
    peer->activated = activated;
    if (activated) peer->wasActivated = true;
    std::printf("activated %d\n", activated ? 1 : 0);
    std::fflush(stdout);
  }
}
void OnToplevelClose(void*, xdg_toplevel*) {}
// Events of later versions of the interface than the one bound; never sent.
void OnToplevelBounds(void*, xdg_toplevel*, int32_t, int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevelListener = {OnToplevelConfigure, OnToplevelClose,
                                                 OnToplevelBounds, OnToplevelCapabilities};

void OnTokenDone(void* data, xdg_activation_token_v1* token, const char* value) {
  auto* peer = static_cast<Peer*>(data);
  peer->token = value;
  std::printf("token %s\n", value);
  std::fflush(stdout);
  xdg_activation_token_v1_destroy(token);
}
const xdg_activation_token_v1_listener kTokenListener = {OnTokenDone};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) Fail("cannot connect to the Wayland display");
  Peer peer;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &peer);
  wl_display_roundtrip(display);
  if (peer.compositor == nullptr || peer.shm == nullptr || peer.wmBase == nullptr)
    Fail("the compositor lacks wl_compositor, wl_shm or xdg_wm_base");
  if (peer.activation == nullptr) Fail("the compositor offers no xdg_activation_v1");
  xdg_wm_base_add_listener(peer.wmBase, &kWmBaseListener, &peer);

  peer.buffer = MakeBuffer(peer.shm);
  peer.surface = wl_compositor_create_surface(peer.compositor);
  xdg_surface* surface = xdg_wm_base_get_xdg_surface(peer.wmBase, peer.surface);
  xdg_surface_add_listener(surface, &kSurfaceListener, &peer);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(surface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, &peer);
  xdg_toplevel_set_title(toplevel, "Another program");
  xdg_toplevel_set_app_id(toplevel, "ostrel-test-wayland-peer");
  wl_surface_commit(peer.surface);

  while (wl_display_dispatch(display) >= 0) {
    if (peer.wasActivated && !peer.tokenAsked) {
      // Asked with the window that has the focus, for the launcher's program,
      // as a desktop's launcher asks on the user's behalf.
      peer.tokenAsked = true;
      xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(peer.activation);
      xdg_activation_token_v1_add_listener(token, &kTokenListener, &peer);
      xdg_activation_token_v1_set_surface(token, peer.surface);
      xdg_activation_token_v1_set_app_id(token, "ostrel");
      xdg_activation_token_v1_commit(token);
      wl_display_flush(display);
    }
  }
  Fail("the compositor closed the connection");
}
