/*
 * Each method forwards exactly one call to the wrapped sim displays or sim screen while holding
 * the shared desktop lock, and returns that call's result unchanged. The lock is held only for
 * that one call, so a sequence of calls, such as enumerating devices index by index or capturing
 * and then retrieving, is not atomic as a whole: another thread or the world may act between two
 * calls. The lock is a plain std::mutex, so it must not already be held by the calling thread.
 */
#include "simworld/serialized_desktop.h"

using Guard = std::lock_guard<std::mutex>;

// The lock is released between indexes, so a display change made by another thread in between can
// alter what a later index names.
bool SerializedDisplays::enumDevice(std::uint32_t index, DisplayDevice& out) {
  Guard g(lock_);
  return d_.enumDevice(index, out);
}

bool SerializedDisplays::currentMode(std::string_view device, DisplayMode& out) {
  Guard g(lock_);
  return d_.currentMode(device, out);
}

bool SerializedDisplays::enumMode(std::string_view device, std::uint32_t index, DisplayMode& out) {
  Guard g(lock_);
  return d_.enumMode(device, index, out);
}

DisplayChangeResult SerializedDisplays::changeDevice(std::string_view device,
                                                     const DisplayMode& mode, std::uint32_t flags) {
  Guard g(lock_);
  return d_.changeDevice(device, mode, flags);
}

DisplayChangeResult SerializedDisplays::changePrimary(const DisplayMode& mode) {
  Guard g(lock_);
  return d_.changePrimary(mode);
}

DisplayChangeResult SerializedDisplays::applyStored() {
  Guard g(lock_);
  return d_.applyStored();
}

ScreenSize SerializedDisplays::primarySize() {
  Guard g(lock_);
  return d_.primarySize();
}

ScreenObject SerializedScreen::openDisplay(std::string_view deviceName) {
  Guard g(lock_);
  return s_.openDisplay(deviceName);
}

ScreenObject SerializedScreen::createBitmap(ScreenObject display, int width, int height) {
  Guard g(lock_);
  return s_.createBitmap(display, width, height);
}

bool SerializedScreen::copyDisplay(ScreenObject display, ScreenObject bitmap) {
  Guard g(lock_);
  return s_.copyDisplay(display, bitmap);
}

// The whole band of rows is copied inside the lock, so a repaint by the world cannot land halfway
// through it.
bool SerializedScreen::copyRows(ScreenObject display, ScreenObject bitmap, int top, int count) {
  Guard g(lock_);
  return s_.copyRows(display, bitmap, top, count);
}

// The bitmap's pixels belong to the capture that made it; nothing else touches them.
BitmapPixels SerializedScreen::pixelRows(ScreenObject bitmap, int top, int count) {
  Guard g(lock_);
  return s_.pixelRows(bitmap, top, count);
}

// The copy into dest runs entirely inside the lock.
int SerializedScreen::retrieve(ScreenObject bitmap, const PictureDescription& picture,
                               int firstLine, int lines, std::span<std::uint8_t> dest) {
  Guard g(lock_);
  return s_.retrieve(bitmap, picture, firstLine, lines, dest);
}

void SerializedScreen::release(ScreenObject object) {
  Guard g(lock_);
  s_.release(object);
}

Point SerializedScreen::cursorPosition() {
  Guard g(lock_);
  return s_.cursorPosition();
}

Point SerializedScreen::captureMoment() {
  Guard g(lock_);
  return s_.captureMoment();
}

bool SerializedScreen::currentCursor(CursorImage& out) {
  Guard g(lock_);
  return s_.currentCursor(out);
}

// Taking the changes is one locked step, so the world's repaints, which take the same lock, fall
// either wholly before or wholly after it.
ScreenChanges SerializedScreen::takeChanges(ScreenObject display) {
  Guard g(lock_);
  return s_.takeChanges(display);
}
