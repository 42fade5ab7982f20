#pragma once

// What the platform's libusb-0.1 answers where the emulated panel stands in
// for it, as the real library does on each platform.

#include <cerrno>

// How the platform's libusb-0.1 reports a transfer the panel stalled or that
// failed on the bus, and how often the host sends a transfer that fails. On
// Linux (usbfs, xHCI) the library returns the bytes moved before, and the
// kernel tries a failed transfer four times more; libusb-win32 returns an error.
#ifdef _WIN32
inline constexpr int kStalled = -EPIPE;
inline constexpr int kFailed = -EIO;
inline constexpr int kFailedAttempts = 1;
#else
inline constexpr int kStalled = 0;
inline constexpr int kFailed = 0;
inline constexpr int kFailedAttempts = 5;
#endif
// The largest transfer the panel sees: libusb-0.1 over usbfs cuts a write
// into requests of 16 KiB.
#ifdef _WIN32
inline constexpr int kLargestTransfer = 1 << 30;
#else
inline constexpr int kLargestTransfer = 16384;
#endif
// A zero-length packet the panel stalls: libusb-win32 reports it, while
// libusb-0.1 over usbfs returns 0, so the link learns of it only when the
// status wrapper does not come.
inline constexpr bool kStalledPacketSeen = kStalled < 0;
inline int transfersOfWrite(int bytes) { return (bytes + kLargestTransfer - 1) / kLargestTransfer; }
