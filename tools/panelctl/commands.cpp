/*
 * Implements panelctl's commands on top of the driver's session state. Each run function checks
 * its options and returns 2 through usageError for a misuse, 1 through fail for a failure, and 0
 * on success. A picture is loaded for a conversion, either the one named with --conv or one chosen
 * by the picture's size. It is then converted and written out as a raw frame or a PNG preview, or
 * uploaded through the function that kUploads pairs with the conversion's name. The gray
 * thresholds from the options, or the defaults, are copied into the session before any conversion.
 */
#include "commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/bootup_image.h"
#include "common/session_state.h"
#include "device/device_link.h"
#include "device/frame_upload.h"
#include "panelview/frame_view.h"
#include "panelview/png_gray.h"
#include "picture_input.h"
#include "platform/platform.h"

namespace {

struct UploadByName {
  std::string_view name;
  ResultCode (*upload)();
};

constexpr UploadByName kUploads[] = {
    {"A16_L", OV_A16_L},       {"A2_L", OV_A2_L},         {"A5_S", OV_A5_S},
    {"A2_S", OV_A2_S},         {"A16_S", OV_A16_S},       {"A16_L_H", OV_A16_L_H},
    {"A2_L_H", OV_A2_L_H},     {"A5_S_H", OV_A5_S_H},     {"A2_S_H", OV_A2_S_H},
    {"A16_S_H", OV_A16_S_H},   {"A5_L", OV_A5_L},         {"A2_Resize", OV_A2_Resize},
    {"A5_Resize", OV_A5_Resize}, {"A16_Resize", OV_A16_Resize},
};

// A linear search by exact name; a name missing from kUploads gives nullptr.
ResultCode (*uploadFor(std::string_view name))() {
  for (const auto& u : kUploads) {
    if (u.name == name) return u.upload;
  }
  return nullptr;
}

void applyThresholds(const Options& o) {
  // The given thresholds replace every entry, and without them the defaults do.
  const auto& t = o.thresholds ? *o.thresholds : kDefaultGrayThresholds;
  for (std::size_t i = 0; i < t.size(); ++i) session().grayThresholds[i] = t[i];
}

std::string codeText(ResultCode r) {
  char text[16];
  // Four hex digits at least; for example, code 5 becomes "0x0005".
  std::snprintf(text, sizeof text, "0x%04x", r);
  return text;
}

// Written the way a shell redirection writes: through a symbolic link, into a
// FIFO or a device; never by replacing what is at `path`. The platform opens
// it, so that a UTF-8 path reaches Windows whole.
bool writeFile(const std::string& path, const std::uint8_t* bytes, std::size_t size,
               std::string& error) {
  std::FILE* f = platform().files->open(path, "wb");
  const bool written = f && std::fwrite(bytes, 1, size, f) == size;
  // errno is saved before fclose can change it. A failed write reports the write's errno, and a
  // failed close after a good write reports the close's errno.
  const int writeErrno = errno;
  const bool closed = f && std::fclose(f) == 0;
  if (written && closed) return true;
  error = "cannot write '" + path + "': " + std::strerror(written ? errno : writeErrno);
  return false;
}

bool openPanel() { return OV_OpenDevice() != nullptr; }

std::string describeStatus(std::uint8_t s) {
  std::string text;
  // The mode bits and the refresh bit are read separately. An A2 toggle with refresh gives "A2
  // toggle request, refresh request", and status 0 gives "no request".
  switch (s & panel::kStatusModeMask) {
    case panel::kStatusToggleA2: text = "A2 toggle request"; break;
    case panel::kStatusToggleA16: text = "A16 toggle request"; break;
    default: break;
  }
  if (s & panel::kStatusRefresh) text += text.empty() ? "refresh request" : ", refresh request";
  return text.empty() ? "no request" : text;
}

// Loads one picture, chosen conversion or by its size, and sends it.
bool showPicture(const std::string& path, const ConversionInfo* conversion, std::string& error) {
  // Without --conv the picture's size decides the conversion. A size with no matching conversion
  // stops here and suggests a Resize conversion.
  if (!conversion) {
    int w = 0, h = 0;
    if (!pictureSize(path, w, h, error)) return false;
    conversion = conversionForSize(w, h);
    if (!conversion) {
      error = "'" + path + "' is " + std::to_string(w) + "x" + std::to_string(h) +
              ", not a panel size; choose a Resize conversion with --conv";
      return false;
    }
  }
  if (!loadPictureFor(path, *conversion, error)) return false;
  const ResultCode r = uploadFor(conversion->name)();
  if (r != kOk) {
    error = "sending '" + path + "' to the panel failed (" + codeText(r) + ")";
    return false;
  }
  // The name is a string_view, so its length is passed explicitly with %.*s.
  std::printf("%s: shown with %.*s\n", path.c_str(), int(conversion->name.size()),
              conversion->name.data());
  return true;
}

}  // namespace

