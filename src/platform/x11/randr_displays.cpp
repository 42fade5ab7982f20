/*
 * Reads and changes the X server's display layout through RandR 1.5: physical outputs are placed
 * on their CRTCs, and the extension display is a RandR monitor backed, when one is free, by a
 * spare output. Each public call takes the mutex, reads a fresh device list, adopts changes other
 * clients made since the layout last remembered, and then works on that list. apply sets a
 * device's settings in the list, moves the other outputs and the extension around it, grows the
 * screen, places the device and then its moved neighbours, and restores the list on failure.
 * stored_ holds the settings the global apply returns to, known_ the last layout this object
 * produced, and the layout is recorded before the first change.
 */
#include "platform/x11/randr_displays.h"

#include <xcb/randr.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "displaycfg/display_devices.h"
#include "install/driver_installer.h"
#include "log/log.h"
#include "platform/x11/randr_set_monitor.h"
#include "platform/x11/xcb_reply.h"

namespace {

// A mode asks for a size only when both the width and the height fields are flagged.
constexpr std::uint32_t kSizeFields = DisplayMode::kPelsWidth | DisplayMode::kPelsHeight;
constexpr const char* kOutputString = "RandR output";
// Monitors are RandR 1.5.
constexpr std::uint32_t kRandrMajor = 1;
constexpr std::uint32_t kRandrMinor = 5;

template <std::size_t N>
void copyField(char (&field)[N], const std::string& text) {
  // At most N - 1 characters are copied and the field is always terminated: a 40-character name in
  // a 32-byte field keeps 31.
  const std::size_t n = std::min(text.size(), N - 1);
  text.copy(field, n);
  field[n] = '\0';
}

// Compares position and size only, so a change of depth or refresh rate alone counts as staying in
// place.
bool samePlace(const DisplayMode& a, const DisplayMode& b) {
  return a.positionX == b.positionX && a.positionY == b.positionY && a.pelsWidth == b.pelsWidth &&
         a.pelsHeight == b.pelsHeight;
}

LayoutRect rectOf(const DisplayMode& m) {
  return {m.positionX, m.positionY, static_cast<int>(m.pelsWidth), static_cast<int>(m.pelsHeight)};
}

}  // namespace

RandrDisplays::RandrDisplays(const char* displayName, std::string layoutRecord)
    : x_(displayName), record_(std::move(layoutRecord)) {
  // On each failure error_ is set and the method returns, leaving the object not ok, which every
  // public method checks first.
  if (!x_.ok()) {
    error_ = x_.error();
    return;
  }
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
      c, xcb_randr_query_version(c, kRandrMajor, kRandrMinor), nullptr));
  // Version 1.4 is refused, 1.5 and any 2.x accepted.
  if (!version || version->major_version < kRandrMajor ||
      (version->major_version == kRandrMajor && version->minor_version < kRandrMinor)) {
    error_ = "the X display has no RandR 1.5, which the extension display needs";
    return;
  }
  // Any change of the outputs, by this program or another, reaches this
  // connection as a RandR notice.
  xcb_randr_select_input(c, x_.root(),
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE | XCB_RANDR_NOTIFY_MASK_RESOURCE_CHANGE);
  for (auto f = xcb_setup_pixmap_formats_iterator(xcb_get_setup(c)); f.rem; xcb_format_next(&f)) {
    // bitsPerPixel_ ends as the last pixmap format whose depth matches the root window's.
    if (f.data->depth == x_.screen()->root_depth) bitsPerPixel_ = f.data->bits_per_pixel;
  }
  // What the desktop is at start is what the global apply returns to.
  const std::vector<Device> devices = readDevices();
  // Seeds stored_ with each device as it is now; remember then makes the same layout the known
  // one.
  for (const Device& d : devices) stored(d);
  remember(devices);
}

RandrDisplays::~RandrDisplays() {
  if (!ok()) return;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  Device* ext = find(devices, kExtensionName);
  // Detaches the extension display if it is attached, then releases unused outputs and removes the
  // layout record.
  if (ext && ext->current.attached) apply(devices, *ext, Settings{}, false);
  releaseUnused();
  record_.remove(x_);
}

