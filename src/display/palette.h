#pragma once

// The device's default palette and the colour registers of 8-bit modes.
#include "device.h"

// Creates the default palette and sets pDevInfo->hpalDefault.
LONG VDispInitPalette(VDispDevice* pDev, DEVINFO* pDevInfo);
void VDispDestroyPalette(VDispDevice* pDev);

// Loads the default palette into the colour registers; kStatusNoUsableMode outside
// 8-bit modes.
LONG VDispLoadDefaultColorRegisters(VDispDevice* pDev);
