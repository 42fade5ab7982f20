// panelctl as a user runs it: a separate process, with the emulated panel
// preloaded in place of libusb.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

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
#include "support/png_writer.h"
#include "support/usb_library_answers.h"

using ::testing::HasSubstr;

namespace {

// Room for the largest picture, 1600 × 1200 pixels at three bytes each, which is 5,760,000 bytes.
// Smaller pictures are placed inside the same buffer.
constexpr std::size_t kCaptureBytes = 1600 * 1200 * 3;
// The same thresholds go to panelctl as text and to the reference conversion as bytes, so the two
// forms must list the same values in the same order.
constexpr std::uint8_t kThresholds[6] = {200, 150, 120, 90, 7, 128};
constexpr const char* kThresholdText = "200,150,120,90,7,128";

// status is the exit code, or -1 when the process did not exit normally. out and err hold its
// captured output streams.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

class PanelctlTest : public ::testing::Test {
 protected:
  PanelctlTest() {
    // One directory per test process keeps parallel runs apart. It is cleared first in case an
    // earlier run left it behind. Its panel subdirectory is where the emulated panel writes its
    // transcript and picture.
    dir_ = std::filesystem::temp_directory_path() / ("panelctl-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "panel");
  }
  ~PanelctlTest() override {
    // Each test ends by checking that the panel saw no protocol violation. When no transcript was
    // written, read returns an empty string and the check passes.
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

  // Runs panelctl with `args` over the emulated panel configured by `env`
  // (on instant timing unless `env` says otherwise), after the shell
  // commands in `limits`.
  Outcome panelctl(const std::string& args, const std::string& env = "",
                   const std::string& limits = "") {
    // env comes after the default timing, so an assignment such as PANELSIM_TIMING=fast overrides
    // it, since the shell takes the last assignment of a name. limits runs first in the same
    // shell, so a ulimit applies to panelctl. Both output streams go to files that are read back.
    const std::string command =
        limits + "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" PANELSIM_LIBRARY
        " PANELSIM_DIR=" + path("panel") + " PANELSIM_TIMING=instant " + env + " " PANELCTL_BINARY " " + args + " >" +
        path("out.txt") + " 2>" + path("err.txt");
    // std::system returns a wait status. A process killed by a signal, such as on exceeding the
    // memory limit, yields -1.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(path("out.txt")),
            read(path("err.txt"))};
  }

  // Writes the picture at `place` of `capture` (bottom-up BGR) as an RGB PNG.
  void writePng(const std::string& name, const std::uint8_t* capture, const PicturePlace& place) {
    // Output rows are packed at width × 3 bytes, which the zero row stride given to libpng
    // assumes.
    std::vector<std::uint8_t> rgb(std::size_t(place.width) * place.height * 3);
    for (int y = 0; y < place.height; ++y) {
      // The capture is bottom-up, so output row y comes from capture row firstRow + height - 1 -
      // y. With height 600 and firstRow 0, the top output row reads capture row 599.
      const int row = place.firstRow + place.height - 1 - y;
      for (int x = 0; x < place.width; ++x) {
        // place.stride counts pixels, so the byte offset is (row × stride + x) × 3.
        const std::uint8_t* px = capture + (std::size_t(row) * place.stride + x) * 3;
        std::uint8_t* out = rgb.data() + (std::size_t(y) * place.width + x) * 3;
        // Swaps the BGR order of the capture to the RGB order the PNG expects.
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
  // Conversions that take any source size get a 1366 × 768 picture stretched into the capture. The
  // others get their own fixed size.
  for (const ConversionInfo& c : conversionTable()) {
    SCOPED_TRACE(std::string(c.name));
    const PicturePlace place = c.anySourceSize() ? stretchPicture(1366, 768)
                                                 : plainPicture(c.sourceWidth, c.sourceHeight);
    drawPicture(capture.data(), place, PictureKind::Text);
    writePng("in.png", capture.data(), place);
    const Outcome run = panelctl("convert " + path("in.png") + " --conv " + std::string(c.name) +
                             " --out " + path("frame.bin") + " --thresholds " + kThresholdText);
    ASSERT_EQ(run.status, 0) << run.err;

    // 2,000,000 bytes is more than the frame needs. Only the first frame-sized part takes part,
    // since std::mismatch stops at the end of the frame.
    std::vector<std::uint8_t> expected(2000000);
    referenceConvert(c.name, {capture.data(), kThresholds, place.width, place.height}, expected.data());
    const std::string frame = read(path("frame.bin"));
    // The size is checked first so the byte comparison covers the whole expected frame.
    ASSERT_EQ(frame.size(), frameBytes(c.format));
    const auto mismatch = std::mismatch(frame.begin(), frame.end(), expected.begin(),
                                        [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
    // Reports the offset of the first byte that differs.
    EXPECT_EQ(mismatch.first, frame.end()) << "first differing byte " << (mismatch.first - frame.begin());
  }
}

TEST_F(PanelctlTest, PreviewIsTheFrameAsThePanelShowsIt) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  const PicturePlace place = plainPicture(600, 800);
  drawPicture(capture.data(), place, PictureKind::Gradients);
  writePng("in.png", capture.data(), place);
  // The same picture goes through the same conversion for both commands, so the preview must equal
  // this frame's rendering.
  ASSERT_EQ(panelctl("convert " + path("in.png") + " --conv A16_S_H --out " + path("f.bin")).status, 0);
  ASSERT_EQ(panelctl("preview " + path("in.png") + " --conv A16_S_H --out " + path("v.png")).status, 0);
  const std::string frame = read(path("f.bin"));
  const auto expected = panelview::renderFrame(reinterpret_cast<const std::uint8_t*>(frame.data()),
                                               panelview::FrameFormat::Gray4);
  Picture view;
  ASSERT_TRUE(PngDecoder().decodePng(path("v.png"), view, 1600, 1200));
  ASSERT_EQ(view.width, 1600);
  ASSERT_EQ(view.height, 1200);
  // Only the first channel of each pixel is compared with the rendered gray value.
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

  // a.png is shown first on the blank panel, and b.png after it.
  const Outcome run = panelctl("show " + path("a.png") + " " + path("b.png") + " --conv A2_L");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("b.png: shown with A2_L"));
  const auto lines = transcript();
  // Seven records: the four bands of a.png and one code-101 record, then only band 2 for b.png and
  // another code-101 record.
  ASSERT_EQ(lines.size(), 7u);
  for (int k = 0; k < 4; ++k) {
    // The k-th band is written at 0x500000 + k × 480000.
    EXPECT_THAT(lines[k], HasSubstr("\"code\":1,\"address\":" + std::to_string(0x500000 + k * 480000)));
  }
  EXPECT_THAT(lines[4], HasSubstr("\"code\":101,"));
  // 6202880 is 5242880 + 2 × 480000, which is band 2's address by the same formula.
  EXPECT_THAT(lines[5], HasSubstr("\"code\":1,\"address\":6202880,"));
  EXPECT_THAT(lines[6], HasSubstr("\"code\":101,"));

  Picture shown;
  ASSERT_TRUE(PngDecoder().decodePng(path("panel/panel.png"), shown, 1600, 1200));
  // Decoded rows run bottom-up like the capture, so picture row 700 is stored at index 1199 - 700
  // = 499. Black there and white at stored row 700 show that the panel picture was not flipped.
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
  // Usage mistakes exit with 2: an unknown conversion or command, malformed thresholds, or a
  // mistyped emulator setting. Failures while running exit with 1: a missing or unreadable
  // picture, a wrong size, no panel, a failed transfer, or an output that cannot be written.
  const Case cases[] = {
      {"missing file", "convert " + path("none.png") + " --conv A5_S --out " + path("f"), "", 1, "cannot read"},
      {"not a PNG", "convert " + path("junk.png") + " --conv A5_S --out " + path("f"), "", 1, "cannot read"},
      {"wrong size", "convert " + small + " --conv A2_L --out " + path("f"), "", 1, "A2_L takes 1600x1200"},
      {"unknown name", "convert " + small + " --conv A7_S --out " + path("f"), "", 2, "unknown conversion 'A7_S'"},
      {"bad thresholds", "convert " + small + " --conv A5_S --out " + path("f") + " --thresholds 1,2,3", "", 2, "bad thresholds"},
      {"threshold over 255", "show " + small + " --thresholds 1,2,3,4,5,256", "", 2, "bad thresholds"},
      {"unknown command", "flash " + small, "", 2, "unknown command 'flash'"},
      {"no panel", "status", "PANELSIM_DEVICES=0", 1, "no panel found"},
      {"failed transfer", "show " + small, "PANELSIM_FAIL=data@2:stall", 1, "failed (0x2000)"},
      {"mistyped fault", "status", "PANELSIM_FAIL=data@2:explode", 2, "PANELSIM_FAIL=data@2:explode is not"},
      {"mistyped timing", "status", "PANELSIM_TIMING=fast", 2, "PANELSIM_TIMING=fast is not real or instant"},
      {"node the user may not read", "status", "PANELSIM_ACCESS=none", 1, "no panel found"},
      {"mistyped node access", "status", "PANELSIM_ACCESS=rw", 2, "PANELSIM_ACCESS=rw is not"},
      {"unwritable output", "convert " + small + " --conv A5_S --out /nonexistent/f.bin", "", 1, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = panelctl(c.args, c.env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_THAT(run.err, HasSubstr(c.says));
    // Every one of these failures prints exactly one line on the error stream.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

// The device link's own word on a node it opened read-only, as libusb-0.1 does.
TEST_F(PanelctlTest, ANodeOnlyReadableCannotBeConfigured) {
  // Here the link's own message comes before panelctl's, so two error lines appear, unlike the
  // other failures.
  const Outcome run = panelctl("status", "PANELSIM_ACCESS=read-only");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "错误: 打开USB接口后不能配置该接口!\npanelctl: no panel found\n");
}

TEST_F(PanelctlTest, StatusAndStoredPictures) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  fillPicture(capture.data(), plainPicture(800, 600), 255, 255, 255);
  writePng("start.png", capture.data(), plainPicture(800, 600));
  // The status byte is printed together with the requests it holds.
  const Outcome status = panelctl("status", "PANELSIM_STATUS=0x06");
  EXPECT_EQ(status.err, "");
  ASSERT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "status 0x06: A16 toggle request, refresh request\n");
  // The last transcript record after store-start has code 109 at address 22020096.
  ASSERT_EQ(panelctl("store-close " + path("start.png")).status, 0);
  ASSERT_EQ(panelctl("store-start " + path("start.png")).status, 0);
  const auto lines = transcript();
  EXPECT_THAT(lines.back(), HasSubstr("\"code\":109,\"address\":22020096,"));
  EXPECT_THAT(panelctl("--help").out, HasSubstr("store-close PICTURE"));
}

// Asked what it is, it answers without looking for a panel.
TEST_F(PanelctlTest, HelpAndVersionNeedNoPanel) {
  // With no device on the bus, both still succeed. The empty transcript shows the panel was never
  // touched.
  const Outcome version = panelctl("--version", "PANELSIM_DEVICES=0");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "panelctl " KELVARO_VERSION "\n");
  EXPECT_EQ(version.err, "");
  const Outcome help = panelctl("--help", "PANELSIM_DEVICES=0");
  EXPECT_EQ(help.status, 0);
  EXPECT_THAT(help.out, HasSubstr("panelctl --help | --version"));
  EXPECT_EQ(transcript().size(), 0u);
}

// A slideshow over a flaky cable: the failed picture and the unreadable one
// are reported, the others shown, and the panel ends with the last picture
// whole, though the failed upload had left part of its picture on the panel.
TEST_F(PanelctlTest, ShowGoesOnAfterAPictureFails) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  const PicturePlace place = plainPicture(1600, 1200);
  fillPicture(capture.data(), place, 255, 255, 255);
  writePng("a.png", capture.data(), place);
  setPixel(capture.data(), place, 10, 100, 0, 0, 0);  // bands 0 and 1
  setPixel(capture.data(), place, 10, 400, 0, 0, 0);
  writePng("b.png", capture.data(), place);
  fillPicture(capture.data(), place, 255, 255, 255);
  setPixel(capture.data(), place, 10, 1000, 0, 0, 0);  // band 3
  writePng("c.png", capture.data(), place);

  // The fault falls on the transfer after five pieces' worth of writes, each piece taking
  // transfersOfWrite(60000) transfers.
  const Outcome run = panelctl("show " + path("a.png") + " " + path("b.png") + " " +
                                   path("none.png") + " " + path("a.png") + " " + path("c.png"),
                               // b's second piece: after a's four, b's first
                               "PANELSIM_FAIL=data#1@" + std::to_string(5 * transfersOfWrite(60000) + 1) + ":stall");
  // One failed picture makes the exit status 1, yet the run still goes on with the remaining
  // names.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "panelctl: sending '" + path("b.png") + "' to the panel failed (0x2000)\n" +
                         "panelctl: cannot read '" + path("none.png") + "' as a PNG picture\n");
  // Only pictures that reached the panel are listed on standard output. Rows 100 and 400 end white
  // even though b.png's partial upload had reached the panel.
  EXPECT_EQ(run.out, path("a.png") + ": shown with A5_L\n" + path("a.png") +
                         ": shown with A5_L\n" + path("c.png") + ": shown with A5_L\n");
  Picture shown;
  ASSERT_TRUE(PngDecoder().decodePng(path("panel/panel.png"), shown, 1600, 1200));
  // Same bottom-up indexing as the decoded preview: picture row r is stored at index 1199 - r.
  const auto at = [&](int x, int row) { return shown.bgr[(std::size_t(1199 - row) * 1600 + x) * 3]; };
  EXPECT_EQ(at(10, 100), 255);
  EXPECT_EQ(at(10, 400), 255);
  EXPECT_EQ(at(10, 1000), 0);
}

TEST_F(PanelctlTest, StatusSaysWhatFailed) {
  struct Case {
    const char* name;
    const char* env;
    int status;
    std::string out, err;
    // Left null for the cases where no violation is expected.
    const char* violation = nullptr;  // what the fault makes unavoidable
  };
  // For the refresh case, kStalledPacketSeen picks the expectation: 0x2000 and no violation when
  // it is set, otherwise 0x2001 and one violation.
  const Case cases[] = {
      {"query's wrapper fails", "PANELSIM_FAIL=cbw:fail", 1, "", "panelctl: status query failed (0x2000)\n"},
      // The link cannot tell a failed reply from a late one and reads the
      // status wrapper the aborted query no longer owes.
      {"reply stalls", "PANELSIM_FAIL=reply:stall", 1, "", "panelctl: status query failed (0x2001)\n",
       "\"violation\":\"read with no command in flight\""},
      {"reply's status wrapper is missing", "PANELSIM_FAIL=csw:missing", 1, "",
       "panelctl: status query failed (0x2001)\n"},
      {"the refresh it asked for fails", "PANELSIM_STATUS=0x04 PANELSIM_FAIL=zlp#125:stall", 1,
       "status 0x04: refresh request\n",
       std::string("panelctl: answering the panel's request failed ") + (kStalledPacketSeen ? "(0x2000)\n" : "(0x2001)\n"),
       kStalledPacketSeen ? nullptr : "\"violation\":\"read with no command in flight\""},
      {"nothing asked", "", 0, "status 0x00: no request\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = panelctl("status", c.env);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    const std::string transcript = read(path("panel/transcript.jsonl"));
    // Counts every occurrence of the violation key, so there must be exactly one when a violation
    // is expected and none otherwise.
    std::size_t violations = 0;
    for (std::size_t at = transcript.find("\"violation\""); at != std::string::npos;
         at = transcript.find("\"violation\"", at + 1))
      ++violations;
    EXPECT_EQ(violations, c.violation ? 1u : 0u) << transcript;
    if (c.violation) {
      EXPECT_THAT(transcript, HasSubstr(c.violation));
    }
    // Removing the transcript gives each case a fresh one. It also keeps the expected violations
    // from failing the fixture's final check.
    std::filesystem::remove(path("panel/transcript.jsonl"));
  }
}

// The preview is written into what is at the path, as a shell redirection
// would: a link stays a link, a FIFO a FIFO.
TEST_F(PanelctlTest, PreviewWritesThroughWhatIsAtThePath) {
  std::vector<std::uint8_t> capture(kCaptureBytes);
  fillPicture(capture.data(), plainPicture(800, 600), 255, 255, 255);
  writePng("in.png", capture.data(), plainPicture(800, 600));
  const std::string preview = "preview " + path("in.png") + " --conv A5_S --out ";
  // The first four bytes of any PNG file.
  const std::string pngSignature = "\x89PNG";

  std::ofstream(path("target.png")) << "old";
  // Writing through the link leaves it a link and puts the PNG into its target, replacing "old".
  std::filesystem::create_symlink(path("target.png"), path("link.png"));
  Outcome run = panelctl(preview + path("link.png"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.png")));
  EXPECT_EQ(read(path("target.png")).substr(0, 4), pngSignature);

  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
  // The reader is opened without blocking before panelctl runs, so panelctl's open for writing
  // finds a reader and does not wait for one.
  const int reader = ::open(path("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);  // room for the whole preview
  // The pipe was enlarged so the whole preview fits while nobody reads it. Without that, panelctl
  // would block on a full pipe.
  run = panelctl(preview + path("pipe"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::is_fifo(path("pipe")));
  char head[4] = {};
  // The preview's first four bytes are waiting in the pipe.
  EXPECT_EQ(::read(reader, head, sizeof head), 4);
  ::close(reader);
  EXPECT_EQ(std::string(head, 4), pngSignature);

  std::filesystem::create_directory(path("folder"));
  // A directory cannot be written as a file. The run exits with status 1, prints one line with the
  // system's reason, and leaves the directory in place.
  run = panelctl(preview + path("folder"));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "panelctl: cannot write '" + path("folder") + "': Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(path("folder")));
}

// The size is read from the header: a small file of a huge picture is refused
// before anything is decoded, within a memory limit it would otherwise break.
TEST_F(PanelctlTest, AHugePictureIsRefusedFromItsHeader) {
  // An 8192 × 8192 gray picture decoded at three bytes a pixel would need 8192 × 8192 × 3 =
  // 201,326,592 bytes. That is above the 150000 KB (153,600,000 bytes) that ulimit -v allows, so
  // only a refusal made from the header can pass.
  ASSERT_TRUE(writeTestPng(path("huge.png"), {8192, 8192, 8, PNG_COLOR_TYPE_GRAY},
                           [](int, std::vector<std::uint16_t>& s) { std::fill(s.begin(), s.end(), 255); }));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limits;  // the sanitizers reserve more address space than any limit
#else
  const std::string limits = "ulimit -v 150000; ";
#endif
  const std::string huge = path("huge.png");
  struct Case {
    std::string args;
    const char* says;
  };
  // A fixed-size conversion names the picture's size and its own, a resizing one names its largest
  // size, and show says the size is not a panel size.
  const Case cases[] = {
      {"convert " + huge + " --conv A5_S --out " + path("f"), "is 8192x8192; A5_S takes 800x600"},
      {"convert " + huge + " --conv A5_Resize --out " + path("f"), "A5_Resize takes at most 1600x1200"},
      {"show " + huge, "is 8192x8192, not a panel size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome run = panelctl(c.args, "", limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.err, HasSubstr(c.says));
    // The refusal is a single line, as with the other failures.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

}  // namespace