RandrDisplays::Device* RandrDisplays::find(std::vector<Device>& devices, std::string_view name) const {
  for (Device& d : devices) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

RandrDisplays::Settings& RandrDisplays::stored(const Device& d) {
  // A device first seen is stored as it is.
  return stored_.try_emplace(d.name, d.current).first->second;
}

bool RandrDisplays::enumDevice(std::uint32_t index, DisplayDevice& out) {
  if (!ok()) return false;
  std::lock_guard lock(mutex_);
  const std::vector<Device>& all = devices();
  if (index >= all.size()) return false;
  const Device& d = all[index];
  // Resetting the record zeroes every field this method does not set.
  out = {};
  copyField(out.name, d.name);
  // The extension reports the mirror device string and the virtual display hardware id; physical
  // outputs report the RandR string and an empty id.
  copyField(out.deviceString, d.extension ? kMirrorDeviceString : kOutputString);
  copyField(out.deviceId, d.extension ? kVirtualDisplayHardwareId : "");
  out.primary = d.primary;
  out.attached = d.current.attached;
  return true;
}

bool RandrDisplays::currentMode(std::string_view device, DisplayMode& out) {
  if (!ok()) return false;
  std::lock_guard lock(mutex_);
  const std::vector<Device>& all = devices();
  const auto d = std::find_if(all.begin(), all.end(), [device](const Device& x) { return x.name == device; });
  // A detached device has no current mode and yields false.
  if (d == all.end() || !d->current.attached) return false;
  out = d->current.mode;
  return true;
}

bool RandrDisplays::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  if (!ok()) return false;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  const Device* d = find(devices, device);
  if (!d || index >= d->modes.size()) return false;
  out = d->modes[index];
  return true;
}

DisplayChangeResult RandrDisplays::changeDevice(std::string_view device, const DisplayMode& mode,
                                                std::uint32_t flags) {
  if (!ok()) return kDisplayChangeFailed;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  adoptOthersChanges(devices);
  Device* d = find(devices, device);
  if (!d) return kDisplayChangeBadParam;
  // An unknown device name gives the bad-parameter result before anything is changed.
  return change(devices, *d, mode, flags);
}

DisplayChangeResult RandrDisplays::changePrimary(const DisplayMode& mode) {
  if (!ok()) return kDisplayChangeFailed;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  adoptOthersChanges(devices);
  for (Device& d : devices) {
    // The first device flagged primary takes the change with flags 0, so the setting is applied
    // but not stored.
    if (d.primary) return change(devices, d, mode, 0);
  }
  return kDisplayChangeBadParam;
}

DisplayChangeResult RandrDisplays::applyStored() {
  if (!ok()) return kDisplayChangeFailed;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  adoptOthersChanges(devices);
  DisplayChangeResult result = kDisplayChangeSuccessful;
  for (Device& d : devices) {
    const DisplayChangeResult r = apply(devices, d, stored(d), false);
    // Later devices are still applied after a failure, but the first failure is what is returned:
    // results success, failed, bad mode return failed.
    if (result == kDisplayChangeSuccessful) result = r;
  }
  return result;
}

ScreenSize RandrDisplays::primarySize() {
  if (!ok()) return {};
  std::lock_guard lock(mutex_);
  for (const Device& d : readDevices()) {
    if (d.primary && d.current.attached) {
      return {static_cast<int>(d.current.mode.pelsWidth), static_cast<int>(d.current.mode.pelsHeight)};
    }
  }
  return {};
}

DisplayLayout RandrDisplays::layout() {
  if (!ok()) return {};
  std::lock_guard lock(mutex_);
  return readLayout();
}

void RandrDisplays::setBeforeFirstChange(std::function<void(const DisplayLayout&)> record) {
  std::lock_guard lock(mutex_);
  beforeFirstChange_ = std::move(record);
}

void RandrDisplays::followLayout() {
  if (!ok()) return;
  std::lock_guard lock(mutex_);
  std::vector<Device> devices = readDevices();
  adoptOthersChanges(devices);
  Device* ext = find(devices, kExtensionName);
  // Re-applying the extension at its current settings lets arrangeAround put it to the right of
  // the rightmost output again after other outputs moved; nothing reaches the server when its
  // place is unchanged.
  if (ext && ext->current.attached) apply(devices, *ext, ext->current, false);
  releaseUnused();
  // The layout is read anew so known_ reflects the server after the changes.
  remember(readDevices());
}

