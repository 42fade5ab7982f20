#include "platform/x11/xdg_directories.h"

#include <cstdlib>

namespace {

std::string absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && v[0] == '/' ? std::string(v) : std::string();
}

}  // namespace

std::string xdgBaseDirectory(const char* variable, const char* underHome) {
  if (std::string base = absoluteEnv(variable); !base.empty()) return base;
  if (std::string home = absoluteEnv("HOME"); !home.empty()) return home + "/" + underHome;
  return std::string();
}
