// panelctl as a user runs it: a separate process, with the emulated panel
// preloaded in place of libusb.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "imaging/conversion_table.h"
#include "imaging/reference_conversions.h"
#include "imaging/test_pictures.h"
#include "panelview/frame_view.h"
#include "platform/posix/png_decoder.h"

using ::testing::HasSubstr;

namespace {

constexpr std::size_t kCaptureBytes = 1600 * 1200 * 3;
constexpr std::uint8_t kThresholds[6] = {200, 150, 120, 90, 7, 128};
constexpr const char* kThresholdText = "200,150,120,90,7,128";

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class PanelctlTest : public ::testing::Test {
 protected:
  PanelctlTest() {
    dir_ = std::filesystem::temp_directory_path() / ("panelctl-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "panel");
  }
  ~PanelctlTest() override {
    EXPECT_THAT(read(path("panel/transcript.jsonl")), ::testing::Not(HasSubstr("\"violation\"")))
        << "the panel recorded a protocol violation";
    std::filesystem::remove_all(dir_);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs panelctl with `args` over the emulated panel configured by `env`.
  Outcome panelctl(const std::string& args, const std::string& env = "") {
    const std::string command =
        "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" PANELSIM_LIBRARY
        " PANELSIM_DIR=" + path("panel") + " " + env + " " PANELCTL_BINARY " " + args + " >" +
        path("out.txt") + " 2>" + path("err.txt");
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(path("out.txt")),
            read(path("err.txt"))};
  }

  // Writes the picture at `place` of `capture` (bottom-up BGR) as an RGB PNG.
  void writePng(const std::string& name, const std::uint8_t* capture, const PicturePlace& place) {
    std::vector<std::uint8_t> rgb(std::size_t(place.width) * place.height * 3);
    for (int y = 0; y < place.height; ++y) {
      const int row = place.firstRow + place.height - 1 - y;
      for (int x = 0; x < place.width; ++x) {
        const std::uint8_t* px = capture + (std::size_t(row) * place.stride + x) * 3;
        std::uint8_t* out = rgb.data() + (std::size_t(y) * place.width + x) * 3;
        out[0] = px[2];
        out[1] = px[1];
        out[2] = px[0];
      }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = place.width;
    image.height = place.height;
    image.format = PNG_FORMAT_RGB;
    ASSERT_TRUE(png_image_write_to_file(&image, path(name).c_str(), 0, rgb.data(), 0, nullptr));
  }

  std::vector<std::string> transcript() {
    std::vector<std::string> lines;
    std::istringstream in(read(path("panel/transcript.jsonl")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path dir_;
};

TEST_F(PanelctlTest, ConvertWritesTheFrameOfEveryConversion) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  for (const ConversionInfo& c : conversionTable()) {
    SCOPED_TRACE(std::string(c.name));
    const PicturePlace place = c.anySourceSize() ? stretchPicture(1366, 768)
                                                 : plainPicture(c.sourceWidth, c.sourceHeight);
    drawPicture(capture.data(), place, PictureKind::Text);
    writePng("in.png", capture.data(), place);
    const Outcome run = panelctl("convert " + path("in.png") + " --conv " + std::string(c.name) +
                             " --out " + path("frame.bin") + " --thresholds " + kThresholdText);
    ASSERT_EQ(run.status, 0) << run.err;

    std::vector<std::uint8_t> expected(2000000);
    referenceConvert(c.name, {capture.data(), kThresholds, place.width, place.height}, expected.data());
    const std::string frame = read(path("frame.bin"));
    ASSERT_EQ(frame.size(), frameBytes(c.format));
    const auto mismatch = std::mismatch(frame.begin(), frame.end(), expected.begin(),
                                        [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
    EXPECT_EQ(mismatch.first, frame.end()) << "first differing byte " << (mismatch.first - frame.begin());
  }
}

TEST_F(PanelctlTest, PreviewIsTheFrameAsThePanelShowsIt) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  const PicturePlace place = plainPicture(600, 800);
  drawPicture(capture.data(), place, PictureKind::Gradients);
  writePng("in.png", capture.data(), place);
  ASSERT_EQ(panelctl("convert " + path("in.png") + " --conv A16_S_H --out " + path("f.bin")).status, 0);
  ASSERT_EQ(panelctl("preview " + path("in.png") + " --conv A16_S_H --out " + path("v.png")).status, 0);
  const std::string frame = read(path("f.bin"));
  const auto expected = panelview::renderFrame(reinterpret_cast<const std::uint8_t*>(frame.data()),
                                               panelview::FrameFormat::Gray4);
  Picture view;
  ASSERT_TRUE(PngDecoder().decodePng(path("v.png"), view));
  ASSERT_EQ(view.width, 1600);
  ASSERT_EQ(view.height, 1200);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(view.bgr[i * 3], expected[i]) << "pixel " << i;
  }
}

TEST_F(PanelctlTest, ShowSendsOnlyTheBandsThatDiffer) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  const PicturePlace place = plainPicture(1600, 1200);
  fillPicture(capture.data(), place, 255, 255, 255);
  writePng("a.png", capture.data(), place);
  setPixel(capture.data(), place, 10, 700, 0, 0, 0);  // frame row 700: band 2
  writePng("b.png", capture.data(), place);

  const Outcome run = panelctl("show " + path("a.png") + " " + path("b.png") + " --conv A2_L");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("b.png: shown with A2_L"));
  const auto lines = transcript();
  ASSERT_EQ(lines.size(), 7u);
  for (int k = 0; k < 4; ++k) {
    EXPECT_THAT(lines[k], HasSubstr("\"code\":1,\"address\":" + std::to_string(0x500000 + k * 480000)));
  }
  EXPECT_THAT(lines[4], HasSubstr("\"code\":101,"));
  EXPECT_THAT(lines[5], HasSubstr("\"code\":1,\"address\":6202880,"));
  EXPECT_THAT(lines[6], HasSubstr("\"code\":101,"));

  Picture shown;
  ASSERT_TRUE(PngDecoder().decodePng(path("panel/panel.png"), shown));
  EXPECT_EQ(shown.bgr[(std::size_t(1199 - 700) * 1600 + 10) * 3], 0);  // upright
  EXPECT_EQ(shown.bgr[(std::size_t(700) * 1600 + 10) * 3], 255);
}

TEST_F(PanelctlTest, ProblemsGiveOneLineAndAFailingStatus) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  fillPicture(capture.data(), plainPicture(800, 600), 255, 255, 255);  // differs from a blank panel
  writePng("small.png", capture.data(), plainPicture(800, 600));
  std::ofstream(path("junk.png")) << "not a picture";
  const std::string small = path("small.png");
  struct Case {
    const char* name;
    std::string args, env;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {"missing file", "convert " + path("none.png") + " --conv A5_S --out " + path("f"), "", 1, "cannot read"},
      {"not a PNG", "convert " + path("junk.png") + " --conv A5_S --out " + path("f"), "", 1, "cannot read"},
      {"wrong size", "convert " + small + " --conv A2_L --out " + path("f"), "", 1, "A2_L takes 1600x1200"},
      {"unknown name", "convert " + small + " --conv A7_S --out " + path("f"), "", 2, "unknown conversion 'A7_S'"},
      {"bad thresholds", "convert " + small + " --conv A5_S --out " + path("f") + " --thresholds 1,2,3", "", 2, "bad thresholds"},
      {"threshold over 255", "show " + small + " --thresholds 1,2,3,4,5,256", "", 2, "bad thresholds"},
      {"unknown command", "flash " + small, "", 2, "unknown command 'flash'"},
      {"no panel", "status", "PANELSIM_DEVICES=0", 1, "no panel found"},
      {"failed transfer", "show " + small, "PANELSIM_FAIL=data@2:fail", 1, "failed (0x2000)"},
      {"mistyped fault", "status", "PANELSIM_FAIL=data@2:explode", 2, "PANELSIM_FAIL=data@2:explode is not"},
      {"unwritable output", "convert " + small + " --conv A5_S --out /nonexistent/f.bin", "", 1, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = panelctl(c.args, c.env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.err, HasSubstr(c.says));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST_F(PanelctlTest, StatusAndStoredPictures) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  fillPicture(capture.data(), plainPicture(800, 600), 255, 255, 255);
  writePng("start.png", capture.data(), plainPicture(800, 600));
  const Outcome status = panelctl("status", "PANELSIM_STATUS=0x06");
  ASSERT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "status 0x06: A16 toggle request, refresh request\n");
  ASSERT_EQ(panelctl("store-close " + path("start.png")).status, 0);
  ASSERT_EQ(panelctl("store-start " + path("start.png")).status, 0);
  const auto lines = transcript();
  EXPECT_THAT(lines.back(), HasSubstr("\"code\":109,\"address\":22020096,"));
  EXPECT_THAT(panelctl("--help").out, HasSubstr("store-close PICTURE"));
}

}  // namespace
