/*
 * A gtest fixture that sets up the simulated engine and miniport, enables the driver in the
 * engine's call order, and undoes that on teardown. On teardown it also checks that the engine saw
 * no misuse, no pool memory is left allocated and no video memory is left mapped. Tests reach the
 * driver's record through device() and read pixels back through framePixel32.
 */
#pragma once

// Drives the driver as the engine does, over the simulated engine and miniport.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/device.h"
#include "display/entry_points.h"
#include "sim/sim_engine.h"
#include "sim/sim_miniport.h"

class DisplayTest : public ::testing::Test {
 protected:
  static constexpr ULONG kWindowsXp = 0x30000;
  static constexpr ULONG kWindows2000 = 0x20000;
  static constexpr LONG kWidth = 64;
  static constexpr LONG kHeight = 48;

  void SetUp() override {
    engine.reset();
    // All four modes are 64 x 48 and differ only in depth.
    miniport.modes = {sim::mode(0, kWidth, kHeight, 32), sim::mode(1, kWidth, kHeight, 16),
                      sim::mode(2, kWidth, kHeight, 8), sim::mode(3, kWidth, kHeight, 24)};
    // The miniport offers asynchronous, monochrome and colour pointers of up to 64 x 64.
    miniport.pointerCaps = {VIDEO_MODE_ASYNC_POINTER | VIDEO_MODE_MONO_POINTER |
                                VIDEO_MODE_COLOR_POINTER,
                            64, 64, 0, 0};
  }

  void TearDown() override {
    // The surface goes before the PDEV, the reverse of enable; a null handle means that step never
    // succeeded and is skipped.
    if (hsurf) DrvDisableSurface(dhpdev);
    if (dhpdev) DrvDisablePDEV(dhpdev);
    // gtest streams the message only on failure, so front() is read only when the list is not
    // empty.
    EXPECT_TRUE(engine.misuse.empty()) << engine.misuse.front();
    EXPECT_TRUE(engine.allocations.empty()) << "the driver leaked pool memory";
    EXPECT_EQ(miniport.liveMappings(), 0u) << "the driver left video memory mapped";
  }

  // Fields left zero stay zero; only size, 96 dpi, depth, dimensions and refresh rate are set.
  static DEVMODEW request(ULONG width, ULONG height, ULONG bits, ULONG frequency = 60) {
    DEVMODEW dm;
    std::memset(&dm, 0, sizeof(dm));
    dm.dmSize = sizeof(dm);
    dm.dmLogPixels = 96;
    dm.dmBitsPerPel = bits;
    dm.dmPelsWidth = width;
    dm.dmPelsHeight = height;
    dm.dmDisplayFrequency = frequency;
    return dm;
  }

  // DrvEnableDriver and DrvEnablePDEV; the capability records land in gdiInfo and devInfo.
  DHPDEV enablePdev(DEVMODEW dm, ULONG engineVersion = kWindowsXp) {
    DRVENABLEDATA ded{};
    EXPECT_TRUE(DrvEnableDriver(engineVersion, sizeof(ded), &ded));
    // The GDIINFO record is passed as a ULONG pointer with its byte size, and the miniport handle
    // goes in as the device handle.
    dhpdev = DrvEnablePDEV(&dm, nullptr, 0, nullptr, sizeof(gdiInfo),
                           reinterpret_cast<ULONG*>(&gdiInfo), sizeof(devInfo), &devInfo, nullptr,
                           nullptr, miniport.handle());
    return dhpdev;
  }

  // The whole start of a device: PDEV, completion and surface.
  bool enable(ULONG bits, ULONG engineVersion = kWindowsXp) {
    // If the PDEV fails, the device is never completed and no surface is made.
    if (!enablePdev(request(kWidth, kHeight, bits), engineVersion)) return false;
    hdev = engine.addDevice(dhpdev);
    DrvCompletePDEV(dhpdev, hdev);
    hsurf = DrvEnableSurface(dhpdev);
    // screen is set only when a surface exists, so hooks get the object the engine owns for that
    // handle.
    if (hsurf) screen = &engine.surface(hsurf)->so;
    return hsurf != nullptr;
  }

  // Clearing hsurf keeps TearDown from disabling the surface a second time.
  void disableSurface() {
    DrvDisableSurface(dhpdev);
    hsurf = nullptr;
    screen = nullptr;
  }

  VDispDevice& device() { return *VDispDeviceOf(dhpdev); }

  ULONG framePixel32(LONG x, LONG y) {
    ULONG value;
    // The pixel at (3, 5) lies at byte 5 * 256 + 12 = 1292; memcpy reads the four bytes without
    // casting the byte pointer.
    std::memcpy(&value, miniport.frameBuffer() + y * kWidth * 4 + x * 4, sizeof(value));
    return value;
  }

  // This is the one engine returned by sim::engine(), which SetUp resets before each test.
  sim::Engine& engine = sim::engine();
  sim::Miniport miniport;
  GDIINFO gdiInfo{};
  DEVINFO devInfo{};
  DHPDEV dhpdev = nullptr;
  HDEV hdev = nullptr;
  HSURF hsurf = nullptr;
  SURFOBJ* screen = nullptr;  // the device surface, as the engine hands it to hooks
};
