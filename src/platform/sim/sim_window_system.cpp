/*
 * Simulates dialogs, controls, timers, hotkeys, hooks, tray icons and menus, with a
 * single-threaded event loop on an injected clock. Windows live in a map keyed by handle, and
 * messages reach a window only through its procedure via sendMessage; a handle that is gone drops
 * them. Tests queue events with at() or post(), ordered by time and then by queueing order, and
 * deliver() interleaves these with due timers, calling the injected wait function until each is
 * due. A modal dialog ends when endDialog sets its result; reapEnded then destroys ended windows
 * that no runModal loop is still inside, together with their owned windows and timers. Teardown
 * calls append a line to endings_ so a test can check their order.
 */
#include "platform/sim/sim_window_system.h"

#include <algorithm>
#include <limits>
#include <string>

namespace {
// Serves both as a deadline that never passes and, in deliver, as the mark for nothing left to
// deliver.
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
}  // namespace

SimWindowSystem::SimWindowSystem(Clock& clock, std::function<void(std::uint32_t)> wait)
    : clock_(clock), wait_(std::move(wait)) {}

WindowHandle SimWindowSystem::create(const DialogTemplate& dialog, WindowHandle owner,
                                     WindowProcedure& procedure, bool modal) {
  // Each create takes the next handle and moves the counter on by 0x10.
  const WindowHandle handle = nextWindow_;
  nextWindow_ += 0x10;
  Window& w = windows_[handle];
  w.source = dialog;
  w.procedure = &procedure;
  w.owner = owner;
  w.caption = dialog.caption;
  w.modal = modal;
  for (const ControlTemplate& c : dialog.controls) {
    // The callback looks the window up by handle on every change, so once the window is destroyed
    // it reaches no procedure.
    auto changed = [this, handle, id = c.id] {
      sendMessage(handle, kMsgCommand, makeCommand(id, kEnChange), 0);
    };
    // A later template control with the same id replaces an earlier one in controls.
    w.controls[c.id] = std::make_unique<SimControl>(c, changed);
  }
  return handle;
}

int SimWindowSystem::runModal(const DialogTemplate& dialog, WindowHandle owner,
                               WindowProcedure& procedure) {
  const WindowHandle handle = create(dialog, owner, procedure, true);
  // inLoop_ is a stack of modal dialogs whose loops are running; reapEnded skips these, so
  // runModal can still read the result after its loop ends.
  inLoop_.push_back(handle);

  procedure.windowProc(handle, kMsgInitDialog, 0, 0);
  // A procedure that ends the dialog during init gets no loop, and the dialog is never made
  // visible.
  if (!windows_.at(handle).result) {
    // The platform shows a modal dialog whether or not its template is visible.
    windows_.at(handle).visible = true;
    // The loop also stops as soon as no posted event is pending, even while timers are still
    // running.
    deliver([&] { return windows_.at(handle).result.has_value(); }, kNoLimit, true);
  }
  inLoop_.pop_back();
  const std::optional<int> result = windows_.at(handle).result;
  // On that stop the dialog is left in place with no result, so later events can still reach it.
  if (!result) return kEventsExhausted;
  // Destroying before returning also removes owned windows and this window's timers.
  destroy(handle);
  return *result;
}

WindowHandle SimWindowSystem::createModeless(const DialogTemplate& dialog, WindowHandle owner,
                                             WindowProcedure& procedure) {
  const WindowHandle handle = create(dialog, owner, procedure, false);
  // Init runs before the window becomes visible; a hidden template keeps it hidden until
  // showWindow.
  procedure.windowProc(handle, kMsgInitDialog, 0, 0);
  if (dialog.visible) windows_.at(handle).visible = true;
  return handle;
}

void SimWindowSystem::endDialog(WindowHandle window, int result) {
  endings_.push_back("endDialog " + std::to_string(result));
  // A modeless dialog is only hidden; it stays until its owner goes.
  if (Window* w = find(window)) {
    // A result on a modeless window would let reapEnded destroy it; only hiding keeps it in place.
    if (w->modal) w->result = result;
    w->visible = false;
  }
}

