#pragma once

// A settings dialog over the sim platform: clicks, typing and Escape arrive
// through the window system's loop, as from the user.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/sim_session.h"

class DialogTest : public ::testing::Test {
 protected:
  SimWindowSystem& windows() { return s.sim.windows; }
  DialogControl& control(WindowHandle window, int id) {
    DialogControl* c = windows().control(window, id);
    EXPECT_NE(c, nullptr) << "control " << id;
    return *c;
  }
  // Runs `step` once the loop of a dialog about to run has started.
  void then(std::function<void()> step) { windows().post(SimWindowSystem::Call{std::move(step)}); }
  void escape(WindowHandle window) {
    windows().post(SimWindowSystem::Message{window, kMsgCommand, kIdCancel, 0, std::nullopt});
  }

  SimSession s;
};
