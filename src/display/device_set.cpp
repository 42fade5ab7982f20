// The set of device records the driver created, as a list through the records
// themselves. The engine changes modes, and so creates and frees records, with drawing
// on every device held off, so no lock guards it.
#include "device.h"

namespace {

VDispDevice* g_pDevices = nullptr;

}  // namespace

void VDispAddDevice(VDispDevice* pDev) {
  pDev->pNextDevice = g_pDevices;
  g_pDevices = pDev;
}

void VDispRemoveDevice(VDispDevice* pDev) {
  for (VDispDevice** ppLink = &g_pDevices; *ppLink; ppLink = &(*ppLink)->pNextDevice) {
    if (*ppLink == pDev) {
      *ppLink = pDev->pNextDevice;
      pDev->pNextDevice = nullptr;
      return;
    }
  }
}

VDispDevice* VDispOwnDeviceOf(const SURFOBJ* pso) {
  if (!pso || !pso->dhpdev) return nullptr;
  for (VDispDevice* pDev = g_pDevices; pDev; pDev = pDev->pNextDevice) {
    if (reinterpret_cast<DHPDEV>(pDev) == pso->dhpdev) return pDev;
  }
  return nullptr;
}
