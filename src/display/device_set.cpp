// The set of device records the driver created, as a list through the records
// themselves. Records come and go only in DrvEnablePDEV and DrvDisablePDEV, which the
// engine calls for a mode change with drawing held off; like the rest of the driver's
// state, the list has no lock of its own.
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
