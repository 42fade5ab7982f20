/*
 * Keeps the simulated engine's state in one Engine reached through engine(), which the Eng*
 * services below read and change while logging trace lines, allocations and misuse for the tests.
 * Surfaces, palettes and devices are kept by handle in maps, and the SURFOBJ, PALOBJ and XLATEOBJ
 * given to the driver live inside those records, so a pointer the driver passes back is matched by
 * searching for that address. Services named in failing return null or FALSE, and colour
 * translation converts each channel through an 8-bit value from one bit-field layout to another.
 * reset frees whatever is still allocated and starts the engine again with no objects.
 */
#include "sim_engine.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

namespace {

constexpr BYTE kUninitialisedPool = 0xCD;

// Rows are padded to whole 32-bit words: 3 pixels at 24bpp is 72 bits, rounded up to 12 bytes; 5
// pixels at 1bpp takes 4 bytes.
ULONG alignedStride(LONG cx, ULONG bits) { return ((static_cast<ULONG>(cx) * bits + 31) / 32) * 4; }

// The 8-bit channel a bit field holds, and the field an 8-bit channel fills.
BYTE channelOf(ULONG value, FLONG mask) {
  // A channel with no mask reads as 0.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const ULONG field = (value & mask) >> shift;
  // A field of 8 or more bits keeps its top 8 bits; a narrower one is shifted up, so 0x8000 under
  // 0xF800 is field 16, read as 128.
  return static_cast<BYTE>(bits >= 8 ? field >> (bits - 8) : field << (8 - bits));
}

ULONG fieldOf(BYTE channel, FLONG mask) {
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  // Narrowing keeps the channel's top bits: 255 into the 6-bit 0x07E0 field is 63 shifted left by
  // 5.
  const ULONG field = bits >= 8 ? ULONG{channel} << (bits - 8) : ULONG{channel} >> (8 - bits);
  return (field << shift) & mask;
}

// Bit fields that read an indexed palette's entries (red, green, blue, flags in memory).
constexpr FLONG kPaletteEntryMasks[3] = {0x0000FF, 0x00FF00, 0xFF0000};

}  // namespace

Engine& engine() {
  // Built on first use and shared across all tests; tests use reset to clear it between them.
  static Engine instance;
  return instance;
}

ULONG convertColor(ULONG value, const FLONG srcMasks[3], const FLONG dstMasks[3]) {
  ULONG result = 0;
  // Each channel is converted on its own, and a zero mask on either side gives 0 for that channel.
  for (int i = 0; i < 3; ++i) result |= fieldOf(channelOf(value, srcMasks[i]), dstMasks[i]);
  return result;
}

ULONG formatBits(ULONG format) {
  switch (format) {
    case kBmf1bpp:
      return 1;
    case BMF_8BPP:
      return 8;
    case BMF_16BPP:
      return 16;
    case BMF_24BPP:
      return 24;
    case BMF_32BPP:
      return 32;
    default:
      return 0;
  }
}

void Engine::reset() {
  // Frees every allocation still outstanding straight away, without EngFreeMem and so without
  // misuse entries, then replaces the whole Engine, which also drops surfaces, palettes and
  // translations and restarts the handle counter.
  for (auto& [p, a] : allocations) std::free(p);
  *this = Engine();
}

HDEV Engine::addDevice(DHPDEV dhpdev) {
  HDEV hdev = newHandle<HDEV>();
  devices[hdev] = dhpdev;
  return hdev;
}

Surface* Engine::surface(HSURF hsurf) {
  auto it = surfaces.find(hsurf);
  return it == surfaces.end() ? nullptr : it->second.get();
}

Surface* Engine::surfaceOf(const SURFOBJ* pso) {
  // Linear search by the embedded SURFOBJ's address; a SURFOBJ the engine did not create, such as
  // a copy, gives nullptr.
  for (auto& [h, s] : surfaces) {
    if (&s->so == pso) return s.get();
  }
  return nullptr;
}

Palette* Engine::palette(HPALETTE hpal) {
  auto it = palettes.find(hpal);
  return it == palettes.end() ? nullptr : it->second.get();
}