void RandrDisplays::adoptOthersChanges(const std::vector<Device>& devices) {
  for (const Device& d : devices) {
    if (d.extension) continue;
    const auto known = known_.find(d.name);
    // A device missing from known_ counts as changed, so a newly connected output is adopted as
    // well.
    const bool same = known != known_.end() && known->second.attached == d.current.attached &&
                      samePlace(known->second.mode, d.current.mode);
    if (same) continue;
    // Another client's setting: the global apply keeps it, and its scaling is no longer ours.
    stored_[d.name] = d.current;
    known_[d.name] = d.current;
    scaled_.erase(d.name);
  }
}

DisplayChangeResult RandrDisplays::change(std::vector<Device>& devices, Device& dev,
                                          const DisplayMode& mode, std::uint32_t flags) {
  const bool store = flags & kChangeUpdateRegistry;
  // NoReset means store without applying, which without UpdateRegistry would do nothing, so that
  // pair is refused.
  if ((flags & kChangeNoReset) && !store) return kDisplayChangeBadFlags;
  // A stored change builds on the stored settings, any other on what is current now.
  const Settings& base = store ? stored(dev) : dev.current;
  Settings target{true, mergedMode(base.mode, mode)};
  // Width and height both flagged and both zero detach the device.
  if ((mode.fields & kSizeFields) == kSizeFields && mode.pelsWidth == 0 && mode.pelsHeight == 0) {
    if (dev.primary) return kDisplayChangeFailed;  // the primary cannot leave the desktop
    target.attached = false;
    target.mode.pelsWidth = target.mode.pelsHeight = 0;
  } else {
    const bool anyFrequency = !(mode.fields & DisplayMode::kDisplayFrequency) || mode.displayFrequency == 0;
    // Takes the first offered mode of the target size, with the target depth unless it is 0 and
    // the asked frequency unless any will do; asking 1920x1080 with no frequency takes the first
    // 1920x1080 mode listed, and its depth and frequency replace the target's.
    const auto offered = std::find_if(dev.modes.begin(), dev.modes.end(), [&](const DisplayMode& o) {
      return o.pelsWidth == target.mode.pelsWidth && o.pelsHeight == target.mode.pelsHeight &&
             (target.mode.bitsPerPel == 0 || o.bitsPerPel == target.mode.bitsPerPel) &&
             (anyFrequency || o.displayFrequency == mode.displayFrequency);
    });
    if (offered == dev.modes.end()) return kDisplayChangeBadMode;
    target.mode.bitsPerPel = offered->bitsPerPel;
    target.mode.displayFrequency = offered->displayFrequency;
  }
  if (store) stored_[dev.name] = target;
  if (flags & kChangeNoReset) return kDisplayChangeSuccessful;
  // With Reset the settings are sent to the server even when the place is unchanged.
  return apply(devices, dev, target, flags & kChangeReset);
}

DisplayChangeResult RandrDisplays::apply(std::vector<Device>& devices, Device& dev, const Settings& s,
                                         bool force) {
  // The copy restores the list on every failure path and tells placeMoved which devices moved.
  const std::vector<Device> was = devices;
  const Settings before = dev.current;
  dev.current = s;
  arrangeAround(devices, dev, before);
  const bool same = before.attached == dev.current.attached &&
                    (!before.attached || samePlace(before.mode, dev.current.mode));
  // An unchanged place returns success without a server request unless forced; restoring the list
  // also drops the neighbour moves arrangeAround made.
  if (same && !force) {
    devices = was;
    return kDisplayChangeSuccessful;
  }
  beforeChange();
  // The screen only grows here, so the new place fits before anything is moved onto it.
  if (!fitScreen(devices, true)) {
    // Scaling needs the screen to hold the size as much as a mode does.
    const LayoutSize size{static_cast<int>(dev.current.mode.pelsWidth),
                          static_cast<int>(dev.current.mode.pelsHeight)};
    const bool panelSize = !dev.extension && isPanelSize(size);
    devices = was;
    // A physical output asking for a size the screen cannot hold reports the size as unreachable
    // when the size counts as a panel size, otherwise a plain failure.
    return panelSize ? kDisplayChangeSizeUnreachable : kDisplayChangeFailed;
  }
  const DisplayChangeResult result =
      dev.extension ? placeExtension(dev.current) : placeOutput(dev.name, dev.current);
  if (result != kDisplayChangeSuccessful) {
    devices = was;
    // Sizes the screen back to the layout as it was before the change.
    fitScreen(devices, false);
    return result;
  }
  // The neighbours follow as well as they can: the change asked for is made.
  placeMoved(devices, was);
  // Shrinks the screen to the new bounding box once every device has its place.
  fitScreen(devices, false);
  releaseUnused();
  remember(readDevices());
  return kDisplayChangeSuccessful;
}

