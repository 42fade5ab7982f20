/*
 * Enters the multithreaded COM apartment for one scope, undoing each successful entry once.
 */
#include <objbase.h>

#include "platform/win32/com_ref.h"

ComScope::ComScope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}

ComScope::~ComScope() {
  if (initialised_) CoUninitialize();
}
