/*
 * Connects to the Wayland display, binds the compositor, shared-memory and xdg_wm_base globals,
 * and makes one fullscreen toplevel backed by a single XRGB8888 shared-memory buffer at the size
 * the compositor configures. PainterState holds every object and the flags the listeners set. The
 * constructor waits for the first configure, maps a one-pixel buffer when no size came, then maps
 * the full buffer. fill writes into that mapping and hands the rectangle to commit, which blocks
 * until the frame callback fires. The destructor releases what was made.
 */
#include "surface_painter.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "xdg-shell-client-protocol.h"

// configured is set by the xdg_surface configure and shown by the frame callback; width and height
// stay 0 until a toplevel configure gives a positive size; pixels and bytes describe the mapping
// behind buffer.
struct PainterState {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wm = nullptr;
  wl_surface* surface = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wl_buffer* buffer = nullptr;
  std::uint32_t* pixels = nullptr;
  std::size_t bytes = 0;
  int width = 0;
  int height = 0;
  bool configured = false;
  bool shown = false;
};

namespace {

// Only these three interfaces are bound, at fixed versions; every other global is ignored.
void global(void* data, wl_registry* r, std::uint32_t name, const char* interface, std::uint32_t) {
  auto& s = *static_cast<PainterState*>(data);
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    s.compositor = static_cast<wl_compositor*>(wl_registry_bind(r, name, &wl_compositor_interface, 4));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    s.shm = static_cast<wl_shm*>(wl_registry_bind(r, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0) {
    s.wm = static_cast<xdg_wm_base*>(wl_registry_bind(r, name, &xdg_wm_base_interface, 1));
  }
}
void globalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistry = {global, globalRemove};

// xdg-shell requires a pong for each ping; a client that does not answer may be treated as
// unresponsive.
void ping(void*, xdg_wm_base* wm, std::uint32_t serial) { xdg_wm_base_pong(wm, serial); }
const xdg_wm_base_listener kWm = {ping};

// The configure must be acked before a buffer is attached; the flag ends the constructor's first
// wait loop.
void surfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  xdg_surface_ack_configure(surface, serial);
  static_cast<PainterState*>(data)->configured = true;
}
const xdg_surface_listener kSurface = {surfaceConfigure};

// A size of 0 leaves the choice to the client, so the old values are kept and the constructor sees
// width still 0.
void toplevelConfigure(void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
  auto& s = *static_cast<PainterState*>(data);
  if (width > 0 && height > 0) {
    s.width = width;
    s.height = height;
  }
}
void toplevelClose(void*, xdg_toplevel*) {}
void toplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void toplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
const xdg_toplevel_listener kToplevel = {toplevelConfigure, toplevelClose, toplevelBounds,
                                         toplevelCapabilities};

// The callback object fires once, so it is destroyed here.
void frameDone(void* data, wl_callback* callback, std::uint32_t) {
  static_cast<PainterState*>(data)->shown = true;
  wl_callback_destroy(callback);
}
const wl_callback_listener kFrame = {frameDone};

// Commits the damaged region and waits until the compositor has shown it.
void commit(PainterState& s, int x, int y, int width, int height) {
  // Cleared first so the loop below waits for this commit's callback and not an earlier one.
  s.shown = false;
  wl_surface_attach(s.surface, s.buffer, 0, 0);
  wl_surface_damage_buffer(s.surface, x, y, width, height);
  wl_callback_add_listener(wl_surface_frame(s.surface), &kFrame, &s);
  wl_surface_commit(s.surface);
  // The loop also stops when dispatch fails, so a lost connection cannot make it spin forever.
  while (!s.shown && wl_display_dispatch(s.display) >= 0) {
  }
  wl_display_roundtrip(s.display);
}

// A window is mapped by its first buffer: one pixel of black.
void mapTiny(PainterState& s) {
  // Four bytes hold one XRGB8888 pixel; ftruncate zero-fills them, hence black.
  const int fd = memfd_create("painter-map", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, 4) != 0) return;
  wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, 4);
  wl_buffer* tiny = wl_shm_pool_create_buffer(pool, 0, 1, 1, 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(s.surface, tiny, 0, 0);
  wl_surface_commit(s.surface);
  wl_display_roundtrip(s.display);
  // The roundtrip comes first so the compositor has taken the commit before the buffer is
  // destroyed.
  wl_buffer_destroy(tiny);
}

}  // namespace

