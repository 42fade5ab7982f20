#include <atomic>

#include "imaging/pixel_kernels.h"

namespace {

const PixelKernels* kernelsOf(KernelSet set) {
  switch (set) {
    case KernelSet::Avx2: return &kAvx2Kernels;
    case KernelSet::Sse41: return &kSse41Kernels;
    case KernelSet::Portable: break;
  }
  return &kPortableKernels;
}

KernelSet fastestAvailable() {
  if (kernelSetAvailable(KernelSet::Avx2)) return KernelSet::Avx2;
  if (kernelSetAvailable(KernelSet::Sse41)) return KernelSet::Sse41;
  return KernelSet::Portable;
}

std::atomic<const PixelKernels*>& active() {
  static std::atomic<const PixelKernels*> set{kernelsOf(fastestAvailable())};
  return set;
}

}  // namespace

const PixelKernels& kernels() { return *active().load(std::memory_order_relaxed); }

bool kernelSetAvailable(KernelSet set) {
  switch (set) {
    case KernelSet::Avx2: return __builtin_cpu_init(), __builtin_cpu_supports("avx2");
    case KernelSet::Sse41: return __builtin_cpu_init(), __builtin_cpu_supports("sse4.1");
    case KernelSet::Portable: break;
  }
  return true;
}

bool useKernelSet(KernelSet set) {
  if (!kernelSetAvailable(set)) return false;
  active().store(kernelsOf(set), std::memory_order_relaxed);
  return true;
}
