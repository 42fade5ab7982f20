// kelvaro-driver over the simulated world: the host program as it is, with a
// simulated desktop, user and Windows display configuration around it and the
// emulated panel on its USB link. It runs one scripted session in real time
// and leaves the panel's picture, its command transcript and the log behind.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/veldspan_app.h"
#include "common/app_directory.h"
#include "install/install_marker.h"
#include "panelsim.h"
#include "simworld/demo_desktop.h"
#include "simworld/demo_story.h"
#include "simworld/panel_folder.h"
#include "simworld/realtime_platform.h"

namespace {

// PANELSIM_DIR, as for a preloaded panel, or "panel" beside the executable.
std::string panelDirectory() {
  if (const char* dir = std::getenv("PANELSIM_DIR"); dir && *dir) return dir;
  return AppFilePath("panel");
}

// Why the session did not run to its exit, for the user.
std::string whyNotRun(const DemoStory& story, bool installed) {
  if (!installed) {
    return "no installation marker (" + std::string(kInstallFlagName) +
           ") beside the program, so it ran the install dialog as at a first start"
           " (scripts/demo creates the marker)";
  }
  if (!story.stoppedBecause().empty()) return story.stoppedBecause();
  return "the program ended before the session did";
}

}  // namespace

int main() {
  RealTimeSimPlatform sim;
  const std::string out = panelDirectory();
  if (const std::string problem = preparePanelFolder(out); !problem.empty()) {
    std::fprintf(stderr, "kelvaro-driver: %s\n", problem.c_str());
    return 1;
  }
  panelsim::reset();
  panelsim::setOutputDirectory(out);
  const bool installed = InstallMarkerPresent();

  DemoDesktop desktop(sim.displays, sim.desktopLock);
  DemoStory story(sim.windows, desktop, sim.clock, out + "/" + kPanelPhotoFile);
  story.schedule(panelsim::plug());

  CVeldspanApp app;
  app.InitInstance();
  sim.threads.joinAll();

  std::printf("\nlog:                          %s\n", AppFilePath("Veldspan.log").c_str());
  const std::vector<std::string> violations = panelsim::takeViolations();
  for (const std::string& v : violations) {
    std::fprintf(stderr, "kelvaro-driver: the panel refused a command: %s\n", v.c_str());
  }
  if (!story.finished()) {
    std::fprintf(stderr, "kelvaro-driver: the session did not run: %s\n",
                 whyNotRun(story, installed).c_str());
    return 1;
  }
  std::printf("commands the panel received:  %s/%s\n", out.c_str(), kTranscriptFile);
  std::printf("the panel before the exit:    %s/%s\n", out.c_str(), kPanelPhotoFile);
  std::printf("the panel now (close picture): %s/%s\n", out.c_str(), kPanelPictureFile);
  return violations.empty() ? 0 : 1;
}
