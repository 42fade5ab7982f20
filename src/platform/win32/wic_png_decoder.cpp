/*
 * Decodes a PNG file into a top-down 24-bit BGR picture through WIC. Each call enters COM for its
 * own scope and makes a fresh imaging factory. The decoder refuses any container other than PNG
 * and any first frame wider or taller than 8192 pixels. It converts the frame to 32-bit BGRA and
 * drops the alpha. Any failing step returns false; `out` is written only after the pixels are
 * copied, so a failure leaves it untouched.
 */
#include "platform/win32/wic_png_decoder.h"

#include <wincodec.h>

#include "platform/win32/com_ref.h"
#include "platform/win32/utf16.h"

namespace {

// Far beyond any screen; refuses files that would take gigabytes to decode.
constexpr UINT kMaxSide = 8192;

bool decode(IWICImagingFactory* factory, const std::wstring& path, Picture& out) {
  ComRef<IWICBitmapDecoder> decoder;
  ComRef<IWICBitmapFrameDecode> frame;
  ComRef<IWICFormatConverter> converter;
  GUID container{};
  // The container is checked, so WIC refuses files of other formats it could decode.
  if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand, decoder.put())) ||
      FAILED(decoder->GetContainerFormat(&container)) || container != GUID_ContainerFormatPng ||
      FAILED(decoder->GetFrame(0, frame.put()))) {
    return false;
  }
  UINT width = 0, height = 0;
  if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > kMaxSide ||
      height > kMaxSide) {
    return false;
  }
  if (FAILED(factory->CreateFormatConverter(converter.put())) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  // Through 32-bit BGRA, which every codec converts to (Wine's has no direct
  // way from 8-bit gray to 24-bit); the alpha is dropped as libpng's BGRA
  // output would leave it.
  const UINT stride = width * 4;
  // At the largest size allowed, 8192 a side, the stride is 32768 and the buffer is 256 MiB, so
  // the UINT size passed to CopyPixels cannot overflow.
  std::vector<std::uint8_t> bgra(std::size_t(stride) * height);
  if (FAILED(converter->CopyPixels(nullptr, stride, static_cast<UINT>(bgra.size()), bgra.data()))) {
    return false;
  }
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  out.bgr.resize(std::size_t(width) * height * 3);
  // The loop skips every fourth byte, the alpha: i steps by 4 and j by 3, so pixel 2 reads bytes 8
  // to 10 into bytes 6 to 8.
  for (std::size_t i = 0, j = 0; i < bgra.size(); i += 4, j += 3) {
    out.bgr[j] = bgra[i];
    out.bgr[j + 1] = bgra[i + 1];
    out.bgr[j + 2] = bgra[i + 2];
  }
  return true;
}

}  // namespace

bool WicPngDecoder::decodePng(const std::string& path, Picture& out) {
  // The factory's ComRef is declared after the scope, so it is released before COM is left.
  ComScope com;
  ComRef<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.put())))) {
    return false;
  }
  return decode(factory.get(), toUtf16(path), out);
}
