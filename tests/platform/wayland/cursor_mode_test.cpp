// The portal's way of showing the pointer: drawn in by the compositor where
// offered, else described beside the frames, else none.

#include <gtest/gtest.h>

#include "platform/wayland/screencast_portal.h"

namespace {

constexpr std::uint32_t kHidden = 1, kEmbedded = 2, kMetadata = 4;

struct ModeCase {
  const char* name;
  std::uint32_t available;
  CursorMode chosen;
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class CursorModeChoice : public testing::TestWithParam<ModeCase> {};

INSTANTIATE_TEST_SUITE_P(
    Offers, CursorModeChoice,
    testing::Values(ModeCase{"AllPreferEmbedded", kHidden | kEmbedded | kMetadata, CursorMode::Embedded},
                    ModeCase{"EmbeddedOnly", kEmbedded, CursorMode::Embedded},
                    ModeCase{"MetadataWithoutEmbedded", kHidden | kMetadata, CursorMode::Metadata},
                    ModeCase{"HiddenOnly", kHidden, CursorMode::Hidden},
                    ModeCase{"NoneSaid", 0, CursorMode::Hidden}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(CursorModeChoice, EmbeddedIsPreferredThenMetadata) {
  EXPECT_EQ(chooseCursorMode(GetParam().available), GetParam().chosen);
}

}  // namespace