DialogControl* SimWindowSystem::control(WindowHandle window, int id) { return simControl(window, id); }

SimControl* SimWindowSystem::simControl(WindowHandle window, int id) {
  Window* w = find(window);
  if (!w) return nullptr;
  auto it = w->controls.find(id);
  return it == w->controls.end() ? nullptr : it->second.get();
}

void SimWindowSystem::showWindow(WindowHandle window, bool show) {
  if (Window* w = find(window)) w->visible = show;
}

// As the platform does, a hidden window is shown minimised.
void SimWindowSystem::minimiseWindow(WindowHandle window) {
  if (!find(window)) return;
  minimise(window, true);
  // Looked up again because the paint message sent by minimise may have removed the window.
  if (Window* w = find(window)) w->visible = true;
}

void SimWindowSystem::setCaption(WindowHandle window, const std::string& caption) {
  if (Window* w = find(window)) w->caption = caption;
}

std::string SimWindowSystem::caption(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? std::string() : it->second.caption;
}

WindowHandle SimWindowSystem::findWindow(int resourceId) const {
  WindowHandle found = 0;
  for (const auto& [handle, w] : windows_) {
    // Keeps the last match in handle order, so the highest handle with this resource id that has
    // no result wins; 0 when none.
    if (w.source.resourceId == resourceId && !w.result) found = handle;
  }
  return found;
}

void SimWindowSystem::setWindowIcon(WindowHandle window, int iconResource) {
  if (Window* w = find(window)) w->icon = iconResource;
}

void SimWindowSystem::setForegroundWindow(WindowHandle window) { foreground_ = window; }

void SimWindowSystem::redrawWindow(WindowHandle window) {
  Window* w = find(window);
  if (!w) return;
  ++w->redraws;
  paint(window);
}

void SimWindowSystem::paint(WindowHandle window) {
  // The window must exist; the flag set here is what lets paintIconCentred record an icon during
  // the paint message.
  find(window)->painting = true;
  sendMessage(window, kMsgPaint, 0, 0);
  // Found again because the paint handler may have destroyed the window.
  if (Window* still = find(window)) still->painting = false;
}

void SimWindowSystem::bringToTopWithoutActivation(WindowHandle window) {
  if (find(window)) top_ = window;
}

bool SimWindowSystem::isMinimised(WindowHandle window) {
  const Window* w = find(window);
  return w && w->minimised;
}

// The platform paints only inside the paint message.
void SimWindowSystem::paintIconCentred(WindowHandle window, int iconResource) {
  Window* w = find(window);
  if (w && w->painting) w->paintedIcon = iconResource;
}

IconHandle SimWindowSystem::loadIcon(int iconResource) { return iconHandleOf(iconResource); }

void SimWindowSystem::minimise(WindowHandle window, bool minimised) {
  Window* w = find(window);
  if (!w) return;
  w->minimised = minimised;
  // Cleared before painting so paintedIcon shows only what this paint draws.
  w->paintedIcon = 0;
  paint(window);
}

int SimWindowSystem::redraws(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.redraws;
}

int SimWindowSystem::paintedIcon(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.paintedIcon;
}

LParam SimWindowSystem::sendMessage(WindowHandle window, MessageId message, WParam wParam,
                                     LParam lParam) {
  Window* w = find(window);
  // Messages to a handle that no longer exists return 0 without reaching any procedure.
  return w ? w->procedure->windowProc(window, message, wParam, lParam) : 0;
}

WindowHandle SimWindowSystem::mainWindow() const {
  for (const auto& [handle, w] : windows_) {
    // The lowest handle without a result counts as the main window; 0 once every window has ended.
    if (!w.result) return handle;
  }
  return 0;
}

