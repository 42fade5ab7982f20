/*
 * Chooses the pixel kernel table that the imaging code calls through. On first use, the active
 * pointer is set to the first available set in kKernelSetsFastestFirst, with the Portable set as
 * the fallback. useKernelSet can later replace it with any available set. Loads and stores are
 * relaxed, so only the pointer itself is atomic.
 */
#include <cpuid.h>

#include <atomic>

#include "imaging/pixel_kernels.h"

namespace {

const PixelKernels* kernelsOf(KernelSet set) {
  switch (set) {
    case KernelSet::Avx512: return &avx512Kernels();
    case KernelSet::Avx2: return &kAvx2Kernels;
    case KernelSet::Sse41: return &kSse41Kernels;
    case KernelSet::Portable: break;
  }
  return &kPortableKernels;
}

KernelSet fastestAvailable() {
  for (KernelSet set : kKernelSetsFastestFirst)
    if (kernelSetAvailable(set)) return set;
  return KernelSet::Portable;
}

// The system saves the opmask and all of the ZMM registers (XCR0 bits 5-7,
// beside the SSE and AVX state bits 1-2); without that they are not usable.
bool zmmStateKept() {
  constexpr unsigned kZmmState = 0xE6;
  unsigned a = 0, b = 0, c = 0, d = 0;
  // xgetbv is valid only once the system has set OSXSAVE, so a failed cpuid leaf 1 or a clear
  // OSXSAVE bit returns false before xgetbv runs.
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_OSXSAVE) == 0) return false;
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (low & kZmmState) == kZmmState;
}

std::atomic<const PixelKernels*>& active() {
  // A function-local static is initialized once, thread-safely, on the first kernels() or
  // useKernelSet call.
  static std::atomic<const PixelKernels*> set{kernelsOf(fastestAvailable())};
  return set;
}

}  // namespace

const PixelKernels& kernels() { return *active().load(std::memory_order_relaxed); }

bool kernelSetAvailable(KernelSet set) {
  switch (set) {
    case KernelSet::Avx512:
      return __builtin_cpu_init(), __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                       __builtin_cpu_supports("avx512vbmi") && zmmStateKept();
    case KernelSet::Avx2: return __builtin_cpu_init(), __builtin_cpu_supports("avx2");
    case KernelSet::Sse41: return __builtin_cpu_init(), __builtin_cpu_supports("sse4.1");
    case KernelSet::Portable: break;
  }
  return true;
}

bool useKernelSet(KernelSet set) {
  // An unavailable set leaves the active one unchanged.
  if (!kernelSetAvailable(set)) return false;
  active().store(kernelsOf(set), std::memory_order_relaxed);
  return true;
}
