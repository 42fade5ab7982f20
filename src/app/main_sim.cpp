// kelvaro-driver over the simulated world: the host program as it is, with a
// simulated desktop, user and Windows display configuration around it and the
// emulated panel on its USB link. It runs one scripted session in real time
// and leaves the panel's picture, its command transcript and the log behind.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/veldspan_app.h"
#include "common/app_directory.h"
#include "panelsim.h"
#include "simworld/demo_desktop.h"
#include "simworld/demo_story.h"
#include "simworld/realtime_platform.h"

namespace {

// PANELSIM_DIR, as for a preloaded panel, or "panel" beside the executable.
std::string panelDirectory() {
  if (const char* dir = std::getenv("PANELSIM_DIR"); dir && *dir) return dir;
  return AppFilePath("panel");
}

}  // namespace

int main() {
  RealTimeSimPlatform sim;
  const std::string out = panelDirectory();
  std::error_code error;
  std::filesystem::remove_all(out, error);
  std::filesystem::create_directories(out, error);
  if (error) {
    std::fprintf(stderr, "kelvaro-driver: cannot create %s: %s\n", out.c_str(), error.message().c_str());
    return 1;
  }
  panelsim::reset();
  panelsim::setOutputDirectory(out);

  DemoDesktop desktop(sim.displays, sim.desktopLock);
  DemoStory story(sim.windows, desktop, sim.clock, out + "/desktop-on-panel.png");
  story.schedule(panelsim::plug());

  CVeldspanApp app;
  app.InitInstance();
  sim.threads.joinAll();

  std::printf("\nlog:                          %s\n", AppFilePath("Veldspan.log").c_str());
  std::printf("commands the panel received:  %s/transcript.jsonl\n", out.c_str());
  std::printf("the panel before the exit:    %s/desktop-on-panel.png\n", out.c_str());
  std::printf("the panel now (close picture): %s/panel.png\n", out.c_str());
  const std::vector<std::string> violations = panelsim::takeViolations();
  for (const std::string& v : violations) {
    std::fprintf(stderr, "kelvaro-driver: the panel refused a command: %s\n", v.c_str());
  }
  if (!story.finished()) {
    std::fprintf(stderr, "kelvaro-driver: the program ended before the session did\n");
    return 1;
  }
  return violations.empty() ? 0 : 1;
}