bool SimWindowSystem::isVisible(WindowHandle window) const {
  auto it = windows_.find(window);
  return it != windows_.end() && it->second.visible;
}

int SimWindowSystem::windowIcon(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : it->second.icon;
}

const DialogTemplate* SimWindowSystem::windowTemplate(WindowHandle window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second.source;
}

bool SimWindowSystem::click(WindowHandle window, int id) {
  SimControl* c = simControl(window, id);
  // Disabled or hidden controls ignore the click, and false tells the test it did nothing.
  if (!c || !c->enabled() || !c->shown()) return false;
  // The check state changes at once, before the posted click notification is delivered, so the
  // handler already sees the new state.
  toggleCheck(window, c->source());
  post(Message{window, kMsgCommand, makeCommand(id, kBnClicked), 0, std::nullopt});
  return true;
}

void SimWindowSystem::toggleCheck(WindowHandle window, const ControlTemplate& clicked) {
  SimControl& c = *simControl(window, clicked.id);
  switch (clicked.kind) {
    case ControlKind::CheckBox:
      c.setChecked(!c.checked());
      return;
    case ControlKind::ThreeStateCheckBox:
      // Three-state boxes cycle unchecked, then checked, then indeterminate, then back to
      // unchecked.
      c.setCheckState(c.checkState() == CheckState::Unchecked ? CheckState::Checked
                      : c.checkState() == CheckState::Checked ? CheckState::Indeterminate
                                                              : CheckState::Unchecked);
      return;
    case ControlKind::RadioButton:
      break;
    default:
      return;
  }
  // The group around the clicked radio button, in template order.
  const std::vector<ControlTemplate>& all = find(window)->source.controls;
  auto at = std::find_if(all.begin(), all.end(), [&](const ControlTemplate& t) { return t.id == clicked.id; });
  // With controls A (group start), B, C (group start), D and B clicked, the group is A and B; only
  // radio buttons in it change, and only B ends up checked.
  auto first = at;
  while (first != all.begin() && !first->groupStart) --first;
  auto last = at + 1;
  while (last != all.end() && !last->groupStart) ++last;
  for (auto it = first; it != last; ++it) {
    if (it->kind == ControlKind::RadioButton) simControl(window, it->id)->setChecked(it->id == clicked.id);
  }
}

bool SimWindowSystem::type(WindowHandle window, int id, const std::string& text) {
  SimControl* c = simControl(window, id);
  if (!c || c->source().kind != ControlKind::Edit || !c->enabled() || !c->shown()) return false;
  c->setText(text);
  return true;
}

bool SimWindowSystem::slide(WindowHandle window, int id, int position) {
  SimControl* c = simControl(window, id);
  if (!c || c->source().kind != ControlKind::Slider || !c->enabled() || !c->shown()) return false;
  c->setSliderPosition(position);
  // A custom-draw notification is posted, so the owner redraws the slider on a later delivery.
  redraw(window, id);
  return true;
}

void SimWindowSystem::redraw(WindowHandle window, int id) {
  post(Message{window, kMsgNotify, static_cast<WParam>(id), kNmCustomDraw, std::nullopt});
}

bool SimWindowSystem::clickTray(std::uint32_t iconId, std::uint32_t mouseMessage) {
  // The first tray icon with this id is used, whichever window owns it.
  auto it = std::find_if(tray_.begin(), tray_.end(), [&](const TrayIcon& t) { return t.id == iconId; });
  if (it == tray_.end()) return false;
  post(Message{it->owner, it->callbackMessage, iconId, static_cast<LParam>(mouseMessage), std::nullopt});
  return true;
}

SimWindowSystem::Window* SimWindowSystem::find(WindowHandle handle) {
  auto it = windows_.find(handle);
  return it == windows_.end() ? nullptr : &it->second;
}