void RandrDisplays::arrangeAround(std::vector<Device>& devices, const Device& dev,
                                  const Settings& before) const {
  std::vector<Device*> outputs;
  for (Device& d : devices) {
    if (!d.extension && d.current.attached && &d != &dev) outputs.push_back(&d);
  }
  // Neighbours move only when an output stays attached and changes place; attaching or detaching
  // one leaves the others where they are.
  if (!dev.extension && before.attached && dev.current.attached) {
    std::vector<LayoutRect> places;
    for (const Device* d : outputs) places.push_back(rectOf(d->current.mode));
    places = keepNeighbours(places, rectOf(before.mode), rectOf(dev.current.mode));
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      outputs[i]->current.mode.positionX = places[i].x;
      outputs[i]->current.mode.positionY = places[i].y;
    }
  }
  // Each attached extension display then goes right of the rightmost attached output, measured
  // after the neighbours have moved.
  std::vector<LayoutRect> places;
  for (const Device& d : devices) {
    if (!d.extension && d.current.attached) places.push_back(rectOf(d.current.mode));
  }
  for (Device& d : devices) {
    if (!d.extension || !d.current.attached) continue;
    const LayoutSize size{static_cast<int>(d.current.mode.pelsWidth),
                          static_cast<int>(d.current.mode.pelsHeight)};
    const LayoutRect place = rightOfRightmost(places, size);
    d.current.mode.positionX = place.x;
    d.current.mode.positionY = place.y;
  }
}

void RandrDisplays::placeMoved(const std::vector<Device>& devices, const std::vector<Device>& was) {
  // The lists are paired by index, which holds because was is a copy of the list taken in apply;
  // the results of the placements are not checked.
  for (std::size_t i = 0; i < devices.size() && i < was.size(); ++i) {
    const Device& d = devices[i];
    const Device& old = was[i];
    if (!d.current.attached || !old.current.attached || samePlace(d.current.mode, old.current.mode))
      continue;
    if (d.extension) {
      placeExtension(d.current);
    } else {
      placeOutput(d.name, d.current);
    }
  }
}

void RandrDisplays::remember(const std::vector<Device>& devices) {
  known_.clear();
  for (const Device& d : devices) {
    // Only physical outputs are remembered, matching adoptOthersChanges, which skips the
    // extension.
    if (!d.extension) known_[d.name] = d.current;
  }
}

void RandrDisplays::beforeChange() {
  // A kill or a crash from here on leaves the layout changed: the next start
  // brings back what the record holds.
  record_.saveOnce(x_, kExtensionName);
  // The callback sees the layout before the first change, once in this object's life.
  if (changed_) return;
  changed_ = true;
  if (beforeFirstChange_) beforeFirstChange_(readLayout());
}

