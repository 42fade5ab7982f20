// One copy per user and display: the lock, the request to show the window,
// and what a killed or ending copy leaves behind.

#include "platform/x11/single_instance.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The key stands for the display; the copy's socket file is named from it, as the kill test's path
// shows.
constexpr const char* kKey = ":7.0";
// Generous: only a fault runs into them.
constexpr int kLongMs = 10000;

// Waits until someone connects to the copy's socket.
bool connectionWaiting(const SingleInstance& copy) {
  // A listening socket polls readable when a connection is pending; poll returns 1 for the one
  // descriptor and 0 on timeout.
  pollfd p{copy.fd(), POLLIN, 0};
  return poll(&p, 1, kLongMs) == 1;
}

class SingleInstanceTest : public testing::Test {
 protected:
  // A directory per process, so test runs in parallel never share a lock or socket; the destructor
  // removes it.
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
  // Losing the lock to a running copy is no error, and the loser gets no listening socket.
  EXPECT_FALSE(second.becomeFirst());
  EXPECT_EQ(second.error(), "") << "another copy runs: nothing went wrong";
  EXPECT_EQ(second.fd(), -1);
  // askFirstToShow blocks until answered and both copies live in this process, so the first copy
  // dispatches its one connection on another thread.
  std::thread answering([&] {
    if (connectionWaiting(first)) first.dispatch();
  });
  EXPECT_TRUE(second.askFirstToShow(kLongMs));
  answering.join();
  EXPECT_EQ(shown, 1);

  // A different key takes a lock of its own.
  SingleInstance otherDisplay(dir_, ":8.0");
  EXPECT_TRUE(otherDisplay.becomeFirst()) << "one copy per display";
}

TEST_F(SingleInstanceTest, AKilledCopyLeavesNoLockAndItsSocketIsReplaced) {
  int ready[2];
  // The child writes to the pipe only after becomeFirst returns, so the parent's checks run while
  // the child holds the lock.
  ASSERT_EQ(pipe(ready), 0);
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    SingleInstance first(dir_, kKey);
    const char ok = first.becomeFirst() ? 'y' : 'n';
    [[maybe_unused]] const ssize_t n = write(ready[1], &ok, 1);
    // The child waits here until SIGKILL, so no destructor runs and its socket file stays behind
    // as after a crash.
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

  // With the killed copy reaped its lock is gone; later takes it and, as third reaching it shows,
  // replaces the stale socket with its own.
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
  // Held by pointer so the thread can destroy the running copy as soon as a connection arrives,
  // without answering it.
  auto ending = std::make_unique<SingleInstance>(dir_, kKey);
  ASSERT_TRUE(ending->becomeFirst());
  SingleInstance next(dir_, kKey);
  ASSERT_FALSE(next.becomeFirst());
  std::thread end([&] {
    if (connectionWaiting(*ending)) ending.reset();
  });
  // A copy that closes without answering makes the ask fail; waitToBecomeFirst then takes the lock
  // that copy gave up.
  EXPECT_FALSE(next.askFirstToShow(kLongMs)) << "it ended without an answer";
  end.join();
  EXPECT_TRUE(next.waitToBecomeFirst(kLongMs));
  EXPECT_GE(next.fd(), 0);
}

// The running copy answers one request on its loop while `ask` waits.
std::string answeredRequest(SingleInstance& first, const std::function<bool(std::string&)>& ask) {
  // Serves one connection on a thread while ask runs here; success must coincide with an empty
  // error, and the result is "done" or the error text.
  std::thread answering([&] {
    if (connectionWaiting(first)) first.dispatch();
  });
  std::string error;
  const bool done = ask(error);
  answering.join();
  EXPECT_EQ(done, error.empty()) << error;
  return done ? "done" : error;
}

