// The installation-file rewrite: any bytes as "Veldspan.inf". The rewrite
// succeeds, matches a line-by-line model of it, and a second one changes
// nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/session_state.h"
#include "fuzz_check.h"
#include "fuzz_world.h"
#include "install/driver_installer.h"

namespace {

// Every complete line that holds the word becomes the setting's line; a last
// line without its newline stays.
std::string modelRewrite(std::string_view text, bool mirrorOn) {
  const std::string setting = std::string("HKR,, MirrorDriver, %REG_DWORD%, ") + (mirrorOn ? "1\n" : "0\n");
  std::string out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
    const std::string_view line = text.substr(start, end + 1 - start);
    out += line.find("MirrorDriver") == std::string_view::npos ? std::string(line) : setting;
  }
  return out + std::string(text.substr(start));
}

}  // namespace

// Byte 0 picks the Windows version (bit 0: Windows 7); the rest is the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const FuzzWorld& world = FuzzWorld::shared();
  const bool win7 = data[0] & 1;
  session().isWinVista = 0;
  session().isWin7 = win7;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  world.put(kVirtualDisplayInf, data + 1, size - 1);

  FUZZ_CHECK(FixInfFile() == 1);
  const std::string once = ScratchProcess::readFile(world.path(kVirtualDisplayInf));
  FUZZ_CHECK(once == modelRewrite(text, win7));
  FUZZ_CHECK(FixInfFile() == 1);
  FUZZ_CHECK(ScratchProcess::readFile(world.path(kVirtualDisplayInf)) == once);
  return 0;
}
