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

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Outcome kelvaro(const std::string& args) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path();
  const std::string tag = "kelvaro-options-" + std::to_string(::getpid());
  const std::filesystem::path out = dir / (tag + ".out");
  const std::filesystem::path err = dir / (tag + ".err");
  const std::string command = "env -u DISPLAY " KELVARO_BINARY " " + args + " >" + out.string() +
                              " 2>" + err.string();
  const int status = std::system(command.c_str());
  Outcome o{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return o;
}

TEST(KelvaroCommandLineTest, VersionAndHelpAnswerWithoutADisplay) {
  const Outcome version = kelvaro("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "kelvaro " KELVARO_VERSION "\n");
  EXPECT_EQ(version.err, "");
  const Outcome help = kelvaro("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("usage: kelvaro [--install-udev-rule | --version | --help]"));
  EXPECT_THAT(help.out, HasSubstr(kUdevRulePath));
  EXPECT_EQ(help.err, "");
}

TEST(KelvaroCommandLineTest, AnUnknownOptionIsOneLineAndStatus2) {
  const Outcome run = kelvaro("--verbose");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "kelvaro: unknown option --verbose (see kelvaro --help)\n");
}

}  // namespace
