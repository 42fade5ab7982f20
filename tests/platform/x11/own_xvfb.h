#pragma once

// An X server of the test's own, for what the shared screen cannot show: other
// depths, missing extensions. Ready when constructed, stopped when destroyed.

#include <sys/types.h>

#include <string>
#include <vector>

class OwnXvfb {
 public:
  // Runs Xvfb with these arguments besides its display's.
  explicit OwnXvfb(const std::vector<std::string>& arguments);
  ~OwnXvfb();
  OwnXvfb(const OwnXvfb&) = delete;
  OwnXvfb& operator=(const OwnXvfb&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