int fail(const std::string& message) {
  std::fprintf(stderr, "panelctl: %s\n", message.c_str());
  return 1;
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "panelctl: %s (see panelctl --help)\n", message.c_str());
  return 2;
}

int runConvert(const Options& o, bool preview) {
  // The checks run in order (one picture, then --conv, then --out, then a known conversion), so
  // only the first problem found is reported.
  if (o.pictures.size() != 1) return usageError(o.command + " takes one picture");
  if (o.conversion.empty()) return usageError(o.command + " needs --conv NAME");
  if (o.out.empty()) return usageError(o.command + " needs --out FILE");
  const ConversionInfo* conversion = findConversion(o.conversion);
  if (!conversion) return usageError("unknown conversion '" + o.conversion + "'");
  applyThresholds(o);
  std::string error;
  if (!loadPictureFor(o.pictures[0], *conversion, error)) return fail(error);
  // convert fills the session's frame buffer, which holds frameBytes(format) bytes for the chosen
  // format.
  conversion->convert();
  const std::uint8_t* bytes = session().frameBuffer.get();
  if (!preview) {
    return writeFile(o.out, bytes, frameBytes(conversion->format), error) ? 0 : fail(error);
  }
  // The preview renders the frame back into a gray picture at the panel's size. Mono1 stays Mono1
  // and every other format is rendered as Gray4.
  const auto view = panelview::renderFrame(bytes, conversion->format == FrameFormat::Mono1
                                                           ? panelview::FrameFormat::Mono1
                                                           : panelview::FrameFormat::Gray4);
  std::vector<std::uint8_t> png;
  if (!panelview::encodeGrayPng(view, panelview::kWidth, panelview::kHeight, png)) {
    return fail("cannot encode the preview of '" + o.pictures[0] + "'");
  }
  return writeFile(o.out, png.data(), png.size(), error) ? 0 : fail(error);
}

int runShow(const Options& o) {
  if (o.pictures.empty()) return usageError("show takes at least one picture");
  const ConversionInfo* chosen = nullptr;
  // An empty --conv leaves chosen null, so each picture picks its own conversion by size. A name
  // that is given must be known, or the whole command stops before the panel is opened.
  if (!o.conversion.empty() && !(chosen = findConversion(o.conversion))) {
    return usageError("unknown conversion '" + o.conversion + "'");
  }
  applyThresholds(o);
  // The panel is opened once and then serves every picture in turn.
  if (!openPanel()) return fail("no panel found");
  // A picture that fails is reported and the show goes on: the next upload
  // also resends what the failed one may have left on the panel.
  int status = 0;
  for (const std::string& path : o.pictures) {
    std::string error;
    // fail returns 1, so a single failed picture makes the exit status 1 while the later pictures
    // are still shown.
    if (!showPicture(path, chosen, error)) status = fail(error);
  }
  return status;
}

int runStatus(const Options& o) {
  if (!o.pictures.empty()) return usageError("status takes no arguments");
  if (!openPanel()) return fail("no panel found");
  std::uint8_t s = 0;
  // The status byte is printed first and only then answered, so the request shows even when acting
  // on it fails.
  const ResultCode asked = QueryPanelStatus(s);
  if (asked != kOk) return fail("status query failed (" + codeText(asked) + ")");
  std::printf("status 0x%02x: %s\n", s, describeStatus(s).c_str());
  const ResultCode acted = ActOnPanelStatus(s);
  if (acted != kOk) return fail("answering the panel's request failed (" + codeText(acted) + ")");
  return 0;
}

int runStore(const Options& o, int index) {
  if (o.pictures.size() != 1) return usageError(o.command + " takes one picture");
  if (!openPanel()) return fail("no panel found");
  // kErrImageMissing means the file could not be read as a PNG. Any other failure is reported with
  // its code in hex.
  const ResultCode r = SendBootupImageFile(index, o.pictures[0]);
  if (r == kErrImageMissing) return fail("cannot read '" + o.pictures[0] + "' as a PNG picture");
  if (r != kOk) return fail("storing the picture failed (" + codeText(r) + ")");
  return 0;
}
