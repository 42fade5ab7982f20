// The buffers of a screen cast as PipeWire hands them over, built here:
// the picture's rows named by the damage record are kept, and the pointer
// the stream describes beside the frames (position, hot spot, an image sent
// only when it changed) is drawn into the rows copied, the rows it covered
// and covers reported drawn.

#include "platform/wayland/screencast_buffer.h"

#include <gtest/gtest.h>

#include <spa/buffer/buffer.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/raw.h>

#include <cstring>
#include <optional>
#include <vector>

namespace {

using Everything = ScreenChanges::Everything;

constexpr int kW = 8;
constexpr int kH = 10;
constexpr std::uint32_t kScreen = 0x00404040;

// A pointer image of 2 x 2: opaque red, opaque blue, transparent, half-white.
constexpr std::uint32_t kImage[4] = {0xFFFF0000, 0xFF0000FF, 0x00123456, 0x80FFFFFF};
// kImage's pixels drawn over kScreen.
constexpr std::uint32_t kDrawn[4] = {0x00FF0000, 0x000000FF, kScreen, 0x00A0A0A0};

// A pointer record: the pointer's point and hot spot and, when given, an
// image of `format`, or an invisible one (`invisible`).
struct Pointer {
  std::uint32_t id = 1;
  int x = 0, y = 0, hotX = 0, hotY = 0;
  std::optional<std::uint32_t> format = std::nullopt;  // an image of kImage's pixels in this format
  bool invisible = false;
  std::uint32_t width = 2, height = 2;  // of the image, as the record states it
};

// Writes 0xAARRGGBB in the byte order `format` names.
void putPixel(std::uint8_t* p, std::uint32_t argb, std::uint32_t format) {
  const std::uint8_t a = argb >> 24, r = argb >> 16, g = argb >> 8, b = argb;
  const std::uint8_t rgba[4] = {r, g, b, a}, bgra[4] = {b, g, r, a}, argbBytes[4] = {a, r, g, b},
                     abgr[4] = {a, b, g, r};
  const std::uint8_t* bytes = format == SPA_VIDEO_FORMAT_RGBA   ? rgba
                              : format == SPA_VIDEO_FORMAT_BGRA ? bgra
                              : format == SPA_VIDEO_FORMAT_ARGB ? argbBytes
                              : format == SPA_VIDEO_FORMAT_ABGR ? abgr
                                                                : bgra;
  std::memcpy(p, bytes, 4);
}

// One buffer of the stream: a picture of kScreen (or none: a pointer-only
// update), a damage record when given, a pointer record when given.
class CastBuffer {
 public:
  CastBuffer(bool picture, const std::vector<spa_meta_region>* damage, const Pointer* pointer)
      : pixels_(kW * kH, kScreen) {
    chunk_.size = picture ? kW * kH * 4 : 0;
    chunk_.stride = kW * 4;
    data_.type = SPA_DATA_MemPtr;
    data_.maxsize = kW * kH * 4;
    data_.data = pixels_.data();
    data_.chunk = &chunk_;
    if (damage) {
      regions_ = *damage;
      regions_.push_back({});  // the end of the list
      metas_.push_back({SPA_META_VideoDamage, static_cast<std::uint32_t>(regions_.size() * sizeof(spa_meta_region)),
                        regions_.data()});
    }
    if (pointer) {
      writePointer(*pointer);
      metas_.push_back({SPA_META_Cursor, static_cast<std::uint32_t>(record_.size() * 8), record_.data()});
    }
    buffer_.n_metas = static_cast<std::uint32_t>(metas_.size());
    buffer_.metas = metas_.data();
    buffer_.n_datas = 1;
    buffer_.datas = &data_;
  }
  const spa_buffer& get() const { return buffer_; }