TEST_F(SingleInstanceTest, ACommandIsAnsweredWithWhatCameOfIt) {
  SingleInstance first(dir_, kKey);
  ASSERT_TRUE(first.becomeFirst());
  SingleInstance sender(dir_, kKey);
  const auto send = [&](const std::string& command) {
    return answeredRequest(first, [&](std::string& error) { return sender.sendCommand(command, kLongMs, error); });
  };
  // No watchCommands handler is set yet, so the running copy refuses the command with this text.
  EXPECT_EQ(send("clear-ghost"), "the running copy is not ready for commands yet");

  struct Case {
    const char* command;
    const char* answer;  // nullptr: none
    const char* outcome;
  };
  // An empty answer is success, any other answer becomes the error with its newline turned into a
  // space, and no answer at all ends the exchange; each handler's second answer must never reach
  // the sender.
  const Case cases[] = {
      {"clear-ghost", "", "done"},
      {"mode mirror-800x600", "the panel is not plugged in", "the panel is not plugged in"},
      {"mode extend-800x600", "two\nlines", "two lines"},
      {"quit", nullptr, "the running copy ended the exchange without an answer"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> heard;
    // The handler is replaced for each case; heard checks that exactly one command arrived with
    // its text unchanged.
    first.watchCommands([&](RemoteCommand& command) {
      heard.push_back(command.text);
      if (!c.answer) return;
      command.answer(c.answer);
      command.answer("a second answer is not sent");
    });
    EXPECT_EQ(send(c.command), c.outcome) << c.command;
    EXPECT_EQ(heard, std::vector<std::string>{c.command});
  }
}

TEST_F(SingleInstanceTest, ACommandWithoutARunningCopySaysSo) {
  SingleInstance sender(dir_, kKey);
  std::string error;
  EXPECT_FALSE(sender.sendCommand("clear-ghost", kLongMs, error));
  EXPECT_EQ(error, "no copy runs on this display");

  auto killed = std::make_unique<SingleInstance>(dir_, kKey);
  ASSERT_TRUE(killed->becomeFirst());
  const int listener = killed->fd();
  // What a kill leaves: the socket file, nobody listening.
  ASSERT_EQ(shutdown(listener, SHUT_RDWR), 0);
  error.clear();
  EXPECT_FALSE(sender.sendCommand("clear-ghost", kLongMs, error));
  EXPECT_EQ(error, "no copy runs on this display");
}

// Root alone can be someone else here.
TEST_F(SingleInstanceTest, AnotherUsersProcessIsNotHeard) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
  SingleInstance first(dir_, kKey);
  ASSERT_TRUE(first.becomeFirst());
  // Opening the directory and socket to everyone leaves only the running copy's own check of who
  // connects to keep the other user out.
  chmod(dir_.c_str(), 0777);
  chmod((dir_ / "kelvaro-:7.0.socket").c_str(), 0777);
  int heard = 0;
  first.watch([&] { ++heard; });
  first.watchCommands([&](RemoteCommand& command) {
    ++heard;
    command.answer("");
  });
  std::thread answering([&] {
    if (connectionWaiting(first)) first.dispatch();
  });
  const pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    constexpr uid_t kNobody = 65534;
    // The group is dropped first, since after setuid a process without root can no longer change
    // it; 65534 is the uid and gid this test names nobody.
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    std::string error;
    const bool done = SingleInstance(dir_, kKey).sendCommand("quit", kLongMs, error);
    // Exit codes carry the outcome to the parent: an unheard request ends without an answer, code
    // 1.
    _exit(done ? 0 : error == "the running copy ended the exchange without an answer" ? 1 : 2);
  }
  int status = 0;
  waitpid(other, &status, 0);
  answering.join();
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "0: done, 2: another error, 3: could not become nobody";
  EXPECT_EQ(heard, 0);
}

TEST_F(SingleInstanceTest, SomethingElseInTheSocketsPlaceIsLeftAlone) {
  const fs::path notASocket = dir_ / "kelvaro-:7.0.socket";
  // A regular file of 4 bytes sits where the socket would go.
  std::ofstream(notASocket) << "mine";
  SingleInstance first(dir_, kKey);
  // The lock is still taken, but the file is reported, kept intact, and no socket is made.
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
  // Accepted only when the directory is missing or already mode 0700; access for others, a regular
  // file, or a symlink even to a private directory are refused.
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
    // Each case starts from nothing, removing the path and any link target the previous case left.
    fs::remove_all(path);
    fs::remove_all(dir_ / "target");
    c.before(path);
    std::string error;
    EXPECT_EQ(makePrivateDirectory(path, error), c.accepted) << c.why;
    EXPECT_EQ(error.empty(), c.accepted) << c.why << ": " << error;
    if (c.accepted) {
      // Accepted directories end with exactly owner read, write and execute.
      EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_all) << c.why;
    }
  }
}

}  // namespace