void SimWindowSystem::destroy(WindowHandle handle) {
  std::vector<WindowHandle> owned;
  for (const auto& [h, w] : windows_) {
    if (w.owner == handle) owned.push_back(h);
  }
  // Owned windows are destroyed first, depth first, so each goes before its owner.
  for (WindowHandle h : owned) destroy(h);
  timers_.killAll(handle);
  windows_.erase(handle);
}

void SimWindowSystem::reapEnded() {
  std::vector<WindowHandle> ended;
  for (const auto& [handle, w] : windows_) {
    bool looping = std::find(inLoop_.begin(), inLoop_.end(), handle) != inLoop_.end();
    if (w.result && !looping) ended.push_back(handle);
  }
  for (WindowHandle h : ended) destroy(h);
}

// --- timers and hotkeys ---

TimerId SimWindowSystem::setTimer(WindowHandle window, TimerId id, std::uint32_t periodMs) {
  // Id 0 or an unknown window returns 0, which the caller takes as failure; otherwise the id comes
  // back.
  if (!find(window) || id == 0) return 0;
  // The first firing is one period after the current clock time.
  timers_.set(window, id, periodMs, clock_.monotonicMs());
  return id;
}

bool SimWindowSystem::killTimer(WindowHandle window, TimerId id) {
  endings_.push_back("killTimer " + std::to_string(id));
  return timers_.kill(window, id);
}

std::uint32_t SimWindowSystem::timerPeriod(WindowHandle window, TimerId id) const {
  return timers_.period(window, id);
}

bool SimWindowSystem::registerHotKey(WindowHandle window, int id, std::uint32_t modifiers,
                                      std::uint32_t virtualKey) {
  // A modifier and key combination can be held by only one registration across all windows;
  // re-registering the same window and id with a free combination replaces its old one.
  for (const auto& [key, h] : hotKeys_) {
    if (h.modifiers == modifiers && h.virtualKey == virtualKey) return false;
  }
  hotKeys_[{window, id}] = {modifiers, virtualKey};
  return true;
}

bool SimWindowSystem::unregisterHotKey(WindowHandle window, int id) {
  endings_.push_back("unregisterHotKey " + std::to_string(id));
  return hotKeys_.erase({window, id}) == 1;
}

bool SimWindowSystem::hotKeyRegistered(WindowHandle window, int id) const {
  return hotKeys_.count({window, id}) == 1;
}

// --- hooks ---

HookHandle SimWindowSystem::installMouseHook(MouseHookProc procedure) {
  // Returns 0 when hooks are being refused or the procedure is empty.
  return refuseHooks_ || !procedure ? 0 : hooks_.add(procedure);
}

HookHandle SimWindowSystem::installKeyboardHook(KeyboardHookProc procedure) {
  return refuseHooks_ || !procedure ? 0 : hooks_.add(procedure);
}

bool SimWindowSystem::removeHook(HookHandle hook) {
  endings_.push_back("removeHook");
  return hooks_.remove(hook);
}

HookResult SimWindowSystem::callNextMouseHook(HookHandle hook, int code, std::uintptr_t message,
                                               const MouseHookRecord* event) {
  return hooks_.callNextMouse(hook, code, message, event);
}

HookResult SimWindowSystem::callNextKeyboardHook(HookHandle hook, int code, std::uintptr_t message,
                                                  const KeyboardHookRecord* event) {
  return hooks_.callNextKeyboard(hook, code, message, event);
}

// --- notifications, tray, menus, settings ---

DeviceNotifyHandle SimWindowSystem::registerDeviceNotification(WindowHandle window,
                                                                const InterfaceClass& interfaceClass) {
  if (!find(window)) return 0;
  notifications_.emplace(window, interfaceClass);
  // The handle is the number of registrations held after this one is added.
  return notifications_.size();
}

std::vector<InterfaceClass> SimWindowSystem::deviceNotifications(WindowHandle window) const {
  std::vector<InterfaceClass> out;
  auto [first, last] = notifications_.equal_range(window);
  for (auto it = first; it != last; ++it) out.push_back(it->second);
  return out;
}