 private:
  void writePointer(const Pointer& p) {
    constexpr std::size_t kHead = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap);
    record_.assign((kHead + 4 * 4 + 7) / 8, 0);  // the image's room is kImage's
    auto* bytes = reinterpret_cast<std::uint8_t*>(record_.data());
    auto* cursor = reinterpret_cast<spa_meta_cursor*>(bytes);
    cursor->id = p.id;
    cursor->position = {p.x, p.y};
    cursor->hotspot = {p.hotX, p.hotY};
    if (!p.format && !p.invisible) return;
    cursor->bitmap_offset = sizeof(spa_meta_cursor);
    auto* bitmap = reinterpret_cast<spa_meta_bitmap*>(bytes + sizeof(spa_meta_cursor));
    bitmap->format = p.format.value_or(SPA_VIDEO_FORMAT_BGRA);
    bitmap->size = {p.width, p.height};
    bitmap->stride = static_cast<std::int32_t>(p.width * 4);
    if (p.invisible) return;
    bitmap->offset = sizeof(spa_meta_bitmap);
    for (int i = 0; i < 4; ++i) putPixel(bytes + kHead + i * 4, kImage[i], *p.format);
  }

  std::vector<std::uint32_t> pixels_;
  spa_chunk chunk_{};
  spa_data data_{};
  std::vector<spa_meta_region> regions_;
  std::vector<std::uint64_t> record_;  // 8-byte aligned
  std::vector<spa_meta> metas_;
  spa_buffer buffer_{};
};

const std::vector<spa_meta_region> kNoDamage;

class ScreencastBufferTest : public testing::Test {
 protected:
  ScreencastBufferTest() {
    reader_.setSize(kW, kH);
    read(true, nullptr, nullptr);
    frames_.take();
  }
  void read(bool picture, const std::vector<spa_meta_region>* damage, const Pointer* pointer) {
    reader_.read(CastBuffer(picture, damage, pointer).get());
  }
  void readPointer(const Pointer& p) { read(false, nullptr, &p); }
  std::vector<std::uint32_t> copy() {
    std::vector<std::uint32_t> out(kW * kH);
    EXPECT_TRUE(frames_.copyRows(0, kH, kW, out.data(), kW));
    return out;
  }
  // The four pixels of a 2 x 2 square at (x, y).
  static std::vector<std::uint32_t> square(const std::vector<std::uint32_t>& p, int x, int y) {
    return {p[y * kW + x], p[y * kW + x + 1], p[(y + 1) * kW + x], p[(y + 1) * kW + x + 1]};
  }
  static std::vector<std::uint32_t> drawn() { return {kDrawn, kDrawn + 4}; }
  static std::vector<std::uint32_t> bare() { return std::vector<std::uint32_t>(4, kScreen); }

  OutputFrames frames_;
  ScreencastBufferReader reader_{frames_};
};

TEST_F(ScreencastBufferTest, ThePointerIsDrawnAtItsHotSpotByItsAlpha) {
  readPointer({.x = 4, .y = 6, .hotX = 1, .hotY = 1, .format = SPA_VIDEO_FORMAT_BGRA});
  const ScreenChanges c = frames_.take();
  EXPECT_EQ(c.everything, Everything::No);
  EXPECT_EQ(c.top, 5);
  EXPECT_EQ(c.bottom, 7);
  const std::vector<std::uint32_t> p = copy();
  EXPECT_EQ(square(p, 3, 5), drawn());
  EXPECT_EQ(std::count(p.begin(), p.end(), kScreen), kW * kH - 3) << "nothing drawn elsewhere";
}

// Each move reports the rows the pointer left and the rows it came to; the
// image, sent once, is kept; the frame under the pointer is untouched.
TEST_F(ScreencastBufferTest, AMoveReportsTheOldAndNewRowsAndKeepsTheImage) {
  readPointer({.x = 1, .y = 1, .format = SPA_VIDEO_FORMAT_BGRA});
  frames_.take();
  readPointer({.x = 5, .y = 7});
  const ScreenChanges c = frames_.take();
  EXPECT_EQ(c.top, 1);
  EXPECT_EQ(c.bottom, 9);
  const std::vector<std::uint32_t> p = copy();
  EXPECT_EQ(square(p, 1, 1), bare()) << "the old place shows the screen again";
  EXPECT_EQ(square(p, 5, 7), drawn()) << "the image kept";
  readPointer({.x = 5, .y = 7});
  EXPECT_TRUE(frames_.take().nothingDrawn()) << "the same place";
  readPointer({.id = 0, .x = 0, .y = 0});
  EXPECT_TRUE(frames_.take().nothingDrawn()) << "a record of id 0 brings no news";
  EXPECT_EQ(square(copy(), 5, 7), drawn());
}

