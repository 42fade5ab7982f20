// Windows: the gray PNG written by the system's own codec (WIC).
#include <wincodec.h>

#include "panelview/png_gray.h"
#include "platform/win32/com_ref.h"
#include "platform/win32/utf16.h"

namespace panelview {

namespace {

bool createFactory(ComRef<IWICImagingFactory>& factory) {
  // COM must already be initialized on this thread; both callers hold a ComScope first.
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory.put())));
}

bool validPicture(const std::vector<std::uint8_t>& pixels, int width, int height) {
  return width > 0 && height > 0 && pixels.size() >= std::size_t(width) * height;
}

// The encoder must be created and bound to the stream, and the frame created, initialized and
// sized, all in that order before the pixel format is set.
bool encode(IWICImagingFactory* factory, IStream* stream, const std::vector<std::uint8_t>& pixels,
            int width, int height) {
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> frame;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  // SetPixelFormat may write back a nearest supported format, and any format other than 8-bit gray
  // would misread the buffer.
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppGray) return false;
  auto* data = const_cast<BYTE*>(pixels.data());
  // The stride is width bytes and the buffer size is width * height. The frame must be committed
  // before the encoder.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width),
                                      static_cast<UINT>(std::size_t(width) * height), data)) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool encodeToFile(IWICImagingFactory* factory, const std::wstring& path,
                  const std::vector<std::uint8_t>& pixels, int width, int height) {
  ComRef<IWICStream> stream;
  return SUCCEEDED(factory->CreateStream(stream.put())) &&
         SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         encode(factory, stream.get(), pixels, width, height);
}

}  // namespace

bool encodeGrayPng(const std::vector<std::uint8_t>& pixels, int width, int height,
                   std::vector<std::uint8_t>& png) {
  if (!validPicture(pixels, width, height)) return false;
  // The ComScope is declared first, so every ComRef below is released before COM is uninitialized.
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  ComRef<IStream> memory;
  // With TRUE, the stream owns this memory and frees it on release, so the bytes are copied while
  // `memory` is still alive.
  HGLOBAL bytes = nullptr;
  STATSTG stat{};
  if (!createFactory(factory) || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.put())) ||
      !encode(factory.get(), memory.get(), pixels, width, height) ||
      FAILED(memory->Stat(&stat, STATFLAG_NONAME)) ||
      FAILED(GetHGlobalFromStream(memory.get(), &bytes))) {
    return false;
  }
  const void* data = GlobalLock(bytes);
  if (!data) return false;
  const auto* first = static_cast<const std::uint8_t*>(data);
  png.assign(first, first + stat.cbSize.QuadPart);
  GlobalUnlock(bytes);
  return true;
}

bool writeGrayPng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height) {
  if (!validPicture(pixels, width, height)) return false;
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  if (!createFactory(factory)) return false;
  // Written beside the target and renamed, so a reader never sees half a file.
  const std::wstring target = toUtf16(path);
  const std::wstring partial = target + L".part";
  // MOVEFILE_REPLACE_EXISTING lets the rename replace a file already at the target.
  return encodeToFile(factory.get(), partial, pixels, width, height) &&
         MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace panelview
