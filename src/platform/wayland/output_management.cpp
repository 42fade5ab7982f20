/*
 * Mirrors the compositor's outputs ("heads") and the modes each one lists, and changes one head's
 * mode by sending a configuration that names every head. Manager, head and mode events fill
 * heap-allocated Head and Mode records, each registered as its own proxy's listener data, so a
 * record must outlive its proxy's listener. done() stores the serial that configure() passes when
 * it creates a configuration, and answered() stores the outcome that configure() waits on. setSize
 * retries a configuration the compositor cancels, and remembers each output's first seen mode so
 * asking for that size again brings back its rate.
 */
#include "platform/wayland/output_management.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>

#include "wlr-output-management-unstable-v1-client-protocol.h"

namespace {

// Version 3 adds the release requests; nothing later is used.
constexpr std::uint32_t kManagerVersion = 3;
// A configuration's outcome, as its events tell it.
constexpr int kPending = 0;
constexpr int kSucceeded = 1;
constexpr int kFailed = 2;
constexpr int kCancelled = 3;
// A configuration made against an older serial is cancelled: asked again
// this often with the newer one.
constexpr int kAttempts = 3;

// Listener data is whatever was registered: the OutputManagement for registry, manager and
// configuration events, a Head for head events and a Mode for mode events.
OutputManagement& self(void* data) { return *static_cast<OutputManagement*>(data); }
OutputManagement::Head& headOf(void* data) { return *static_cast<OutputManagement::Head*>(data); }
OutputManagement::Mode& modeOf(void* data) { return *static_cast<OutputManagement::Mode*>(data); }

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
  self(data).announced(registry, name, interface, version);
}
// Removed globals are not followed here; heads and modes leave through their own finished events.
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};

// The size is kept on the Mode for listed() and listedSizes(); until this event arrives it stays 0
// x 0.
void onModeSize(void* data, zwlr_output_mode_v1*, std::int32_t width, std::int32_t height) {
  modeOf(data).width = width;
  modeOf(data).height = height;
}
void onModeRefresh(void* data, zwlr_output_mode_v1*, std::int32_t refresh) {
  modeOf(data).refreshMilliHz = refresh;
}
void onModePreferred(void*, zwlr_output_mode_v1*) {}
// The listener data is only the Mode, so the owner is reached through its head; modeFinished frees
// the Mode, so nothing may touch `mode` afterwards.
void onModeFinished(void* data, zwlr_output_mode_v1*) {
  OutputManagement::Mode& mode = modeOf(data);
  mode.head->owner->modeFinished(mode);
}
constexpr zwlr_output_mode_v1_listener kModeListener = {onModeSize, onModeRefresh, onModePreferred,
                                                        onModeFinished};

void onHeadName(void* data, zwlr_output_head_v1*, const char* name) { headOf(data).name = name; }
void onHeadDescription(void*, zwlr_output_head_v1*, const char*) {}
void onHeadPhysicalSize(void*, zwlr_output_head_v1*, std::int32_t, std::int32_t) {}
// Each Mode is its own heap object, so the pointer given to the listener stays valid when `modes`
// grows.
void onHeadMode(void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* proxy) {
  auto mode = std::make_unique<OutputManagement::Mode>();
  mode->proxy = proxy;
  mode->head = &headOf(data);
  zwlr_output_mode_v1_add_listener(proxy, &kModeListener, mode.get());
  headOf(data).modes.push_back(std::move(mode));
}
void onHeadEnabled(void* data, zwlr_output_head_v1*, std::int32_t enabled) {
  headOf(data).enabled = enabled != 0;
}
void onHeadCurrentMode(void* data, zwlr_output_head_v1*, zwlr_output_mode_v1* proxy) {
  OutputManagement::Head& head = headOf(data);
  // Reset first, so a proxy that matches none of the listed modes leaves no stale pointer.
  head.current = nullptr;
  for (const auto& m : head.modes) {
    if (m->proxy == proxy) head.current = m.get();
  }
}
void onHeadPosition(void*, zwlr_output_head_v1*, std::int32_t, std::int32_t) {}
void onHeadTransform(void*, zwlr_output_head_v1*, std::int32_t) {}
void onHeadScale(void*, zwlr_output_head_v1*, wl_fixed_t) {}
void onHeadFinished(void* data, zwlr_output_head_v1*) { headOf(data).owner->headFinished(headOf(data)); }
void onHeadText(void*, zwlr_output_head_v1*, const char*) {}
void onHeadAdaptiveSync(void*, zwlr_output_head_v1*, std::uint32_t) {}
// The entries must follow the protocol's event order; the three string events after finished all
// go to the ignoring onHeadText.
constexpr zwlr_output_head_v1_listener kHeadListener = {
    onHeadName,     onHeadDescription, onHeadPhysicalSize, onHeadMode,     onHeadEnabled,
    onHeadCurrentMode, onHeadPosition, onHeadTransform,    onHeadScale,    onHeadFinished,
    onHeadText,     onHeadText,        onHeadText,         onHeadAdaptiveSync};

