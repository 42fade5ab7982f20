// Windows: the gray PNG written by the system's own codec (WIC).
#include <wincodec.h>

#include "panelview/png_gray.h"
#include "platform/win32/com_ref.h"
#include "platform/win32/utf16.h"

namespace panelview {

namespace {

bool encode(IWICImagingFactory* factory, const std::wstring& path,
            const std::vector<std::uint8_t>& pixels, int width, int height) {
  ComRef<IWICStream> stream;
  ComRef<IWICBitmapEncoder> encoder;
  ComRef<IWICBitmapFrameEncode> frame;
  if (FAILED(factory->CreateStream(stream.put())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.put())) ||
      FAILED(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.put(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height)))) {
    return false;
  }
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  if (FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat8bppGray) return false;
  auto* data = const_cast<BYTE*>(pixels.data());
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), static_cast<UINT>(width),
                                      static_cast<UINT>(std::size_t(width) * height), data)) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool writeGrayPng(const std::string& path, const std::vector<std::uint8_t>& pixels, int width,
                  int height) {
  if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * height) return false;
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.put())))) {
    return false;
  }
  // Written beside the target and renamed, so a reader never sees half a file.
  const std::wstring target = toUtf16(path);
  const std::wstring partial = target + L".part";
  return encode(factory.get(), partial, pixels, width, height) &&
         MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace panelview