SURFOBJ* Engine::createBitmap(LONG cx, LONG cy, ULONG format, bool topDown) {
  // lWidth 0 lets EngCreateBitmap work out the stride, and null bits make the surface own zeroed
  // pixels.
  HSURF hsurf = EngCreateBitmap({cx, cy}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
  return hsurf ? &surface(hsurf)->so : nullptr;
}

PALOBJ* Engine::createIndexedPalette(const std::vector<ULONG>& colors) {
  HPALETTE hpal = EngCreatePalette(PAL_INDEXED, static_cast<ULONG>(colors.size()),
                                   const_cast<ULONG*>(colors.data()), 0, 0, 0);
  return &palette(hpal)->obj;
}

XLATEOBJ* Engine::createXlate(HPALETTE hpalSrc, HPALETTE hpalDst) {
  const Palette* src = palette(hpalSrc);
  const Palette* dst = palette(hpalDst);
  // Only translations into a bit-field palette can be made.
  if (!src || !dst || dst->mode != PAL_BITFIELDS) {
    misuse.push_back("a translation the simulated engine cannot make");
    return nullptr;
  }
  auto x = std::make_unique<Xlate>();
  std::copy_n(dst->masks, 3, x->dstMasks);
  x->obj.iSrcType = static_cast<USHORT>(src->mode);
  x->obj.iDstType = static_cast<USHORT>(dst->mode);
  if (src->mode == PAL_INDEXED) {
    // Each indexed entry is read with red in the low byte and put into the target layout, so
    // 0x0000FF becomes 0xF800 in a 5-6-5 target.
    for (ULONG color : src->colors) x->table.push_back(convertColor(color, kPaletteEntryMasks, dst->masks));
    x->obj.flXlate = XO_TABLE;
    x->obj.cEntries = static_cast<ULONG>(x->table.size());
    x->obj.pulXlate = x->table.data();
  } else {
    std::copy_n(src->masks, 3, x->srcMasks);
    // Equal bit fields mark the translation trivial so translate passes values through; otherwise
    // translate converts using srcMasks and dstMasks.
    x->obj.flXlate = std::equal(src->masks, src->masks + 3, dst->masks) ? XO_TRIVIAL : 0;
  }
  xlates.push_back(std::move(x));
  // Each Xlate is held by unique_ptr, so the XLATEOBJ address given out stays valid as the vector
  // grows.
  return &xlates.back()->obj;
}

const Xlate* Engine::xlateOf(const XLATEOBJ* pxlo) const {
  for (const auto& x : xlates) {
    if (&x->obj == pxlo) return x.get();
  }
  return nullptr;
}

Palette* Engine::paletteOf(const PALOBJ* ppalo) {
  for (auto& [h, p] : palettes) {
    if (&p->obj == ppalo) return p.get();
  }
  return nullptr;
}

bool Engine::traced(const std::string& line) const {
  // A whole trace line must match once "Video : " is put in front, so a test gives only the
  // message and a part of a line does not match.
  return std::find(trace.begin(), trace.end(), "Video : " + line) != trace.end();
}

size_t Engine::allocationsWithTag(ULONG tag) const {
  // Counts only allocations not yet freed.
  return std::count_if(allocations.begin(), allocations.end(),
                       [tag](const auto& entry) { return entry.second.tag == tag; });
}

}  // namespace sim

using sim::engine;

extern "C" {

PVOID EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
  sim::Engine& e = engine();
  // What the pool makes of a request for nothing is not the driver's to rely on.
  if (MemSize == 0) {
    e.misuse.push_back("EngAllocMem of 0 bytes");
    return nullptr;
  }
  // Zero fails this one request and resets the counter to -1, so only one allocation fails; a
  // positive count is decremented on each allocation that goes through.
  if (e.allocationsBeforeFailure == 0) {
    e.allocationsBeforeFailure = -1;
    return nullptr;
  }
  if (e.allocationsBeforeFailure > 0) --e.allocationsBeforeFailure;
  void* p = std::malloc(MemSize);
  // Without FL_ZERO_MEMORY the memory is filled with kUninitialisedPool, so a driver that reads it
  // before writing it sees non-zero bytes.
  std::memset(p, (Flags & FL_ZERO_MEMORY) ? 0 : sim::kUninitialisedPool, MemSize);
  // lastAllocation keeps the latest request even after that memory is freed.
  e.allocations[p] = e.lastAllocation = {Flags, MemSize, Tag};
  return p;
}

void EngFreeMem(PVOID Mem) {
  sim::Engine& e = engine();
  // A pointer not in allocations, including one freed already, is logged and not passed to free.
  if (e.allocations.erase(Mem) == 0) {
    e.misuse.push_back("EngFreeMem of unknown memory");
    return;
  }
  std::free(Mem);
}

void EngDebugPrint(PCHAR StandardPrefix, PCHAR DebugMessage, va_list ap) {
  char line[1024];
  // Longer messages are cut to fit 1023 characters.
  std::vsnprintf(line, sizeof(line), DebugMessage, ap);
  engine().trace.push_back(std::string(StandardPrefix) + line);
}