bool SimWindowSystem::addTrayIcon(const TrayIcon& icon) {
  auto same = [&](const TrayIcon& t) { return t.owner == icon.owner && t.id == icon.id; };
  // An icon with the same owner and id is refused rather than replaced.
  if (std::any_of(tray_.begin(), tray_.end(), same)) return false;
  tray_.push_back(icon);
  return true;
}

bool SimWindowSystem::deleteTrayIcon(const TrayIcon& icon) {
  endings_.push_back("deleteTrayIcon " + std::to_string(icon.id));
  // Since adding refuses duplicates, at most one icon matches; true only when one was removed.
  return std::erase_if(tray_, [&](const TrayIcon& t) {
           return t.owner == icon.owner && t.id == icon.id;
         }) == 1;
}

void SimWindowSystem::trackPopupMenu(const PopupMenu& menu, int x, int y, WindowHandle owner) {
  menus_.push_back({menu, x, y, owner});
  // With choices 5 then 0, the first menu posts command 5 if item 5 is enabled, and the second
  // posts nothing; each menu consumes one choice either way.
  if (menuChoices_.empty()) return;
  const int choice = menuChoices_.front();
  menuChoices_.pop_front();
  auto offered = [choice](const MenuItem& m) { return m.command == choice && m.enabled; };
  if (choice != 0 && std::any_of(menu.begin(), menu.end(), offered)) {
    post(Message{owner, kMsgCommand, static_cast<WParam>(choice), 0, std::nullopt});
  }
}

void SimWindowSystem::cursorPosition(int& x, int& y) {
  x = cursorX_;
  y = cursorY_;
}

bool SimWindowSystem::setMouseSonar(bool on) {
  // When no setting is held, reading and writing both fail and nothing is logged.
  if (!mouseSonar_) return false;
  endings_.push_back(on ? "setMouseSonar on" : "setMouseSonar off");
  mouseSonar_ = on;
  return true;
}

bool SimWindowSystem::getMouseSonar(bool& on) {
  if (!mouseSonar_) return false;
  on = *mouseSonar_;
  return true;
}

// --- the event loop ---

void SimWindowSystem::at(std::uint64_t ms, Event event) {
  Pending p{ms, sequence_++, std::move(event)};
  // Sorted by time, then by queueing order; upper_bound puts the new event after every event
  // already queued for the same ms.
  auto later = std::upper_bound(pending_.begin(), pending_.end(), p, [](const Pending& a, const Pending& b) {
    return a.atMs < b.atMs || (a.atMs == b.atMs && a.sequence < b.sequence);
  });
  pending_.insert(later, std::move(p));
}

// Queued for now, behind anything already queued for this ms.
void SimWindowSystem::post(Event event) { at(clock_.monotonicMs(), std::move(event)); }

void SimWindowSystem::runUntilIdle() {
  deliver([] { return false; }, kNoLimit, true);
}

void SimWindowSystem::runFor(std::uint64_t ms) {
  const std::uint64_t deadline = clock_.monotonicMs() + ms;
  // Delivers everything due up to the deadline, timers included, without stopping when the queue
  // empties, then waits out the remaining time.
  deliver([] { return false; }, deadline, false);
  waitUntil(deadline);
}

void SimWindowSystem::waitUntil(std::uint64_t ms) {
  const std::uint64_t now = clock_.monotonicMs();
  // Nothing is waited for a time already passed; the remaining span is narrowed to 32 bits for
  // wait_.
  if (ms > now) wait_(static_cast<std::uint32_t>(ms - now));
}