SurfacePainter::SurfacePainter() : s_(std::make_unique<PainterState>()) {
  PainterState& s = *s_;
  // A null name connects to the display named by WAYLAND_DISPLAY.
  s.display = wl_display_connect(nullptr);
  if (!s.display) return;
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kRegistry, &s);
  // One roundtrip delivers every global the registry announces, so the check below sees all of
  // them.
  wl_display_roundtrip(s.display);
  // A missing global leaves buffer null, so ok() reports false and fill draws nothing.
  if (!s.compositor || !s.shm || !s.wm) return;
  xdg_wm_base_add_listener(s.wm, &kWm, &s);
  s.surface = wl_compositor_create_surface(s.compositor);
  s.xdgSurface = xdg_wm_base_get_xdg_surface(s.wm, s.surface);
  xdg_surface_add_listener(s.xdgSurface, &kSurface, &s);
  s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
  xdg_toplevel_add_listener(s.toplevel, &kToplevel, &s);
  xdg_toplevel_set_title(s.toplevel, "painter");
  // Over the whole output, at its size.
  xdg_toplevel_set_fullscreen(s.toplevel, nullptr);
  wl_surface_commit(s.surface);
  while (!s.configured && wl_display_dispatch(s.display) >= 0) {
  }
  // sway leaves the first size to the client, and gives the output's once
  // the window is mapped, which takes a buffer.
  if (s.width <= 0) mapTiny(s);
  while (s.width <= 0 && wl_display_dispatch(s.display) >= 0) {
  }
  // Still no size: give up, again leaving ok() false.
  if (s.width <= 0 || s.height <= 0) return;
  // Four bytes a pixel, row stride width*4; for example 1920x1080 takes 8,294,400 bytes.
  s.bytes = static_cast<std::size_t>(s.width) * s.height * 4;
  const int fd = memfd_create("painter", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(s.bytes)) != 0) return;
  void* data = mmap(nullptr, s.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) {
    close(fd);
    return;
  }
  s.pixels = static_cast<std::uint32_t*>(data);
  wl_shm_pool* pool = wl_shm_create_pool(s.shm, fd, static_cast<std::int32_t>(s.bytes));
  s.buffer = wl_shm_pool_create_buffer(pool, 0, s.width, s.height, s.width * 4, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  // The mapping stays usable after the descriptor is closed; the pool is only needed to create the
  // buffer.
  close(fd);
  // This first full commit maps the window at its real size and returns once it is shown.
  fill(0, 0, s.width, s.height, 0x000000);
}

// Each object is released only if it was made, buffer before the memory behind it and children
// before the objects they came from.
SurfacePainter::~SurfacePainter() {
  PainterState& s = *s_;
  if (s.buffer) wl_buffer_destroy(s.buffer);
  if (s.pixels) munmap(s.pixels, s.bytes);
  if (s.toplevel) xdg_toplevel_destroy(s.toplevel);
  if (s.xdgSurface) xdg_surface_destroy(s.xdgSurface);
  if (s.surface) wl_surface_destroy(s.surface);
  if (s.wm) xdg_wm_base_destroy(s.wm);
  if (s.shm) wl_shm_destroy(s.shm);
  if (s.compositor) wl_compositor_destroy(s.compositor);
  if (s.registry) wl_registry_destroy(s.registry);
  if (s.display) wl_display_disconnect(s.display);
}

// buffer is the last thing the constructor sets, so every earlier failure leaves this false.
bool SurfacePainter::ok() const { return s_->buffer != nullptr; }
int SurfacePainter::width() const { return s_->width; }
int SurfacePainter::height() const { return s_->height; }

void SurfacePainter::fill(int x, int y, int width, int height, std::uint32_t colour) {
  PainterState& s = *s_;
  if (!ok()) return;
  // The rectangle is clipped to the buffer: x=-5, width 20 on a 100-wide buffer gives columns 0 to
  // 15; a rectangle wholly off the buffer returns without a commit.
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min(s.width, x + width), y1 = std::min(s.height, y + height);
  if (x0 >= x1 || y0 >= y1) return;
  for (int row = y0; row < y1; ++row) {
    std::fill(s.pixels + static_cast<std::size_t>(row) * s.width + x0,
              s.pixels + static_cast<std::size_t>(row) * s.width + x1, colour);
  }
  // Only the clipped rectangle is damaged, and the call blocks until the compositor has shown it.
  commit(s, x0, y0, x1 - x0, y1 - y0);
}