void onManagerHead(void* data, zwlr_output_manager_v1*, zwlr_output_head_v1* proxy) {
  self(data).headAdded(proxy);
}
void onManagerDone(void* data, zwlr_output_manager_v1*, std::uint32_t serial) { self(data).done(serial); }
void onManagerFinished(void* data, zwlr_output_manager_v1*) { self(data).finished(); }
constexpr zwlr_output_manager_v1_listener kManagerListener = {onManagerHead, onManagerDone,
                                                              onManagerFinished};

void onSucceeded(void* data, zwlr_output_configuration_v1*) { self(data).answered(kSucceeded); }
void onFailed(void* data, zwlr_output_configuration_v1*) { self(data).answered(kFailed); }
void onCancelled(void* data, zwlr_output_configuration_v1*) { self(data).answered(kCancelled); }
constexpr zwlr_output_configuration_v1_listener kConfigurationListener = {onSucceeded, onFailed,
                                                                          onCancelled};

// The release request exists only from a certain proxy version; older proxies are destroyed on the
// client side only.
void releaseMode(zwlr_output_mode_v1* proxy) {
  if (zwlr_output_mode_v1_get_version(proxy) >= ZWLR_OUTPUT_MODE_V1_RELEASE_SINCE_VERSION) {
    zwlr_output_mode_v1_release(proxy);
  } else {
    zwlr_output_mode_v1_destroy(proxy);
  }
}

void releaseHead(OutputManagement::Head& head) {
  // The modes go before their head, and clearing the vector frees the Mode records with them.
  for (const auto& m : head.modes) releaseMode(m->proxy);
  head.modes.clear();
  if (zwlr_output_head_v1_get_version(head.proxy) >= ZWLR_OUTPUT_HEAD_V1_RELEASE_SINCE_VERSION) {
    zwlr_output_head_v1_release(head.proxy);
  } else {
    zwlr_output_head_v1_destroy(head.proxy);
  }
}

// The listed mode of this size: at `refreshMilliHz` where it lists that,
// else at its highest rate; null when none.
const OutputManagement::Mode* listed(const OutputManagement::Head& head, int width, int height,
                                     int refreshMilliHz) {
  // For example, with 1920x1080 listed at 60000 and 144000 mHz, asking 1920x1080 at 60000 returns
  // that mode at once, while asking at 0 returns the 144000 one.
  const OutputManagement::Mode* best = nullptr;
  for (const auto& m : head.modes) {
    if (m->width != width || m->height != height) continue;
    if (m->refreshMilliHz == refreshMilliHz) return m.get();
    if (!best || m->refreshMilliHz > best->refreshMilliHz) best = m.get();
  }
  return best;
}

}  // namespace

OutputManagement::OutputManagement() {
  // Without a connection manager_ stays null, so ok() is false: listedSizes returns nothing and
  // setSize returns Refused.
  if (!connection_.ok()) return;
  registry_ = wl_display_get_registry(connection_.get());
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then the heads and their modes.
  wl_display_roundtrip(connection_.get());
  if (manager_) wl_display_roundtrip(connection_.get());
}

OutputManagement::~OutputManagement() {
  // The heads are released before the manager is stopped.
  for (const auto& h : heads_) releaseHead(*h);
  if (manager_) zwlr_output_manager_v1_stop(manager_);
  if (registry_) wl_registry_destroy(registry_);
  // Requests are only queued; this flush sends them before the connection closes.
  if (connection_.ok()) wl_display_flush(connection_.get());
}

void OutputManagement::announced(wl_registry* registry, std::uint32_t name, const char* interface,
                                 std::uint32_t version) {
  // Only the first manager global is bound, at most at kManagerVersion: a compositor offering
  // version 4 is bound at 3.
  if (manager_ || std::strcmp(interface, zwlr_output_manager_v1_interface.name) != 0) return;
  manager_ = static_cast<zwlr_output_manager_v1*>(wl_registry_bind(
      registry, name, &zwlr_output_manager_v1_interface, std::min(version, kManagerVersion)));
  zwlr_output_manager_v1_add_listener(manager_, &kManagerListener, this);
}

void OutputManagement::headAdded(zwlr_output_head_v1* proxy) {
  auto head = std::make_unique<Head>();
  head->proxy = proxy;
  head->owner = this;
  zwlr_output_head_v1_add_listener(proxy, &kHeadListener, head.get());
  heads_.push_back(std::move(head));
}

void OutputManagement::headFinished(Head& head) {
  // The Head is freed by the erase, so `head` dangles once this returns.
  releaseHead(head);
  std::erase_if(heads_, [&](const auto& h) { return h.get() == &head; });
}

void OutputManagement::modeFinished(Mode& mode) {
  releaseMode(mode.proxy);
  // Every head is searched; a current mode that points at the finished one is cleared before the
  // Mode is freed.
  for (const auto& h : heads_) {
    if (h->current == &mode) h->current = nullptr;
    std::erase_if(h->modes, [&](const auto& m) { return m.get() == &mode; });
  }
}

