#pragma once

// A simulated video miniport: a configurable mode list, mapped video memory, pointer
// capabilities, and failures or wrong-size answers on demand. Every request is recorded.
#include <map>
#include <memory>
#include <vector>

#include "display/ddi/video_requests.h"

namespace sim {

inline constexpr DWORD kErrorInvalidParameter = 87;

struct Request {
  DWORD code;
  std::vector<BYTE> input;
  DWORD cjOutput;
  DWORD status;  // what the miniport answered
};

// The video memory one map request handed out. Each request gets memory of its own
// at an address of its own, so one device's unmap leaves another's mapping alone.
struct Mapping {
  std::vector<BYTE> memory;
  bool live = true;
};

class Miniport {
 public:
  // The mode list and the record length the miniport reports for it.
  std::vector<VIDEO_MODE_INFORMATION> modes;
  ULONG modeInformationLength = sizeof(VIDEO_MODE_INFORMATION);
  VIDEO_POINTER_CAPABILITIES pointerCaps{};

  // Video memory of each mapping; 0 sizes it for the largest mode. The frame buffer
  // starts frameBufferOffset bytes into it.
  size_t videoMemoryBytes = 0;
  size_t frameBufferOffset = 0;
  ULONG frameBufferLength = 0;  // 0: the rest of video memory

  std::map<DWORD, DWORD> failures;     // request code -> error it answers with
  std::map<DWORD, DWORD> answerSizes;  // request code -> bytes it claims to return

  // What the requests left behind.
  std::vector<Request> requests;
  std::vector<std::unique_ptr<Mapping>> mappings;  // every mapping made, in order
  bool modeSet = false;
  ULONG currentMode = 0;
  VIDEO_CLUTDATA colorRegisters[256] = {};
  std::vector<BYTE> pointerAttributes;  // the last buffer set
  bool pointerVisible = false;
  VIDEO_POINTER_POSITION pointerPosition{};

  HANDLE handle() { return this; }
  // The frame buffer of the latest mapping.
  BYTE* frameBuffer() { return mappings.back()->memory.data() + frameBufferOffset; }
  size_t liveMappings() const;
  // Ends every mapping, as closing the device does; for tests whose driver cannot.
  void unmapAll();
  std::vector<const Request*> requestsFor(DWORD code) const;
  size_t countOf(DWORD code) const { return requestsFor(code).size(); }

  DWORD control(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
                DWORD* pcjReturned);

 private:
  DWORD answer(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
               DWORD* pcjReturned);
  size_t largestModeBytes() const;
  // A shape within the maxima, with rows of 32-bit pixels, that the buffer holds: the
  // header, the AND mask ((w + 7) / 8 bytes a row), then the pixels from a 4-byte boundary.
  bool takesPointerShape(const VIDEO_POINTER_ATTRIBUTES& shape, DWORD cjIn) const;
};

// A linear, single-plane graphics mode with the masks and DAC of its depth.
VIDEO_MODE_INFORMATION mode(ULONG index, ULONG width, ULONG height, ULONG bits,
                            ULONG frequency = 60);

}  // namespace sim
