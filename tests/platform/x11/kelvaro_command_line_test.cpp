// kelvaro's options as a user types them: answered without a display.
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/x11/udev_rule_installer.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// status is the exit code, or -1 when the child did not exit normally (for example, killed by a
// signal); out and err are the captured standard output and standard error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, since its
// buffer yields no characters.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// kelvaro with `args`, without an X display, in the environment given
// (VAR=VALUE words; an empty value unsets).
Outcome kelvaro(const std::string& args, const std::string& environment = "WAYLAND_DISPLAY=") {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  // The process id in the names keeps concurrent test processes from sharing capture files.
  const std::string tag = "kelvaro-options-" + std::to_string(::getpid());
  const std::filesystem::path out = dir / (tag + ".out");
  const std::filesystem::path err = dir / (tag + ".err");
  std::string unset;
  std::string set;
  std::istringstream words(environment);
  // A word ending in '=' becomes "-u NAME" for env; any other word is passed as a VAR=VALUE
  // assignment. The default "WAYLAND_DISPLAY=" gives "env -u DISPLAY -u WAYLAND_DISPLAY <binary>
  // args >out 2>err".
  for (std::string word; words >> word;) {
    if (word.back() == '=') {
      unset += " -u " + word.substr(0, word.size() - 1);
    } else {
      set += " " + word;
    }
  }
  // DISPLAY is unset in every run. KELVARO_BINARY is a string literal joined at compile time. args
  // go to the shell unquoted, so the shell splits them into words.
  const std::string command = "env -u DISPLAY" + unset + set + " " KELVARO_BINARY " " + args + " >" + out.string() +
                              " 2>" + err.string();
  const int status = std::system(command.c_str());
  // std::system returns a wait status; WIFEXITED and WEXITSTATUS turn it into the program's exit
  // code.
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return o;
}

TEST(KelvaroCommandLineTest, VersionAndHelpAnswerWithoutADisplay) {
  const Outcome version = kelvaro("--version");
  EXPECT_EQ(version.status, 0);
  // --version prints exactly one line on stdout and nothing on stderr.
  EXPECT_EQ(version.out, "kelvaro " KELVARO_VERSION "\n");
  EXPECT_EQ(version.err, "");
  const Outcome help = kelvaro("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: kelvaro [--x11 | --install-udev-rule | --version | --help]"));
  EXPECT_THAT(help.out, HasSubstr(kUdevRulePath));
  EXPECT_THAT(help.out, HasSubstr("kelvaro --clear-ghost | --mode MODE | --settings | --mirror-resolutions | --quit"));
  EXPECT_EQ(help.err, "");
}

// Sent to the copy that runs, which is not there.
TEST(KelvaroCommandLineTest, ACommandWithoutARunningCopyIsOneLineAndStatus1) {
  // A fresh, empty runtime directory with mode 0700, so no socket of a running copy can be found
  // in it.
  const std::filesystem::path runtime =
      std::filesystem::temp_directory_path() / ("kelvaro-options-runtime-" + std::to_string(::getpid()));
  std::filesystem::create_directory(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const Outcome run = kelvaro("--clear-ghost", "WAYLAND_DISPLAY= XDG_RUNTIME_DIR=" + runtime.string());
  // Removed right after the run, before the expectations are checked.
  std::filesystem::remove_all(runtime);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaro: no copy runs on this display\n");
}

TEST(KelvaroCommandLineTest, AMistypedCommandIsOneLineAndStatus2) {
  // A mode name outside the known set gives status 2, and the message lists the known modes,
  // starting with mirror-800x600.
  const Outcome run = kelvaro("--mode extend-1024x768");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_THAT(run.err, HasSubstr("kelvaro: unknown mode extend-1024x768 (the modes: mirror-800x600,"));
}

// The backend follows the session: a Wayland one names the compositor it
// could not reach; --x11 takes the X display there, and says what XWayland
// shows.
TEST(KelvaroCommandLineTest, AWaylandSessionTakesTheWaylandBackendUnlessX11IsForced) {
  // A WAYLAND_DISPLAY naming a socket that does not exist selects the Wayland backend, and the
  // error names that socket.
  const Outcome wayland = kelvaro("", "WAYLAND_DISPLAY=kelvaro-no-such-compositor");
  EXPECT_EQ(wayland.status, 1);
  EXPECT_THAT(wayland.err, HasSubstr("kelvaro: cannot connect to the Wayland compositor kelvaro-no-such-compositor"));
  // No compositor of the user's can answer in a runtime folder that is not there.
  const Outcome bySessionType =
      kelvaro("", "WAYLAND_DISPLAY= XDG_SESSION_TYPE=wayland XDG_RUNTIME_DIR=/nonexistent/kelvaro-test");
  // With WAYLAND_DISPLAY unset but XDG_SESSION_TYPE=wayland, the compositor name falls back to
  // wayland-0.
  EXPECT_EQ(bySessionType.status, 1);
  EXPECT_THAT(bySessionType.err, HasSubstr("kelvaro: cannot connect to the Wayland compositor wayland-0"));
  const Outcome forced = kelvaro("--x11", "WAYLAND_DISPLAY=kelvaro-no-such-compositor");
  EXPECT_EQ(forced.status, 1);
  // --x11 in a Wayland session first warns about XWayland, then fails to open X because DISPLAY is
  // unset.
  EXPECT_THAT(forced.err, HasSubstr("on XWayland only the windows of X11 programs will be seen"));
  EXPECT_THAT(forced.err, HasSubstr("kelvaro: cannot open the X display"));
  const Outcome x11 = kelvaro("", "WAYLAND_DISPLAY= XDG_SESSION_TYPE=x11");
  EXPECT_EQ(x11.status, 1);
  EXPECT_THAT(x11.err, HasSubstr("kelvaro: cannot open the X display"));
  // In an X11 session the XWayland warning does not appear.
  EXPECT_THAT(x11.err, Not(HasSubstr("XWayland")));
}

TEST(KelvaroCommandLineTest, AnUnknownOptionIsOneLineAndStatus2) {
  // An unknown option, like a bad mode, exits with status 2 and prints one line pointing to
  // --help.
  const Outcome run = kelvaro("--verbose");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaro: unknown option --verbose (see kelvaro --help)\n");
}

}  // namespace