void OutputManagement::finished() {
  for (const auto& h : heads_) releaseHead(*h);
  heads_.clear();
  // With manager_ null, ok() turns false and setSize's loop stops.
  zwlr_output_manager_v1_destroy(manager_);
  manager_ = nullptr;
}

OutputManagement::Head* OutputManagement::find(const std::string& output) {
  for (const auto& h : heads_) {
    if (h->name == output) return h.get();
  }
  return nullptr;
}

std::vector<ScreenSize> OutputManagement::listedSizes(const std::string& output) {
  std::vector<ScreenSize> sizes;
  // The roundtrip first, so modes added or finished since the last call are counted.
  if (ok()) wl_display_roundtrip(connection_.get());
  if (const Head* head = ok() ? find(output) : nullptr) {
    for (const auto& m : head->modes) {
      // Modes whose size has not arrived are left out.
      if (m->width > 0 && m->height > 0) sizes.push_back({m->width, m->height});
    }
  }
  return sizes;
}

OutputManagement::Result OutputManagement::setSize(const std::string& output, int width, int height,
                                                   const std::vector<std::string>& onDesktop) {
  int outcome = kFailed;
  for (int attempt = 0; attempt < kAttempts && ok(); ++attempt) {
    // Each attempt first takes in the latest events, so the serial and the heads' state are fresh
    // after a cancellation.
    if (wl_display_roundtrip(connection_.get()) < 0) break;
    const Head* head = find(output);
    if (!head) break;
    auto first = std::find_if(first_.begin(), first_.end(), [&](const auto& f) { return f.output == output; });
    // Only the first call for an output records it, and only once its current mode has a size;
    // later calls find that record and keep it.
    if (first == first_.end() && head->current && head->current->width > 0) {
      first = first_.insert(first_.end(), {output, head->current->width, head->current->height,
                                           head->current->refreshMilliHz});
    }
    // The size it was found at comes back at its own rate.
    const bool found = first != first_.end() && first->width == width && first->height == height;
    // For example, with 2560x1440 at 59951 recorded first, asking 2560x1440 again looks for 59951,
    // while any other size asks at 0 and so gets the highest listed rate.
    const int refresh = found ? first->refreshMilliHz : 0;
    const Mode* mode = listed(*head, width, height, refresh);
    // With no listed mode of that size, a Mode without a proxy makes configure send a custom mode
    // at `refresh`.
    outcome = configure(*head, mode ? *mode : Mode{nullptr, nullptr, width, height, refresh}, onDesktop);
    // Only a cancellation is retried; success, failure, a third cancellation or a lost head all
    // end the loop, and everything but success gives Refused.
    if (outcome != kCancelled) break;
  }
  return outcome == kSucceeded ? Result::Applied : Result::Refused;
}

int OutputManagement::configure(const Head& target, const Mode& mode, const std::vector<std::string>& onDesktop) {
  wl_display* display = connection_.get();
  // The serial comes from the last done event; a configuration made with an older one is cancelled
  // by the compositor.
  zwlr_output_configuration_v1* config = zwlr_output_manager_v1_create_configuration(manager_, serial_);
  zwlr_output_configuration_v1_add_listener(config, &kConfigurationListener, this);
  std::vector<zwlr_output_configuration_head_v1*> configured;
  // Every output is named; those not changed keep what they have.
  for (const auto& h : heads_) {
    // Heads missing from `onDesktop` are disabled, the target too if it is missing.
    if (std::find(onDesktop.begin(), onDesktop.end(), h->name) == onDesktop.end()) {
      zwlr_output_configuration_v1_disable_head(config, h->proxy);
      continue;
    }
    zwlr_output_configuration_head_v1* c = zwlr_output_configuration_v1_enable_head(config, h->proxy);
    configured.push_back(c);
    // Only the target is given a mode.
    if (h.get() != &target) continue;
    if (mode.proxy) {
      zwlr_output_configuration_head_v1_set_mode(c, mode.proxy);
    } else {
      zwlr_output_configuration_head_v1_set_custom_mode(c, mode.width, mode.height, mode.refreshMilliHz);
    }
  }
  // Reset before applying, so the loop waits for this configuration's answer rather than an
  // earlier one.
  outcome_ = kPending;
  zwlr_output_configuration_v1_apply(config);
  while (outcome_ == kPending) {
    // This blocks until one of succeeded, failed or cancelled arrives; a broken connection counts
    // as failed.
    if (wl_display_dispatch(display) < 0) {
      outcome_ = kFailed;
      break;
    }
  }
  // The configuration objects are destroyed only after the answer has arrived.
  for (zwlr_output_configuration_head_v1* c : configured) zwlr_output_configuration_head_v1_destroy(c);
  zwlr_output_configuration_v1_destroy(config);
  // The heads' new state, before anyone asks.
  wl_display_roundtrip(display);
  return outcome_;
}
