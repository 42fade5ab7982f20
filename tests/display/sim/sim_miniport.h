#pragma once

// A simulated video miniport: a configurable mode list, mapped video memory, pointer
// capabilities, and failures or wrong-size answers on demand. Every request is recorded.
#include <map>
#include <vector>

#include "display/ddi/video_requests.h"

namespace sim {

inline constexpr DWORD kErrorInvalidParameter = 87;

struct Request {
  DWORD code;
  std::vector<BYTE> input;
  DWORD cjOutput;
};

class Miniport {
 public:
  // The mode list and the record length the miniport reports for it.
  std::vector<VIDEO_MODE_INFORMATION> modes;
  ULONG modeInformationLength = sizeof(VIDEO_MODE_INFORMATION);
  VIDEO_POINTER_CAPABILITIES pointerCaps{};

  // Video memory; 0 sizes it for the largest mode. The frame buffer starts
  // frameBufferOffset bytes into it.
  size_t videoMemoryBytes = 0;
  size_t frameBufferOffset = 0;
  ULONG frameBufferLength = 0;  // 0: the rest of video memory

  std::map<DWORD, DWORD> failures;     // request code -> error it answers with
  std::map<DWORD, DWORD> answerSizes;  // request code -> bytes it claims to return

  // What the requests left behind.
  std::vector<Request> requests;
  std::vector<BYTE> videoMemory;
  bool mapped = false;
  bool modeSet = false;
  ULONG currentMode = 0;
  VIDEO_CLUTDATA colorRegisters[256] = {};
  std::vector<BYTE> pointerAttributes;  // the last buffer set
  bool pointerVisible = false;
  VIDEO_POINTER_POSITION pointerPosition{};

  HANDLE handle() { return this; }
  BYTE* frameBuffer() { return videoMemory.data() + frameBufferOffset; }
  std::vector<const Request*> requestsFor(DWORD code) const;
  size_t countOf(DWORD code) const { return requestsFor(code).size(); }

  DWORD control(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
                DWORD* pcjReturned);

 private:
  DWORD answer(DWORD code, const void* pvIn, DWORD cjIn, void* pvOut, DWORD cjOut,
               DWORD* pcjReturned);
  size_t largestModeBytes() const;
};

// A linear, single-plane graphics mode with the masks and DAC of its depth.
VIDEO_MODE_INFORMATION mode(ULONG index, ULONG width, ULONG height, ULONG bits,
                            ULONG frequency = 60);

}  // namespace sim
