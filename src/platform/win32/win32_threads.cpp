/*
 * Runs each body on its own system thread and keeps the thread's handle in running_, under mutex_,
 * until join or joinAll waits for it and closes it.
 */
#include "platform/win32/win32_threads.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

// The thread takes over the function that start allocated and deletes it once the body returns.
DWORD WINAPI runBody(void* parameter) {
  const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(parameter));
  (*body)();
  return 0;
}

}  // namespace

ThreadHandle Win32Threads::start(std::function<void()> body) {
  auto owned = std::make_unique<std::function<void()>>(std::move(body));
  // Holding the lock across CreateThread keeps a concurrent joinAll from swapping running_ away
  // between creation and the push, which would leave the new handle unwaited.
  std::lock_guard lock(mutex_);
  const HANDLE thread = CreateThread(nullptr, 0, runBody, owned.get(), 0, nullptr);
  if (!thread) return 0;
  // Ownership passes to the thread only after creation succeeded; on failure `owned` still deletes
  // the function and 0 is returned.
  owned.release();
  running_.push_back(thread);
  return reinterpret_cast<ThreadHandle>(thread);
}

void Win32Threads::join(ThreadHandle thread) {
  const HANDLE handle = reinterpret_cast<HANDLE>(thread);
  {
    std::lock_guard lock(mutex_);
    const auto found = std::find(running_.begin(), running_.end(), handle);
    // An unknown or already joined handle is ignored, so no handle is waited on or closed twice.
    if (found == running_.end()) return;
    running_.erase(found);
  }
  WaitForSingleObject(handle, INFINITE);
  CloseHandle(handle);
}

void Win32Threads::joinAll() {
  std::vector<void*> all;
  {
    std::lock_guard lock(mutex_);
    // Taking the whole list lets the waits run without the lock.
    all.swap(running_);
  }
  for (void* handle : all) {
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
  }
}
