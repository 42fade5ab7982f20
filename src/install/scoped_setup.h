#pragma once

// Setup objects released on every path.

#include "platform/platform.h"

class ScopedDeviceInfoSet {
 public:
  explicit ScopedDeviceInfoSet(DeviceInfoSet set) : set_(set) {}
  ~ScopedDeviceInfoSet() {
    if (set_ != 0) platform().setup->destroyDeviceInfoList(set_);
  }
  ScopedDeviceInfoSet(const ScopedDeviceInfoSet&) = delete;
  ScopedDeviceInfoSet& operator=(const ScopedDeviceInfoSet&) = delete;
  DeviceInfoSet get() const { return set_; }

 private:
  DeviceInfoSet set_;
};

class ScopedLibrary {
 public:
  explicit ScopedLibrary(LibraryHandle library) : library_(library) {}
  ~ScopedLibrary() {
    if (library_ != 0) platform().setup->freeLibrary(library_);
  }
  ScopedLibrary(const ScopedLibrary&) = delete;
  ScopedLibrary& operator=(const ScopedLibrary&) = delete;
  LibraryHandle get() const { return library_; }

 private:
  LibraryHandle library_;
};
