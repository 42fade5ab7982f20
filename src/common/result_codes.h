#pragma once

#include <cstdint>

// Every operation returns one of these; 0 is success. Families: 0x1000 resources
// and files, 0x2000 USB transport, 0x3000 display and capture.
using ResultCode = std::uint32_t;

inline constexpr ResultCode kOk = 0;
inline constexpr ResultCode kErrParamFileIncomplete = 0x1000;  // also: log not open
inline constexpr ResultCode kErrFileOpen = 0x1003;
inline constexpr ResultCode kErrModeUnavailable = 0x1004;  // also: unknown Windows (installer)
inline constexpr ResultCode kErrImageMissing = 0x1005;     // also: not administrator (installer)
inline constexpr ResultCode kErrAllocation = 0x1006;
inline constexpr ResultCode kErrNoVirtualAdapter = 0x1007;
inline constexpr ResultCode kErrScreenCopy = 0x100A;
inline constexpr ResultCode kErrUsbWrite = 0x2000;
inline constexpr ResultCode kErrUsbStatusRead = 0x2001;
inline constexpr ResultCode kErrUsbNotOpen = 0x2002;
inline constexpr ResultCode kErrResolutionChange = 0x3002;
inline constexpr ResultCode kErrNoDeviceContext = 0x3003;  // also: unknown disp_mode at capture
inline constexpr ResultCode kErrNoDisplayDevice = 0x3004;
inline constexpr ResultCode kErrAttachMirror = 0x3005;  // also: no panel at a mode switch
inline constexpr ResultCode kErrDetachMirror = 0x3006;
// The primary takes a size neither as a mode nor scaled: the capture fits it.
inline constexpr ResultCode kErrSizeUnreachable = 0x3007;
