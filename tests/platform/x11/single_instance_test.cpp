// One copy per user and display: the lock, the request to show the window,
// and what a killed or ending copy leaves behind.

#include "platform/x11/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr const char* kKey = ":7.0";
// Generous: only a fault runs into them.
constexpr int kLongMs = 10000;

// Waits until someone connects to the copy's socket.
bool connectionWaiting(const SingleInstance& copy) {
  pollfd p{copy.fd(), POLLIN, 0};
  return poll(&p, 1, kLongMs) == 1;
}

class SingleInstanceTest : public testing::Test {
 protected:
  SingleInstanceTest() : dir_(fs::temp_directory_path() / ("single-instance-test-" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
  }
  ~SingleInstanceTest() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(SingleInstanceTest, ASecondStartAsksTheFirstToShowItsWindow) {
  SingleInstance first(dir_, kKey);
  ASSERT_TRUE(first.becomeFirst()) << first.error();
  EXPECT_EQ(first.error(), "");
  int shown = 0;
  first.watch([&] { ++shown; });

  SingleInstance second(dir_, kKey);
  EXPECT_FALSE(second.becomeFirst());
  EXPECT_EQ(second.error(), "") << "another copy runs: nothing went wrong";
  EXPECT_EQ(second.fd(), -1);
  std::thread answering([&] {
    if (connectionWaiting(first)) first.dispatch();
  });
  EXPECT_TRUE(second.askFirstToShow(kLongMs));
  answering.join();
  EXPECT_EQ(shown, 1);

  SingleInstance otherDisplay(dir_, ":8.0");
  EXPECT_TRUE(otherDisplay.becomeFirst()) << "one copy per display";
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNoLockAndItsSocketIsReplaced) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    SingleInstance first(dir_, kKey);
    const char ok = first.becomeFirst() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');
  SingleInstance later(dir_, kKey);
  EXPECT_FALSE(later.becomeFirst());
  kill(killed, SIGKILL);
  waitpid(killed, nullptr, 0);
  ASSERT_TRUE(fs::is_socket(dir_ / "kelvaro-:7.0.socket")) << "a kill leaves the socket file";

  ASSERT_TRUE(later.becomeFirst()) << later.error();
  EXPECT_EQ(later.error(), "");
  int shown = 0;
  later.watch([&] { ++shown; });
  SingleInstance third(dir_, kKey);
  std::thread answering([&] {
    if (connectionWaiting(later)) later.dispatch();
  });
  EXPECT_TRUE(third.askFirstToShow(kLongMs));
  answering.join();
  EXPECT_EQ(shown, 1);
}

TEST_F(SingleInstanceTest, ACopyThatEndsWithoutAnsweringIsWaitedFor) {
  auto ending = std::make_unique<SingleInstance>(dir_, kKey);
  ASSERT_TRUE(ending->becomeFirst());
  SingleInstance next(dir_, kKey);
  ASSERT_FALSE(next.becomeFirst());
  std::thread end([&] {
    if (connectionWaiting(*ending)) ending.reset();
  });
  EXPECT_FALSE(next.askFirstToShow(kLongMs)) << "it ended without an answer";
  end.join();
  EXPECT_TRUE(next.waitToBecomeFirst(kLongMs));
  EXPECT_GE(next.fd(), 0);
}

TEST_F(SingleInstanceTest, SomethingElseInTheSocketsPlaceIsLeftAlone) {
  const fs::path notASocket = dir_ / "kelvaro-:7.0.socket";
  std::ofstream(notASocket) << "mine";
  SingleInstance first(dir_, kKey);
  EXPECT_TRUE(first.becomeFirst()) << "the lock is what counts";
  EXPECT_EQ(first.error(), notASocket.string() + " is not a socket, left alone");
  EXPECT_EQ(first.fd(), -1);
  EXPECT_EQ(fs::file_size(notASocket), 4u);
}

TEST_F(SingleInstanceTest, TheRuntimeDirectoryIsTheUsersOwn) {
  struct Case {
    const char* why;
    std::function<void(const fs::path&)> before;
    bool accepted;
  };
  const Case cases[] = {
      {"made when missing", [](const fs::path&) {}, true},
      {"already private", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0700); }, true},
      {"open to others", [](const fs::path& p) { fs::create_directory(p); chmod(p.c_str(), 0755); }, false},
      {"a file", [](const fs::path& p) { std::ofstream(p) << ""; }, false},
      {"a link to a private directory",
       [this](const fs::path& p) {
         fs::create_directory(dir_ / "target");
         chmod((dir_ / "target").c_str(), 0700);
         fs::create_directory_symlink(dir_ / "target", p);
       },
       false},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "runtime";
    fs::remove_all(path);
    fs::remove_all(dir_ / "target");
    c.before(path);
    std::string error;
    EXPECT_EQ(makePrivateDirectory(path, error), c.accepted) << c.why;
    EXPECT_EQ(error.empty(), c.accepted) << c.why << ": " << error;
    if (c.accepted) {
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all) << c.why;
    }
  }
}

}  // namespace
