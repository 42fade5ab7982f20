// SIGTERM, SIGINT and SIGHUP as requests to end the program, read on the UI
// loop's side of a pipe.

#include "platform/x11/exit_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1;
}

TEST(ExitSignalsTest, EachSignalBecomesOneRequest) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ExitSignals signals;
    ASSERT_TRUE(signals.ok());
    int requests = 0;
    signals.watch([&] { ++requests; });
    EXPECT_FALSE(readable(signals.fd()));
    ASSERT_EQ(raise(signal), 0);
    ASSERT_TRUE(readable(signals.fd())) << strsignal(signal);
    signals.dispatch();
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(signals.lastSignal(), signal);
    EXPECT_FALSE(readable(signals.fd()));
  }
}

// A second one ends the program as if nothing caught it: an exit that hangs
// can still be stopped.
TEST(ExitSignalsTest, TheSameSignalAgainEndsTheProgramAtOnce) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ExitSignals signals;
    raise(SIGTERM);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

void elsewhere(int) {}

TEST(ExitSignalsTest, TheEarlierHandlingComesBackWhenItGoes) {
  struct sigaction own {};
  own.sa_handler = elsewhere;
  sigemptyset(&own.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &own, &before), 0);
  { ExitSignals signals; }
  struct sigaction now {};
  ASSERT_EQ(sigaction(SIGHUP, &before, &now), 0);
  EXPECT_EQ(now.sa_handler, elsewhere);
}

}  // namespace
