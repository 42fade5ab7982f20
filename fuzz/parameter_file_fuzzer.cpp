// The parameter file reader: any bytes as "saveParamFile". A record it reads
// whole is written back and read again to the same fifteen values.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "common/session_state.h"
#include "fuzz_check.h"
#include "fuzz_world.h"
#include "settings/parameter_file.h"

namespace {

using Fields = std::array<int, 15>;

// The fifteen settings in file order, as they are read back.
Fields restored() {
  const SessionState& s = session();
  const auto& t = s.grayThresholds;
  return {s.saveAllFlag, s.cap_mode_saved, s.disp_mode_saved, s.clearType, s.interval_time, t[0], t[1],
          t[2],          t[3],             t[4],              t[5],        s.A5settingParam,
          s.mainScreenForceMode,           s.m_ScreenWidthT,  s.m_ScreenHeightT};
}

void setDefaults() {
  SessionState& s = session();
  s.interval_time = 15;
  for (std::size_t i = 0; i < kDefaultGrayThresholds.size(); ++i) {
    s.grayThresholds[i] = kDefaultGrayThresholds[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FuzzWorld& world = FuzzWorld::shared();
  session().resetAtLoad();
  setDefaults();
  world.put(kParamFileName, data, size);
  const ResultCode read = OV_restoreParameters();
  FUZZ_CHECK(read == kOk || read == kErrParamFileIncomplete);
  if (read != kOk) return 0;

  const Fields first = restored();
  FUZZ_CHECK(first[0] != 0);
  // The saved modes are written from the modes in effect.
  SessionState& s = session();
  s.cap_mode = s.cap_mode_saved.load();
  s.disp_mode = s.disp_mode_saved.load();
  FUZZ_CHECK(OV_saveParameters() == kOk);
  FUZZ_CHECK(std::filesystem::file_size(world.path(kParamFileName)) >= kParamFileSize);
  setDefaults();
  FUZZ_CHECK(OV_restoreParameters() == kOk);
  FUZZ_CHECK(restored() == first);
  return 0;
}