HBITMAP EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits) {
  sim::Engine& e = engine();
  const ULONG bits = sim::formatBits(iFormat);
  if (e.fails("EngCreateBitmap") || bits == 0 || sizl.cx <= 0 || sizl.cy <= 0) return nullptr;
  auto s = std::make_unique<sim::Surface>();
  // A negative lWidth is used by its magnitude; orientation comes only from BMF_TOPDOWN.
  const ULONG stride = lWidth != 0 ? static_cast<ULONG>(std::abs(lWidth)) : sim::alignedStride(sizl.cx, bits);
  const ULONG cjBits = stride * static_cast<ULONG>(sizl.cy);
  if (!pvBits) {
    // Only bits the engine allocated itself are owned; bits the caller supplies stay the caller's.
    s->ownBits.assign(cjBits, 0);
    pvBits = s->ownBits.data();
  }
  const bool topDown = fl & BMF_TOPDOWN;
  HSURF hsurf = e.newHandle<HSURF>();
  SURFOBJ& so = s->so;
  so.hsurf = hsurf;
  so.sizlBitmap = sizl;
  so.cjBits = cjBits;
  so.pvBits = pvBits;
  // Bottom-up, row 0 is the last row in memory: with cy 4 and stride 12, pvScan0 is at byte 36 and
  // row 1 at byte 24.
  so.pvScan0 = topDown ? pvBits : static_cast<BYTE*>(pvBits) + (sizl.cy - 1) * stride;
  so.lDelta = topDown ? static_cast<LONG>(stride) : -static_cast<LONG>(stride);
  so.iBitmapFormat = iFormat;
  so.iType = STYPE_BITMAP;
  so.fjBitmap = topDown ? BMF_TOPDOWN : 0;
  e.surfaces[hsurf] = std::move(s);
  return hsurf;
}

HSURF EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat) {
  sim::Engine& e = engine();
  if (e.fails("EngCreateDeviceSurface")) return nullptr;
  auto s = std::make_unique<sim::Surface>();
  HSURF hsurf = e.newHandle<HSURF>();
  // A device surface gets no pvBits or pvScan0, so the drawing functions refuse to draw on it.
  s->isDevice = true;
  s->so.dhsurf = dhsurf;
  s->so.hsurf = hsurf;
  s->so.sizlBitmap = sizl;
  s->so.iBitmapFormat = iFormatCompat;
  s->so.iType = STYPE_DEVICE;
  e.surfaces[hsurf] = std::move(s);
  return hsurf;
}

SURFOBJ* EngLockSurface(HSURF hsurf) {
  sim::Engine& e = engine();
  sim::Surface* s = e.surface(hsurf);
  // An unknown handle gives null before failing is consulted.
  if (!s || e.fails("EngLockSurface")) return nullptr;
  ++s->locks;
  return &s->so;
}

void EngUnlockSurface(SURFOBJ* pso) {
  sim::Engine& e = engine();
  sim::Surface* s = e.surfaceOf(pso);
  // An unlock without a matching lock is logged and changes nothing.
  if (!s || s->locks == 0) {
    e.misuse.push_back("EngUnlockSurface of a surface not locked");
    return;
  }
  --s->locks;
}

BOOL EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks) {
  sim::Engine& e = engine();
  sim::Surface* s = e.surface(hsurf);
  auto device = e.devices.find(hdev);
  if (!s || device == e.devices.end() || e.fails("EngAssociateSurface")) return FALSE;
  s->so.hdev = hdev;
  // The device's DHPDEV is copied into the SURFOBJ, where the driver's entry points read it.
  s->so.dhpdev = device->second;
  s->hooks = flHooks;
  return TRUE;
}

BOOL EngDeleteSurface(HSURF hsurf) {
  sim::Engine& e = engine();
  sim::Surface* s = e.surface(hsurf);
  if (!s) {
    e.misuse.push_back("EngDeleteSurface of an unknown surface");
    return FALSE;
  }
  // A locked surface is still deleted, only logged; SURFOBJ pointers into it are no longer valid
  // after the erase.
  if (s->locks != 0) e.misuse.push_back("EngDeleteSurface of a locked surface");
  e.surfaces.erase(hsurf);
  return TRUE;
}

HPALETTE EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                          FLONG flGreen, FLONG flBlue) {
  sim::Engine& e = engine();
  if (e.fails("EngCreatePalette")) return nullptr;
  auto p = std::make_unique<sim::Palette>();
  p->mode = iMode;
  // Only an indexed palette keeps colours; the masks are stored whatever the mode.
  if (iMode == PAL_INDEXED) p->colors.assign(pulColors, pulColors + cColors);
  p->masks[0] = flRed;
  p->masks[1] = flGreen;
  p->masks[2] = flBlue;
  HPALETTE hpal = e.newHandle<HPALETTE>();
  e.palettes[hpal] = std::move(p);
  return hpal;
}

BOOL EngDeletePalette(HPALETTE hpal) {
  sim::Engine& e = engine();
  if (e.palettes.erase(hpal) == 0) {
    e.misuse.push_back("EngDeletePalette of an unknown palette");
    return FALSE;
  }
  return TRUE;
}

ULONG PALOBJ_cGetColors(PALOBJ* ppalo, ULONG iStart, ULONG cColors, ULONG* pulColors) {
  sim::Palette* p = engine().paletteOf(ppalo);
  if (!p) return 0;
  const ULONG size = static_cast<ULONG>(p->colors.size());
  // A start past the end gives 0, and the count is cut to what remains: 16 entries, start 10, 10
  // asked gives 6.
  if (iStart >= size) return 0;
  const ULONG count = std::min(cColors, size - iStart);
  std::copy_n(p->colors.begin() + iStart, count, pulColors);
  return count;
}
}
