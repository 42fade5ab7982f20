/*
 * Installs the libusb-win32 USB driver and the virtual display driver through the platform's setup
 * services. OV_installDriver logs the architecture and installs the USB driver when no device of
 * its class exists. It then rejects unknown Windows versions, and non-admin users on Vista or 7,
 * and looks up the display device. A working device ends the run with kOk, a registered but
 * failing one only has its driver updated, and a missing one is installed fresh. Success is then
 * judged by DetectVirtualMonitor alone; the node status is only logged.
 */
#include <cstdint>
#include <string>

#include "common/app_directory.h"
#include "common/session_state.h"
#include "install/driver_installer.h"
#include "install/scoped_setup.h"
#include "log/log.h"
#include "platform/platform.h"

namespace {

constexpr const char* kName = "OV_installDriver";
// The device node's status flag for a problem (DN_HAS_PROBLEM).
constexpr std::uint32_t kDevNodeHasProblem = 0x00000400;

// Only these two versions get the admin check, the mirror disabling and the reboot note.
bool vistaOr7() {
  const SessionState& s = session();
  return s.isWinVista || s.isWin7;
}

void logArchitecture() {
  const std::uint16_t architecture = platform().setup->nativeProcessorArchitecture();
  LogInfo("%s:CPU architecture(%d).\n", "IsWow64", architecture);
  // Only AMD64 and IA64 count as 64-bit; any other value, known or not, is logged as 32-bit.
  if (architecture == kArchitectureAmd64 || architecture == kArchitectureIa64) {
    LogInfo("%s:Your runing on 64bit windows\n", kName);
  } else {
    LogInfo("%s:Your runing on 32bit windows\n", kName);
  }
}

// The device node's status and problem number; both 0 when they cannot be had.
void devNodeStatus(DeviceInfoSet set, const DeviceInfoData& device, std::uint32_t& status,
                   std::uint32_t& problem) {
  SetupServices& setup = *platform().setup;
  status = 0;
  problem = 0;
  MachineHandle machine = 0;
  // A null set is treated like a failed query, so a caller may pass the result of a lookup that
  // found nothing; both outputs are reset in case a query wrote to them before failing.
  if (set == 0 || !setup.deviceInfoListMachine(set, machine) ||
      !setup.devNodeStatus(device.devInst, machine, status, problem)) {
    status = 0;
    problem = 0;
    LogError("%s:SetupDiGetDeviceInfoListDetail: %x\n", "GetDevStatus", setup.lastError());
  }
}

// The status query succeeded and the node reports no problem: its driver runs.
bool deviceWorks(DeviceInfoSet set, const DeviceInfoData& device) {
  std::uint32_t status = 0;
  std::uint32_t problem = 0;
  devNodeStatus(set, device, status, problem);
  // A status of 0 means the query failed, and a nonzero problem number or the problem bit means
  // the driver is not running. Example: status 0x1 with problem 0 works, while 0x401 does not.
  return status != 0 && problem == 0 && (status & kDevNodeHasProblem) == 0;
}

// A device already registered (an earlier attempt whose driver update
// failed) only needs its driver; another device would be a second display.
void installVirtualDisplay(bool registered) {
  // An inf file that cannot be fixed only produces a warning; the installation goes ahead with the
  // file as it is.
  if (!FixInfFile()) LogWarning("%s:cannot fix inf file.\n", kName);
  LogInfo("%s:Installing driver, It may take few minutes.please wait\n", kName);
  RegClean();
  LogInfo("%s:RegClean complete.\n", kName);
  if (registered) {
    UpdateInfDriver();
  } else {
    InstallInf();
  }
  // Runs after either the update or the fresh install, and only on Vista or 7.
  if (vistaOr7()) DisableMirror();
}

}  // namespace

void checkAndInstallLibUsb() {
  constexpr const char* kLibUsbName = "checkAndInstallLibUsb";
  DeviceInfoData device;
  // The scoped set is released at the end of the if statement; any nonzero set means a
  // libusb-win32 class device exists, and nothing is installed.
  if (ScopedDeviceInfoSet found(GetDevInfoFromClass(device)); found.get() != 0) {
    LogWarning("%s:libusb-win32 device already installed\n", kLibUsbName);
    return;
  }
  LogInfo("%s:Install libusb0 Driver\n", kLibUsbName);
  // The full path, quoted: the installer runs elevated and must not take a
  // file planted in the current directory.
  platform().setup->installUsbDriver(platform().windows->foregroundWindow(),
                                     "-i --inf=\"" + AppFilePath(kUsbDriverInf) + "\"");
}

ResultCode OV_installDriver() {
  logArchitecture();
  // The USB driver check runs before the Windows version check, so it runs even on systems this
  // function then rejects.
  checkAndInstallLibUsb();
  const SessionState& s = session();
  if (!s.isKnownWindows) {
    LogWarning("%s:Unsupported Windows system\n", kName);
    return kErrModeUnavailable;
  }
  if (vistaOr7() && !platform().setup->isUserAnAdmin()) {
    LogError("%s:Access Denied. Administrator permissions are needed to use the selected options.\n", kName);
    LogError("Use an administrator command prompt to complete these tasks.\n");
    return kErrImageMissing;
  }
  DeviceInfoData device;
  bool registered = false;
  // registered marks a device that exists but does not work, which chooses an update over a fresh
  // install.
  if (ScopedDeviceInfoSet present(GetDevInfoFromDeviceId(device)); present.get() != 0) {
    if (deviceWorks(present.get(), device)) {
      LogWarning("%s:Driver already installed\n", kName);
      return kOk;
    }
    LogWarning("%s:Driver present but not working, updating it\n", kName);
    registered = true;
  }

  installVirtualDisplay(registered);

  // The device is looked up again after installing; a failed lookup is only logged, and
  // devNodeStatus then reports zeros.
  ScopedDeviceInfoSet installed(GetDevInfoFromDeviceId(device));
  if (installed.get() == 0) LogError("GetDevInfo Failed After Driver Installed\n");
  std::uint32_t status = 0;
  std::uint32_t problem = 0;
  devNodeStatus(installed.get(), device, status, problem);
  // The verdict rests on this check alone: an adapter with the virtual display's hardware id must
  // be among the display devices.
  const bool found = DetectVirtualMonitor() == 1;
  LogInfo("%s:Driver Status: %x, problem: %x\n", kName, status, problem);
  if (!found) {
    LogWarning("%s:Driver installed Status: %x, problem: %x\n", kName, status, problem);
    return kErrNoVirtualAdapter;
  }
  LogInfo("%s:Driver installed successful\n", kName);
  // Still returns kOk here; the restart that Vista and 7 need is only logged.
  if (vistaOr7()) LogInfo("%s:Please reboot your system\n", kName);
  return kOk;
}
