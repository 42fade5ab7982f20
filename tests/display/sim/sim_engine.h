#pragma once

// A simulated graphics engine: the Eng* services the driver imports, over engine
// bitmaps in real memory, so that what the driver asks for can be observed.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/ddi/engine_services.h"

namespace sim {

inline constexpr ULONG kBmf1bpp = 1;  // monochrome pointer masks

struct Allocation {
  ULONG flags;
  ULONG size;
  ULONG tag;
};

struct Surface {
  SURFOBJ so{};
  std::vector<BYTE> ownBits;  // when the engine allocated the pixels
  bool isDevice = false;
  FLONG hooks = 0;
  int locks = 0;
};

struct Palette {
  PALOBJ obj{};
  ULONG mode = 0;
  std::vector<ULONG> colors;
  FLONG masks[3] = {};
};

// A translation between two palettes as the engine makes it for a drawing call: the
// XLATEOBJ the driver sees, and the palettes' bit fields the engine keeps behind it.
struct Xlate {
  XLATEOBJ obj{};
  std::vector<ULONG> table;  // from an indexed palette
  FLONG srcMasks[3] = {};    // red, green, blue of a bit-field source
  FLONG dstMasks[3] = {};
};

// One call of an engine drawing function, with the surfaces it received.
struct DrawCall {
  std::string function;
  SURFOBJ* target;
  SURFOBJ* source;
};

class Engine {
 public:
  void reset();

  // Memory. allocationsBeforeFailure >= 0 makes the allocation after that many fail.
  std::map<void*, Allocation> allocations;
  Allocation lastAllocation{};
  int allocationsBeforeFailure = -1;

  // Surfaces, devices (HDEV to the driver's DHPDEV) and palettes, by handle.
  std::map<HSURF, std::unique_ptr<Surface>> surfaces;
  std::map<HDEV, DHPDEV> devices;
  std::map<HPALETTE, std::unique_ptr<Palette>> palettes;
  std::vector<std::unique_ptr<Xlate>> xlates;

  // Engine services named here fail (return null or FALSE).
  std::set<std::string> failing;

  std::vector<std::string> trace;      // every debug print, formatted
  std::vector<DrawCall> drawCalls;     // every drawing function called
  std::vector<std::string> misuse;     // calls the real engine would not survive

  HDEV addDevice(DHPDEV dhpdev);
  Surface* surface(HSURF hsurf);
  Surface* surfaceOf(const SURFOBJ* pso);
  Palette* palette(HPALETTE hpal);
  Palette* paletteOf(const PALOBJ* ppalo);
  // An engine bitmap the test owns, as the engine would hand it to the driver.
  SURFOBJ* createBitmap(LONG cx, LONG cy, ULONG format, bool topDown = true);
  PALOBJ* createIndexedPalette(const std::vector<ULONG>& colors);
  // The translation from one palette to a bit-field palette; trivial between equal
  // bit fields. Null, recorded as misuse, for a translation into an indexed palette.
  XLATEOBJ* createXlate(HPALETTE hpalSrc, HPALETTE hpalDst);
  const Xlate* xlateOf(const XLATEOBJ* pxlo) const;

  bool fails(const std::string& service) const { return failing.count(service) != 0; }
  bool traced(const std::string& line) const;
  size_t allocationsWithTag(ULONG tag) const;

  // Handles are opaque numbers, never addresses the driver could read through.
  template <typename H>
  H newHandle() {
    nextHandle_ += 0x10;
    return reinterpret_cast<H>(nextHandle_);
  }

 private:
  uintptr_t nextHandle_ = 0x1000;
};

Engine& engine();

// Bits per pixel of a bitmap format, 0 when unknown.
ULONG formatBits(ULONG format);

// A colour between bit-field layouts. A field is widened by shifting it up and
// narrowed by dropping its low bits, so 5-6-5 white reads back as 248, 252, 248.
ULONG convertColor(ULONG value, const FLONG srcMasks[3], const FLONG dstMasks[3]);

}  // namespace sim
