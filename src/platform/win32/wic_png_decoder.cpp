#include "platform/win32/wic_png_decoder.h"

#include <wincodec.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/win32/com_ref.h"
#include "platform/win32/utf16.h"

namespace {

// Far beyond any screen; refuses files that would take gigabytes to decode.
constexpr UINT kMaxSide = 8192;

// The first frame of a PNG file, or nothing when the file is not one.
bool openPngFrame(IWICImagingFactory* factory, const std::string& path,
                  ComRef<IWICBitmapFrameDecode>& frame, UINT& width, UINT& height) {
  ComRef<IWICBitmapDecoder> decoder;
  GUID container{};
  return SUCCEEDED(factory->CreateDecoderFromFilename(toUtf16(path).c_str(), nullptr, GENERIC_READ,
                                                      WICDecodeMetadataCacheOnDemand,
                                                      decoder.put())) &&
         SUCCEEDED(decoder->GetContainerFormat(&container)) && container == GUID_ContainerFormatPng &&
         SUCCEEDED(decoder->GetFrame(0, frame.put())) &&
         SUCCEEDED(frame->GetSize(&width, &height)) && width > 0 && height > 0 &&
         width <= kMaxSide && height <= kMaxSide;
}

bool createFactory(ComRef<IWICImagingFactory>& factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_PPV_ARGS(factory.put())));
}

// Only the top-left `width` x `height` pixels are converted and copied.
bool copyTopLeft(IWICImagingFactory* factory, IWICBitmapFrameDecode* frame, UINT width,
                 UINT height, Picture& out) {
  ComRef<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone,
                                   nullptr, 0.0, WICBitmapPaletteTypeCustom))) {
    return false;
  }
  // Through 32-bit BGRA, which every codec converts to (Wine's has no direct
  // way from 8-bit gray to 24-bit); the alpha is dropped as libpng's BGRA
  // output would leave it.
  const UINT stride = width * 4;
  const WICRect part{0, 0, static_cast<INT>(width), static_cast<INT>(height)};
  std::vector<std::uint8_t> bgra(std::size_t(stride) * height);
  if (FAILED(converter->CopyPixels(&part, stride, static_cast<UINT>(bgra.size()), bgra.data()))) {
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bgr.resize(std::size_t(width) * height * 3);
  for (std::size_t i = 0, j = 0; i < bgra.size(); i += 4, j += 3) {
    out.bgr[j] = bgra[i];
    out.bgr[j + 1] = bgra[i + 1];
    out.bgr[j + 2] = bgra[i + 2];
  }
  return true;
}

}  // namespace

bool WicPngDecoder::readPngSize(const std::string& path, int& width, int& height) {
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICBitmapFrameDecode> frame;
  UINT w = 0, h = 0;
  if (!createFactory(factory) || !openPngFrame(factory.get(), path, frame, w, h)) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool WicPngDecoder::decodePng(const std::string& path, Picture& out, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0) return false;
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  ComRef<IWICBitmapFrameDecode> frame;
  UINT width = 0, height = 0;
  if (!createFactory(factory) || !openPngFrame(factory.get(), path, frame, width, height)) {
    return false;
  }
  try {
    return copyTopLeft(factory.get(), frame.get(), std::min(width, UINT(maxWidth)),
                       std::min(height, UINT(maxHeight)), out);
  } catch (const std::bad_alloc&) {
    return false;
  }
}
