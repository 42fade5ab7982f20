/*
 * Tracks the compositor's wl_output globals on a private event queue of a shared display, and
 * binds the other globals asked for in `wanted` as they are announced. The registry is created
 * through a proxy wrapper set to that queue, so the registry's events, and the objects bound from
 * it, are dispatched only when this class reads the queue. The constructor's first roundtrip
 * delivers the globals and its second delivers each output's description. Names come from
 * wl_output version 4, else from xdg-output, else from a numbered placeholder. update() reads
 * without blocking, and outputs() shows only outputs that have sent done and have a current mode.
 */
#include "platform/wayland/output_registry.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "xdg-output-unstable-v1-client-protocol.h"

namespace {

// Names and descriptions come with version 4.
constexpr std::uint32_t kOutputVersion = 4;
// xdg-output names outputs from version 2.
constexpr std::uint32_t kXdgOutputVersion = 2;

OutputRegistry::Output& outputOf(void* data) { return *static_cast<OutputRegistry::Output*>(data); }

// Only the position is kept.
void geometry(void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
              std::int32_t, const char*, const char*, std::int32_t) {
  outputOf(data).x = x;
  outputOf(data).y = y;
}

void mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t refresh) {
  // Only the current mode is kept; other listed modes are ignored.
  if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
  outputOf(data).width = width;
  outputOf(data).height = height;
  outputOf(data).refreshMilliHz = refresh;
}

// outputs() and find() show an output only after this event.
void done(void* data, wl_output*) { outputOf(data).done = true; }
void scale(void*, wl_output*, std::int32_t) {}
void name(void* data, wl_output*, const char* text) { outputOf(data).name = text; }
void description(void* data, wl_output*, const char* text) { outputOf(data).description = text; }

const wl_output_listener kOutputListener = {geometry, mode, done, scale, name, description};

void xdgPosition(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void xdgSize(void*, zxdg_output_v1*, std::int32_t, std::int32_t) {}
void xdgDone(void*, zxdg_output_v1*) {}
// An xdg-output name replaces the numbered placeholder.
void xdgName(void* data, zxdg_output_v1*, const char* text) { outputOf(data).name = text; }
void xdgDescription(void* data, zxdg_output_v1*, const char* text) { outputOf(data).description = text; }

const zxdg_output_v1_listener kXdgOutputListener = {xdgPosition, xdgSize, xdgDone, xdgName, xdgDescription};

void release(OutputRegistry::Output& o) {
  // The xdg-output was created from the output, so it goes first.
  if (o.named) zxdg_output_v1_destroy(o.named);
  if (!o.proxy) return;
  if (wl_proxy_get_version(reinterpret_cast<wl_proxy*>(o.proxy)) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(o.proxy);
  } else {
    wl_output_destroy(o.proxy);
  }
}
const wl_registry_listener kRegistryListener = {OutputRegistry::global, OutputRegistry::globalRemove};

}  // namespace

OutputRegistry::OutputRegistry(wl_display* display, std::vector<Wanted> wanted)
    : display_(display), wanted_(std::move(wanted)) {
  queue_ = wl_display_create_queue(display_);
  // A registry made from the wrapper inherits queue_; the wrapper only serves that creation, so it
  // is destroyed at once.
  auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  registry_ = wl_display_get_registry(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then each output's description.
  roundTrip();
  roundTrip();
}

OutputRegistry::~OutputRegistry() {
  for (const auto& o : outputs_) release(*o);
  if (names_) zxdg_output_manager_v1_destroy(names_);
  if (registry_) wl_registry_destroy(registry_);
  // The release requests are sent before the queue goes away.
  wl_display_flush(display_);
  if (queue_) wl_event_queue_destroy(queue_);
}

void OutputRegistry::global(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
  auto& self = *static_cast<OutputRegistry*>(data);
  if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto o = std::make_unique<Output>();
    o->global = name;
    // Before version 4 an output has no name of its own.
    o->name = "OUTPUT-" + std::to_string(name);
    const std::uint32_t v = std::min(version, kOutputVersion);
    o->proxy = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, v));
    wl_output_add_listener(o->proxy, &kOutputListener, o.get());
    // Asked from both places, because the outputs and the xdg-output manager can be announced in
    // either order.
    self.askName(*o);
    self.outputs_.push_back(std::move(o));
    return;
  }
  // Only the first manager global of at least version 2 is bound.
  if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0 && version >= kXdgOutputVersion &&
      !self.names_) {
    self.names_ = static_cast<zxdg_output_manager_v1*>(
        wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, kXdgOutputVersion));
    for (const auto& o : self.outputs_) self.askName(*o);
    return;
  }
  for (Wanted& w : self.wanted_) {
    // Each entry binds the first global of its interface; once its proxy is set, later globals are
    // skipped.
    if (*w.proxy || std::strcmp(interface, w.interface->name) != 0) continue;
    const std::uint32_t v = std::min(version, w.version);
    *w.proxy = wl_registry_bind(registry, name, w.interface, v);
    if (w.boundVersion) *w.boundVersion = v;
  }
}

void OutputRegistry::askName(Output& o) {
  // Skipped with no manager, when already asked, or when the output is version 4 and names itself.
  if (!names_ || o.named || wl_proxy_get_version(reinterpret_cast<wl_proxy*>(o.proxy)) >= kOutputVersion) return;
  o.named = zxdg_output_manager_v1_get_xdg_output(names_, o.proxy);
  zxdg_output_v1_add_listener(o.named, &kXdgOutputListener, &o);
}

void OutputRegistry::globalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto& outputs = static_cast<OutputRegistry*>(data)->outputs_;
  const auto it = std::find_if(outputs.begin(), outputs.end(),
                               [name](const auto& o) { return o->global == name; });
  // Removals of globals other than outputs are ignored.
  if (it == outputs.end()) return;
  if ((*it)->named) zxdg_output_v1_destroy((*it)->named);
  wl_output_destroy((*it)->proxy);
  outputs.erase(it);
}

bool OutputRegistry::roundTrip() { return wl_display_roundtrip_queue(display_, queue_) >= 0; }

bool OutputRegistry::update() {
  // Whatever is already queued is dispatched until a read can be prepared; after that the read
  // must be either done or cancelled.
  while (wl_display_prepare_read_queue(display_, queue_) != 0) {
    if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return false;
  }
  wl_display_flush(display_);
  // A zero timeout: only data already waiting is read.
  pollfd p{wl_display_get_fd(display_), POLLIN, 0};
  if (poll(&p, 1, 0) > 0) {
    if (wl_display_read_events(display_) < 0) return false;
  } else {
    wl_display_cancel_read(display_);
  }
  return wl_display_dispatch_queue_pending(display_, queue_) >= 0;
}

std::vector<const OutputRegistry::Output*> OutputRegistry::outputs() const {
  std::vector<const Output*> out;
  for (const auto& o : outputs_) {
    // Outputs without done or without a current size are left out.
    if (o->done && o->width > 0 && o->height > 0) out.push_back(o.get());
  }
  return out;
}

const OutputRegistry::Output* OutputRegistry::find(const std::string& name) const {
  // Only described outputs are searched.
  for (const Output* o : outputs()) {
    if (o->name == name) return o;
  }
  return nullptr;
}
