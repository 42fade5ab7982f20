#pragma once

// First-start installation of the panel's USB driver (libusb-win32) and of
// the virtual display, a root-enumerated device with the hardware id
// "Veldspan" installed from "Veldspan.inf". Both installation files are taken
// from the program's own directory. Every routine logs what it does.

#include <string>

#include "common/result_codes.h"
#include "platform/registry.h"
#include "platform/setup_services.h"

inline constexpr const char* kVirtualDisplayHardwareId = "Veldspan";
inline constexpr const char* kVirtualDisplayInf = "Veldspan.inf";
inline constexpr const char* kUsbDriverInf = "USBKelvaro.inf";
inline constexpr const char* kDisplayClassKey =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* kVideoKey = "SYSTEM\\CurrentControlSet\\Control\\Video";

// The whole installation: 0 when installed and verified or already there and
// working (a present device whose node reports a problem gets its driver
// again instead);
// kErrModeUnavailable (4100) on a Windows other than 2000, XP, Vista and 7;
// kErrImageMissing (4101) without administrator rights on Vista or 7;
// kErrNoVirtualAdapter (4103) when no adapter with the hardware id appeared.
ResultCode OV_installDriver();

// Runs the USB driver's installer unless a device of its class is present.
void checkAndInstallLibUsb();

// A set holding the first present device of the class "libusb-win32 devices"
// (letter case aside), or 0; the caller destroys the set.
DeviceInfoSet GetDevInfoFromClass(DeviceInfoData& device);

// A set holding the first present device whose first hardware id begins with
// "Veldspan", or 0; the caller destroys the set.
DeviceInfoSet GetDevInfoFromDeviceId(DeviceInfoData& device);

// Rewrites each line of "Veldspan.inf" that holds "MirrorDriver" to switch
// the mirror setting on (Vista, 7) or off; nonzero on success.
int FixInfFile();

// Deletes the entries under the video key left by an earlier installation of
// the virtual display; 1, or 0 when the video key cannot be opened.
int RegClean();

// Deletes the subkey `path` of `parent` with everything below it; true when
// it is gone. `path` is extended while it works and given back unchanged.
bool RegDelnodeRecurse(RegistryKey parent, std::string& path);

// Whether every driver file that "Veldspan.inf" takes from its source disk
// lies beside it; each missing one is logged under `name`. Without them the
// platform's driver update asks for the disk, or under Wine retries for ever.
bool DriverFilesPresent(const char* name);

// Creates the virtual display's device and installs its driver; 0, or -1
// (before any device is made when a driver file is missing).
int InstallInf();

// Installs the driver on the virtual display's devices already present,
// without creating one; 0, or -1 when the update entry or a driver file is
// missing.
int UpdateInfDriver();

// The virtual display's driver key under the display class, opened for all
// access (the caller closes it), or 0.
RegistryKey GetDriverRegKey();

// Sets the driver key's Settings value "MirrorDriver" to 0; true on success.
bool DisableMirror();

// 1 when a display adapter reports the hardware id as its DeviceID, else 0.
int DetectVirtualMonitor();
