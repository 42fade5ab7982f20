#include "platform/x11/usb_device_record.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/vid_pid.h"

namespace {

// The USB device interface class, as the core asks for it.
constexpr InterfaceClass kUsbInterface{
    0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

struct ProductCase {
  const char* product;
  bool parsed;
  UsbIds ids;
  const char* why;
};

TEST(UsbDeviceRecordTest, ProductValuesGiveTheirIds) {
  const ProductCase cases[] = {
      {"312/a/100", true, {0x0312, 0x000A}, "the panel: hexadecimal without leading zeros"},
      {"1d6b/2/606", true, {0x1D6B, 0x0002}, "a root hub"},
      {"FFFF/ffff/0", true, {0xFFFF, 0xFFFF}, "either case"},
      {"312/a", false, {}, "no release number"},
      {"312/a/1.0", false, {}, "a release number not hexadecimal"},
      {"10312/a/100", false, {}, "more than sixteen bits"},
      {"312//100", false, {}, "no product id"},
      {"31x/a/100", false, {}, "not hexadecimal"},
  };
  for (const ProductCase& c : cases) {
    UsbIds ids{0x1111, 0x2222};
    EXPECT_EQ(parseUsbProduct(c.product, ids), c.parsed) << c.why;
    const UsbIds expected = c.parsed ? c.ids : UsbIds{0x1111, 0x2222};
    EXPECT_EQ(ids.vendor, expected.vendor) << c.why;
    EXPECT_EQ(ids.product, expected.product) << c.why;
  }
}

TEST(UsbDeviceRecordTest, TheNameIsTheCoresDeviceInterfaceName) {
  const std::string name = usbInterfaceName({0x0312, 0x000A}, "1-1.2", kUsbInterface);
  EXPECT_EQ(name, "\\\\?\\USB#VID_0312&PID_000A#1-1.2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
  VidPid ids;
  ASSERT_TRUE(ParseVidPid(name, ids));
  EXPECT_EQ(ids.vid, 0x0312);
  EXPECT_EQ(ids.pid, 0x000A);
}

struct UdevDeleter {
  void operator()(udev* u) const { udev_unref(u); }
  void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using Owned = std::unique_ptr<T, UdevDeleter>;

// A USB device (not one of its interfaces) of this machine, if it has one.
std::string firstUsbDevice() {
  const std::string bus = "/sys/bus/usb/devices/";
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(bus.c_str()), closedir);
  if (!dir) return {};
  while (dirent* entry = readdir(dir.get())) {
    const std::string path = bus + entry->d_name;
    if (access((path + "/idVendor").c_str(), F_OK) == 0) return path;
  }
  return {};
}

TEST(UsbDeviceRecordTest, APluggedInDeviceIsToldWithItsIds) {
  const std::string path = firstUsbDevice();
  if (path.empty()) GTEST_SKIP() << "this machine has no USB device under /sys/bus/usb/devices";
  Owned<udev> u(udev_new());
  Owned<udev_device> device(udev_device_new_from_syspath(u.get(), path.c_str()));
  ASSERT_TRUE(device);
  DeviceChangeRecord record;
  ASSERT_TRUE(usbDeviceRecord(device.get(), kUsbInterface, record));
  EXPECT_EQ(record.deviceType, DeviceChangeRecord::kTypeDeviceInterface);
  VidPid ids;
  ASSERT_TRUE(ParseVidPid(record.name, ids)) << record.name;
  EXPECT_EQ(ids.vid, std::stoi(udev_device_get_sysattr_value(device.get(), "idVendor"), nullptr, 16));
  EXPECT_EQ(ids.pid, std::stoi(udev_device_get_sysattr_value(device.get(), "idProduct"), nullptr, 16));
}

constexpr int kTold = 0;
constexpr int kNotTold = 1;
constexpr int kNoDevice = 2;

// The device libudev makes from a uevent's properties, as a removal brings it
// (the device is gone from /sys, its attributes with it), and what it is told
// as. libudev reads the properties from the environment and uses the
// environment up, so each device is made in a child process of its own.
int toldFromEvent(const std::vector<std::string>& properties, std::string& name) {
  int ends[2];
  if (pipe(ends) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    for (const std::string& p : properties) putenv(strdup(p.c_str()));
    Owned<udev> u(udev_new());
    Owned<udev_device> device(udev_device_new_from_environment(u.get()));
    if (!device) _exit(kNoDevice);
    DeviceChangeRecord record;
    const bool told = usbDeviceRecord(device.get(), kUsbInterface, record);
    const bool written = write(ends[1], record.name.data(), record.name.size()) ==
                         static_cast<ssize_t>(record.name.size());
    _exit(!written ? -1 : told ? kTold : kNotTold);
  }
  close(ends[1]);
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(ends[0], buffer, sizeof buffer)) > 0) name.append(buffer, static_cast<std::size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct EventCase {
  std::vector<std::string> properties;  // beside the event's own
  int told;
  const char* name;
  const char* why;
};

TEST(UsbDeviceRecordTest, ARemovedDeviceIsToldFromItsEvent) {
  const std::vector<std::string> event{"ACTION=remove", "SEQNUM=4242", "SUBSYSTEM=usb",
                                       "DEVTYPE=usb_device",
                                       "DEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-2"};
  const EventCase cases[] = {
      {{"PRODUCT=312/a/100"}, kTold,
       "\\\\?\\USB#VID_0312&PID_000A#1-2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
       "the kernel's event: ids from PRODUCT, the place on the bus"},
      {{"PRODUCT=312/a/100", "ID_VENDOR_ID=0312", "ID_MODEL_ID=000a", "ID_SERIAL_SHORT=KV0042"},
       kTold, "\\\\?\\USB#VID_0312&PID_000A#KV0042#{a5dcbf10-6530-11d2-901f-00c04fb951ed}",
       "udevd's event: ids and serial from its database"},
      {{"PRODUCT=panel"}, kNotTold, "", "no ids"},
  };
  for (const EventCase& c : cases) {
    std::vector<std::string> properties = event;
    properties.insert(properties.end(), c.properties.begin(), c.properties.end());
    std::string name;
    EXPECT_EQ(toldFromEvent(properties, name), c.told) << c.why;
    EXPECT_EQ(name, c.name) << c.why;
  }
}

}  // namespace
