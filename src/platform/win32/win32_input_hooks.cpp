// Low-level mouse and keyboard hooks. The platform calls a hook procedure
// without telling it which hook it belongs to, so each installed hook gets its
// own slot and the slot's own procedure.

#include <algorithm>
#include <array>
#include <utility>

#include "platform/win32/win32_window_system.h"

namespace {

constexpr std::size_t kSlots = 4;

template <typename Proc>
struct Slot {
  HHOOK hook = nullptr;
  Proc procedure = nullptr;
};

std::array<Slot<MouseHookProc>, kSlots> mouseSlots;
std::array<Slot<KeyboardHookProc>, kSlots> keyboardSlots;

// The event a procedure is looking at, so that handing it on passes the
// platform's own record.
struct Current {
  const void* record = nullptr;
  LPARAM original = 0;
};
thread_local Current current;

template <std::size_t N>
LRESULT CALLBACK mouseSlot(int code, WPARAM message, LPARAM lParam) {
  const auto& raw = *reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
  const MouseHookRecord record{raw.pt.x, raw.pt.y, static_cast<std::uint32_t>(raw.mouseData)};
  const Current outer = std::exchange(current, Current{&record, lParam});
  const LRESULT result = mouseSlots[N].procedure(code, message, &record);
  current = outer;
  return result;
}

template <std::size_t N>
LRESULT CALLBACK keyboardSlot(int code, WPARAM message, LPARAM lParam) {
  const auto& raw = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
  const KeyboardHookRecord record{static_cast<std::uint32_t>(raw.vkCode), static_cast<std::uint32_t>(raw.scanCode)};
  const Current outer = std::exchange(current, Current{&record, lParam});
  const LRESULT result = keyboardSlots[N].procedure(code, message, &record);
  current = outer;
  return result;
}

template <std::size_t... N>
constexpr std::array<HOOKPROC, kSlots> mouseProcs(std::index_sequence<N...>) {
  return {mouseSlot<N>...};
}
template <std::size_t... N>
constexpr std::array<HOOKPROC, kSlots> keyboardProcs(std::index_sequence<N...>) {
  return {keyboardSlot<N>...};
}

template <typename Proc>
HookHandle install(std::array<Slot<Proc>, kSlots>& slots, const std::array<HOOKPROC, kSlots>& procs,
                   int kind, Proc procedure) {
  if (!procedure) return 0;
  auto free = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return s.hook == nullptr; });
  if (free == slots.end()) return 0;
  const std::size_t n = static_cast<std::size_t>(free - slots.begin());
  // Set before the hook exists: it may be called as soon as it does.
  free->procedure = procedure;
  free->hook = SetWindowsHookExW(kind, procs[n], GetModuleHandleW(nullptr), 0);
  if (!free->hook) free->procedure = nullptr;
  return reinterpret_cast<HookHandle>(free->hook);
}

template <typename Proc>
bool release(std::array<Slot<Proc>, kSlots>& slots, HHOOK hook) {
  auto it = std::find_if(slots.begin(), slots.end(), [hook](const auto& s) { return s.hook == hook; });
  if (it == slots.end()) return false;
  *it = {};
  return true;
}

// The platform's record of the event: the one being looked at, or one made
// from a record the caller made up.
template <typename Raw, typename Make>
LPARAM originalOr(const void* record, Raw& made, Make make) {
  if (record == current.record && current.original) return current.original;
  made = make();
  return reinterpret_cast<LPARAM>(&made);
}

}  // namespace

HookHandle Win32WindowSystem::installMouseHook(MouseHookProc procedure) {
  return install(mouseSlots, mouseProcs(std::make_index_sequence<kSlots>()), WH_MOUSE_LL, procedure);
}

HookHandle Win32WindowSystem::installKeyboardHook(KeyboardHookProc procedure) {
  return install(keyboardSlots, keyboardProcs(std::make_index_sequence<kSlots>()), WH_KEYBOARD_LL, procedure);
}

bool Win32WindowSystem::removeHook(HookHandle hook) {
  HHOOK h = reinterpret_cast<HHOOK>(hook);
  if (!UnhookWindowsHookEx(h)) return false;
  return release(mouseSlots, h) || release(keyboardSlots, h);
}

HookResult Win32WindowSystem::callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                                                const MouseHookRecord* event) {
  MSLLHOOKSTRUCT made{};
  const LPARAM lParam = event ? originalOr(event, made, [event] {
    MSLLHOOKSTRUCT m{};
    m.pt = {event->x, event->y};
    m.mouseData = event->mouseData;
    return m;
  }) : 0;
  return CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, message, lParam);
}

HookResult Win32WindowSystem::callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                                   const KeyboardHookRecord* event) {
  KBDLLHOOKSTRUCT made{};
  const LPARAM lParam = event ? originalOr(event, made, [event] {
    KBDLLHOOKSTRUCT k{};
    k.vkCode = event->virtualKey;
    k.scanCode = event->scanCode;
    return k;
  }) : 0;
  return CallNextHookEx(reinterpret_cast<HHOOK>(hook), code, message, lParam);
}
