#pragma once

// The libusb 0.1 programming interface as libusb-win32 (libusb0.dll) defines it
// for 64-bit Windows. Its records differ from the Linux library's: the path
// buffers hold 512 bytes and the descriptors are byte-packed, so a descriptor's
// pointers sit unaligned. Declared here without any system header.

#include <stddef.h>

// The system's headers define `interface` as a keyword of their own; the
// library's records use it as a field name.
#ifdef interface
#undef interface
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define LIBUSB_PATH_MAX 512

#define USB_DT_DEVICE 0x01
#define USB_DT_CONFIG 0x02
#define USB_DT_STRING 0x03
#define USB_DT_INTERFACE 0x04
#define USB_DT_ENDPOINT 0x05

#define USB_DT_DEVICE_SIZE 18
#define USB_DT_CONFIG_SIZE 9
#define USB_DT_INTERFACE_SIZE 9
#define USB_DT_ENDPOINT_SIZE 7
#define USB_DT_ENDPOINT_AUDIO_SIZE 9

#define USB_ENDPOINT_IN 0x80
#define USB_ENDPOINT_OUT 0x00

#pragma pack(push, 1)

struct usb_endpoint_descriptor {
  unsigned char bLength;
  unsigned char bDescriptorType;
  unsigned char bEndpointAddress;
  unsigned char bmAttributes;
  unsigned short wMaxPacketSize;
  unsigned char bInterval;
  unsigned char bRefresh;
  unsigned char bSynchAddress;
  unsigned char* extra;
  int extralen;
};

struct usb_interface_descriptor {
  unsigned char bLength;
  unsigned char bDescriptorType;
  unsigned char bInterfaceNumber;
  unsigned char bAlternateSetting;
  unsigned char bNumEndpoints;
  unsigned char bInterfaceClass;
  unsigned char bInterfaceSubClass;
  unsigned char bInterfaceProtocol;
  unsigned char iInterface;
  struct usb_endpoint_descriptor* endpoint;
  unsigned char* extra;
  int extralen;
};

struct usb_interface {
  struct usb_interface_descriptor* altsetting;
  int num_altsetting;
};

struct usb_config_descriptor {
  unsigned char bLength;
  unsigned char bDescriptorType;
  unsigned short wTotalLength;
  unsigned char bNumInterfaces;
  unsigned char bConfigurationValue;
  unsigned char iConfiguration;
  unsigned char bmAttributes;
  unsigned char MaxPower;
  struct usb_interface* interface;
  unsigned char* extra;
  int extralen;
};

struct usb_device_descriptor {
  unsigned char bLength;
  unsigned char bDescriptorType;
  unsigned short bcdUSB;
  unsigned char bDeviceClass;
  unsigned char bDeviceSubClass;
  unsigned char bDeviceProtocol;
  unsigned char bMaxPacketSize0;
  unsigned short idVendor;
  unsigned short idProduct;
  unsigned short bcdDevice;
  unsigned char iManufacturer;
  unsigned char iProduct;
  unsigned char iSerialNumber;
  unsigned char bNumConfigurations;
};

#pragma pack(pop)

struct usb_bus;

struct usb_device {
  struct usb_device *next, *prev;
  char filename[LIBUSB_PATH_MAX];
  struct usb_bus* bus;
  struct usb_device_descriptor descriptor;
  struct usb_config_descriptor* config;
  void* dev;
  unsigned char devnum;
  unsigned char num_children;
  struct usb_device** children;
};

struct usb_bus {
  struct usb_bus *next, *prev;
  char dirname[LIBUSB_PATH_MAX];
  struct usb_device* devices;
  unsigned long location;  // 32 bits on Windows
  struct usb_device* root_dev;
};

typedef struct usb_dev_handle usb_dev_handle;

void usb_init(void);
int usb_find_busses(void);
int usb_find_devices(void);
struct usb_bus* usb_get_busses(void);
usb_dev_handle* usb_open(struct usb_device* dev);
int usb_close(usb_dev_handle* dev);
int usb_set_configuration(usb_dev_handle* dev, int configuration);
int usb_claim_interface(usb_dev_handle* dev, int interface);
int usb_release_interface(usb_dev_handle* dev, int interface);
// The library does not write through `bytes`; declared const so that callers
// need no cast. The calling sequence is the same.
int usb_bulk_write(usb_dev_handle* dev, int ep, const char* bytes, int size, int timeout);
int usb_bulk_read(usb_dev_handle* dev, int ep, char* bytes, int size, int timeout);
char* usb_strerror(void);

// The driver installer's entry for rundll32: installs the drivers of the
// installation file named on `cmd_line` (window, instance, command line, show
// flag as rundll32 passes them).
void usb_install_np_rundll(void* window, void* instance, char* cmd_line, int cmd_show);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(struct usb_device_descriptor) == USB_DT_DEVICE_SIZE);
static_assert(offsetof(struct usb_endpoint_descriptor, extra) == USB_DT_ENDPOINT_AUDIO_SIZE);
static_assert(sizeof(struct usb_endpoint_descriptor) ==
              USB_DT_ENDPOINT_AUDIO_SIZE + sizeof(void*) + sizeof(int));
static_assert(offsetof(struct usb_config_descriptor, interface) == USB_DT_CONFIG_SIZE);
static_assert(offsetof(struct usb_device, bus) == 2 * sizeof(void*) + LIBUSB_PATH_MAX);
static_assert(offsetof(struct usb_bus, devices) == 2 * sizeof(void*) + LIBUSB_PATH_MAX);
#endif
