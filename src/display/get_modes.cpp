/*
 * Answers the engine's mode query. It takes the miniport's usable modes and turns each one into a
 * DEVMODEW. Only width, height, depth and frequency are filled in; every other field is zeroed.
 */
#include "entry_points.h"
#include "mode_list.h"
#include "pool.h"
#include "trace.h"

namespace {

constexpr WORD kDevModeVersion = 0x0401;
constexpr WCHAR kDeviceName[] = u"VDisp";

void fillDevMode(DEVMODEW& dm, const VIDEO_MODE_INFORMATION& mode) {
  // Zeroing first leaves every field the code does not set, and the tail of the name, at 0.
  zeroBytes(&dm, sizeof(dm));
  // The copy includes the terminating null of kDeviceName.
  copyBytes(dm.dmDeviceName, kDeviceName, sizeof(kDeviceName));
  dm.dmSpecVersion = kDevModeVersion;
  dm.dmDriverVersion = kDevModeVersion;
  dm.dmSize = sizeof(DEVMODEW);
  dm.dmDriverExtra = 0;
  dm.dmBitsPerPel = VDispModeBitsPerPixel(mode);
  dm.dmPelsWidth = mode.VisScreenWidth;
  dm.dmPelsHeight = mode.VisScreenHeight;
  dm.dmDisplayFrequency = mode.Frequency;
  dm.dmDisplayFlags = 0;
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS |
                DM_DISPLAYFREQUENCY;
}

}  // namespace

ULONG DrvGetModes(HANDLE hDriver, ULONG cjSize, DEVMODEW* pdm) {
  // Any bytes past the last whole DEVMODEW are ignored.
  const ULONG cFit = cjSize / sizeof(DEVMODEW);
  VDispTraceCalled("VDispDrvGetModes");
  VIDEO_MODE_INFORMATION* pModes = nullptr;
  ULONG cModes = 0;
  LONG status = VDispMPGetVideoModes(hDriver, &pModes, &cModes);
  if (status != 0) {
    VDispTraceFailure(status);
    return 0;
  }
  VDispTrace("Function %s , cmodes(%d)", "VDispDrvGetModes", cModes);
  // A null buffer is the size query. The mode list is still fetched so the count is real.
  if (!pdm) {
    EngFreeMem(pModes);
    return cModes * sizeof(DEVMODEW);
  }
  // Output is truncated to what fits. For example, 10 modes with room for 4 writes 4 and returns 4
  // * sizeof(DEVMODEW).
  const ULONG cWritten = cModes < cFit ? cModes : cFit;
  for (ULONG i = 0; i < cWritten; ++i) fillDevMode(pdm[i], pModes[i]);
  EngFreeMem(pModes);
  return cWritten * sizeof(DEVMODEW);
}