DisplayChangeResult RandrDisplays::placeExtension(const Settings& s) {
  xcb_connection_t* c = x_.get();
  const std::uint32_t atom = extensionAtom();
  if (atom == XCB_ATOM_NONE) return kDisplayChangeFailed;
  // The server adds no monitor under a name it has: a new place or size
  // takes the old monitor away first.
  MonitorRegion old;
  // Without a matching monitor the deletion is skipped and the new monitor is simply added.
  if (findMonitor(c, x_.root(), kExtensionName, old)) {
    const XcbReply<xcb_generic_error_t> error(
        xcb_request_check(c, xcb_randr_delete_monitor_checked(c, x_.root(), atom)));
    noteMonitorChange();
    if (error) return kDisplayChangeFailed;
  }
  outputs_.reset();  // the spare output's notices may come after the next read
  // Detaching only deletes the monitor and frees the spare output.
  if (!s.attached) {
    spare_.hide();
    monitorOnly_ = false;
    return kDisplayChangeSuccessful;
  }
  const LayoutRect place = rectOf(s.mode);
  if (!spare_.show(place)) {
    spare_.hide();
    // The warning is logged only when the display was not already monitor-only, so repeated
    // placements warn once.
    if (!monitorOnly_) {
      LogWarning("%s:no spare output of the X server shows %dx%d, the extension display is an area of the "
                 "screen alone: the pointer cannot enter it on this server.\n",
                 "RandrDisplays::placeExtension", place.width, place.height);
    }
  }
  // Monitor-only whenever no spare output backs the display.
  monitorOnly_ = spare_.output() == XCB_NONE;
  // The monitor names the display for the desktop and the capture; made of
  // the spare output it follows that output's CRTC.
  xcb_randr_monitor_info_t info{};
  info.name = atom;
  info.x = static_cast<std::int16_t>(place.x);
  info.y = static_cast<std::int16_t>(place.y);
  info.width = static_cast<std::uint16_t>(place.width);
  info.height = static_cast<std::uint16_t>(place.height);
  info.width_in_millimeters = millimetres(info.width, true);
  info.height_in_millimeters = millimetres(info.height, false);
  const XcbReply<xcb_generic_error_t> error(
      xcb_request_check(c, setMonitorChecked(c, x_.root(), info, spare_.output())));
  noteMonitorChange();
  if (!error) return kDisplayChangeSuccessful;
  spare_.hide();
  return kDisplayChangeFailed;
}

std::uint32_t RandrDisplays::millimetres(int pixels, bool wide) const {
  const xcb_screen_t* s = x_.screen();
  const int px = wide ? s->width_in_pixels : s->height_in_pixels;
  const int mm = wide ? s->width_in_millimeters : s->height_in_millimeters;
  // Scales by the screen's millimetres per pixel, rounded to nearest in 64-bit arithmetic: 1920
  // pixels on a 3840-pixel, 1016 mm wide screen gives (1920 × 1016 + 1920) / 3840 = 508; a
  // zero-pixel screen gives 0.
  return px == 0 ? 0 : static_cast<std::uint32_t>((std::int64_t{pixels} * mm + px / 2) / px);
}

bool RandrDisplays::fitScreen(const std::vector<Device>& devices, bool growOnly) {
  // The bounding box of the attached devices, measured from the origin and at least 1 by 1.
  int width = 1, height = 1;
  for (const Device& d : devices) {
    if (!d.current.attached) continue;
    width = std::max(width, d.current.mode.positionX + static_cast<int>(d.current.mode.pelsWidth));
    height = std::max(height, d.current.mode.positionY + static_cast<int>(d.current.mode.pelsHeight));
  }
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_get_geometry_reply_t> now(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, x_.root()), nullptr));
  const XcbReply<xcb_randr_get_screen_size_range_reply_t> range(
      xcb_randr_get_screen_size_range_reply(c, xcb_randr_get_screen_size_range(c, x_.root()), nullptr));
  if (!now || !range) return false;
  if (growOnly) {
    // When only growing, the screen never gets smaller than it is.
    width = std::max(width, int{now->width});
    height = std::max(height, int{now->height});
  }
  // A size beyond the server's maximum fails without any request.
  if (width > range->max_width || height > range->max_height) return false;
  width = std::max(width, int{range->min_width});
  height = std::max(height, int{range->min_height});
  // An unchanged size sends no request.
  if (width == now->width && height == now->height) return true;
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(
      c, xcb_randr_set_screen_size_checked(c, x_.root(), static_cast<std::uint16_t>(width),
                                           static_cast<std::uint16_t>(height), millimetres(width, true),
                                           millimetres(height, false))));
  // The cached outputs are dropped since a new screen size may change them.
  outputs_.reset();
  return !error;
}

std::uint32_t RandrDisplays::extensionAtom() {
  xcb_connection_t* c = x_.get();
  const XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(kExtensionName)), kExtensionName),
      nullptr));
  // only_if_exists is 0, so the atom is created when missing; XCB_ATOM_NONE only when the request
  // fails.
  return atom ? atom->atom : std::uint32_t{XCB_ATOM_NONE};
}