// What a copy draws is the pointer as the last look reported it: a move after
// the look is drawn only after the next one reports its rows.
TEST_F(ScreencastBufferTest, ACopyDrawsThePointerOfTheLastLook) {
  readPointer({.x = 1, .y = 1, .format = SPA_VIDEO_FORMAT_BGRA});
  frames_.take();
  readPointer({.x = 4, .y = 4});
  const std::vector<std::uint32_t> p = copy();
  EXPECT_EQ(square(p, 1, 1), drawn());
  EXPECT_EQ(square(p, 4, 4), bare());
}

TEST_F(ScreencastBufferTest, AnInvisibleImageHidesThePointerUntilTheNextImage) {
  readPointer({.x = 2, .y = 3, .format = SPA_VIDEO_FORMAT_BGRA});
  frames_.take();
  readPointer({.x = 2, .y = 3, .invisible = true});
  const ScreenChanges c = frames_.take();
  EXPECT_EQ(c.top, 3);
  EXPECT_EQ(c.bottom, 5);
  EXPECT_EQ(square(copy(), 2, 3), bare());
  readPointer({.x = 2, .y = 3});
  EXPECT_EQ(square(copy(), 2, 3), bare()) << "no image since";
  readPointer({.x = 2, .y = 3, .format = SPA_VIDEO_FORMAT_BGRA});
  frames_.take();
  EXPECT_EQ(square(copy(), 2, 3), drawn());
}

// A picture's damage and the pointer's rows add up; a pointer partly off the
// frame is drawn where it is on it.
TEST_F(ScreencastBufferTest, DamageAndThePointerAddUpAndThePointerIsClipped) {
  const std::vector<spa_meta_region> damage{{{{0, 8}, {2, 1}}}};
  const Pointer corner{.x = 0, .y = 0, .hotX = 1, .hotY = 1, .format = SPA_VIDEO_FORMAT_BGRA};
  read(true, &damage, &corner);
  const ScreenChanges c = frames_.take();
  EXPECT_EQ(c.top, 0);
  EXPECT_EQ(c.bottom, 9);
  const std::vector<std::uint32_t> p = copy();
  EXPECT_EQ(p[0], kDrawn[3]);
  EXPECT_EQ(std::count(p.begin(), p.end(), kScreen), kW * kH - 1);
}

struct FormatCase {
  const char* name;
  std::uint32_t format;
  bool drawn;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class PointerFormat : public testing::TestWithParam<FormatCase> {};

INSTANTIATE_TEST_SUITE_P(Formats, PointerFormat,
                         testing::Values(FormatCase{"RGBA", SPA_VIDEO_FORMAT_RGBA, true},
                                         FormatCase{"BGRA", SPA_VIDEO_FORMAT_BGRA, true},
                                         FormatCase{"ARGB", SPA_VIDEO_FORMAT_ARGB, true},
                                         FormatCase{"ABGR", SPA_VIDEO_FORMAT_ABGR, true},
                                         FormatCase{"NoAlphaIsNotDrawn", SPA_VIDEO_FORMAT_BGRx, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(PointerFormat, EveryOrderOfTheChannelsDrawsTheSame) {
  OutputFrames frames;
  ScreencastBufferReader reader(frames);
  reader.setSize(kW, kH);
  const Pointer pointer{.x = 2, .y = 2, .format = GetParam().format};
  reader.read(CastBuffer(true, &kNoDamage, &pointer).get());
  frames.take();
  std::vector<std::uint32_t> p(kW * kH);
  ASSERT_TRUE(frames.copyRows(0, kH, kW, p.data(), kW));
  const std::vector<std::uint32_t> got{p[2 * kW + 2], p[2 * kW + 3], p[3 * kW + 2], p[3 * kW + 3]};
  EXPECT_EQ(got, GetParam().drawn ? std::vector<std::uint32_t>(kDrawn, kDrawn + 4)
                                  : std::vector<std::uint32_t>(4, kScreen));
}

// An image the record has no room for is not read; the pointer is hidden.
TEST_F(ScreencastBufferTest, AnImageLargerThanItsRecordIsNotRead) {
  readPointer({.x = 2, .y = 2, .format = SPA_VIDEO_FORMAT_BGRA, .width = 2, .height = 200});
  frames_.take();
  EXPECT_EQ(square(copy(), 2, 2), bare());
}

}  // namespace