// Posted events go before a timer due at the same time, as the platform makes
// timer messages only when no other message is waiting.
void SimWindowSystem::deliver(const std::function<bool()>& done, std::uint64_t untilMs,
                               bool stopWhenNoEvents) {
  while (!done()) {
    if (stopWhenNoEvents && pending_.empty()) return;
    const std::optional<SimTimers::Due> timer = timers_.next();
    // A timer goes first only when strictly earlier: an event at 100 and a timer due at 100 give
    // the event, and the timer on the next pass.
    const bool takeTimer = timer && (pending_.empty() || timer->atMs < pending_.front().atMs);
    const std::uint64_t atMs = takeTimer ? timer->atMs : pending_.empty() ? kNoLimit : pending_.front().atMs;
    // Returns when nothing is left or the next item lies past untilMs; waiting up to untilMs
    // itself is left to the caller.
    if (atMs == kNoLimit || atMs > untilMs) return;
    waitUntil(atMs);
    if (takeTimer) {
      // If the wait overran the due time, the next period counts from the actual time.
      timers_.fired(*timer, std::max(atMs, clock_.monotonicMs()));
      sendMessage(timer->window, kMsgTimer, timer->id, 0);
    } else {
      Event event = std::move(pending_.front().event);
      pending_.pop_front();
      dispatch(event);
    }
    // Ended windows outside any modal loop are destroyed after each item, before done() is checked
    // again.
    reapEnded();
  }
}

void SimWindowSystem::dispatch(Event& event) {
  if (auto* m = std::get_if<Message>(&event)) {
    dispatchMessage(*m);
  } else if (auto* mouse = std::get_if<MouseInput>(&event)) {
    dispatchMouse(*mouse);
  } else if (auto* key = std::get_if<KeyInput>(&event)) {
    dispatchKey(*key);
  } else if (auto* f = std::get_if<Foreground>(&event)) {
    // Changes the foreground window without sending any message.
    foreground_ = f->window;
  } else if (auto* call = std::get_if<Call>(&event)) {
    // Runs a test's action at its point in the queue.
    call->action();
  }
}

void SimWindowSystem::dispatchMessage(Message& m) {
  // Target 0 means the main window; messages for a missing window are dropped.
  const WindowHandle target = m.target ? m.target : mainWindow();
  if (!find(target)) return;
  LParam lParam = m.lParam;
  if (m.record) {
    // Device-interface events reach only windows that registered for them.
    if (m.record->deviceType == DeviceChangeRecord::kTypeDeviceInterface &&
        notifications_.count(target) == 0) {
      return;
    }
    // The procedure gets the address of the record inside the event, which lives only while
    // dispatch runs, so the pointer must not be kept.
    lParam = reinterpret_cast<LParam>(&*m.record);
  }
  sendMessage(target, m.message, m.wParam, lParam);
}

void SimWindowSystem::dispatchMouse(const MouseInput& input) {
  const MouseHookRecord record{input.x, input.y, input.mouseData};
  // Moves update the cursor and call pointerMoved before the hooks run, so a hook reading
  // cursorPosition sees the new place.
  if (input.message == kMsgMouseMove) {
    cursorX_ = input.x;
    cursorY_ = input.y;
    if (pointerMoved) pointerMoved(input.x, input.y);
  }
  hooks_.deliverMouse(input.message, record);
  // The window under the pointer gets the move after the hooks, and only while it is visible.
  if (input.message == kMsgMouseMove && isVisible(input.overWindow)) {
    sendMessage(input.overWindow, kMsgMouseMove, 0, 0);
  }
}

void SimWindowSystem::dispatchKey(const KeyInput& input) {
  const KeyboardHookRecord record{input.virtualKey, 0};
  hooks_.deliverKey(input.message, record);
  // Hooks see every key message, but hotkeys fire only on key-down and system-key-down.
  if (input.message != kMsgKeyDown && input.message != kMsgSysKeyDown) return;
  for (const auto& [key, h] : hotKeys_) {
    if (h.modifiers == input.modifiers && h.virtualKey == input.virtualKey) {
      // Posted rather than sent, so the hotkey message runs after events already queued for this
      // ms.
      post(Message{key.first, kMsgHotKey, static_cast<WParam>(key.second), 0, std::nullopt});
    }
  }
}
