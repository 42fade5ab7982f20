/*
 * Checks the thread wrapper. start runs a body on a new thread and join waits for it. Destroying
 * the wrapper waits for every thread it started that was never joined.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "platform/win32/win32_threads.h"

namespace {

TEST(Win32Threads, RunsTheBodyOnItsOwnThreadAndJoinWaitsForIt) {
  Win32Threads threads;
  // A manual-reset event that starts unset, so the body blocks until the test thread sets it.
  const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<DWORD> bodyThread{0};
  std::atomic<bool> done{false};
  const ThreadHandle t = threads.start([&] {
    bodyThread = GetCurrentThreadId();
    WaitForSingleObject(release, INFINITE);
    done = true;
  });
  ASSERT_NE(t, 0u);
  SetEvent(release);
  threads.join(t);
  EXPECT_TRUE(done);
  EXPECT_NE(bodyThread.load(), GetCurrentThreadId());
  CloseHandle(release);
}

TEST(Win32Threads, WaitsForThreadsNeverJoinedWhenItGoes) {
  std::atomic<int> finished{0};
  {
    Win32Threads threads;
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(threads.start([&] {
        Sleep(10);
        ++finished;
      }),
                0u);
    }
  }
  EXPECT_EQ(finished, 3);
}

}  // namespace
