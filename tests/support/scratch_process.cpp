/*
 * Gives each test a throwaway process: a mkdtemp directory with the sim module path inside it, and
 * a session record reset as at load. Teardown closes any open log, resets the session again and
 * deletes the directory.
 */
#include "support/scratch_process.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/session_state.h"

ScratchProcess::ScratchProcess() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvaro-XXXXXX").string();
  // mkdtemp fills in the X's in place, so pattern then names the directory it made.
  dir_ = mkdtemp(pattern.data()) ? pattern : std::string();
  sim.files.setModulePath(dir_ + "/kelvaro-driver");
  session().resetAtLoad();
}

ScratchProcess::~ScratchProcess() {
  SessionState& s = session();
  if (s.logFile) std::fclose(s.logFile);
  s.resetAtLoad();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string ScratchProcess::readFile(const std::string& fullPath) {
  std::ifstream in(fullPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
