/*
 * Owns a setup handle and, at the end of its scope, releases it through the member function given
 * as a template argument, called on the platform's setup services. A zero handle is never
 * released, and copying is deleted so the handle is released once.
 */
#pragma once

// Setup objects released on every path.

#include "platform/platform.h"

template <typename Handle, void (SetupServices::*Release)(Handle)>
class ScopedSetupObject {
 public:
  explicit ScopedSetupObject(Handle handle) : handle_(handle) {}
  ~ScopedSetupObject() {
    if (handle_ != 0) (platform().setup->*Release)(handle_);
  }
  ScopedSetupObject(const ScopedSetupObject&) = delete;
  ScopedSetupObject& operator=(const ScopedSetupObject&) = delete;
  Handle get() const { return handle_; }

 private:
  Handle handle_;
};

using ScopedDeviceInfoSet = ScopedSetupObject<DeviceInfoSet, &SetupServices::destroyDeviceInfoList>;
using ScopedLibrary = ScopedSetupObject<LibraryHandle, &SetupServices::freeLibrary>;
