#include <gtest/gtest.h>

#include "platform/contract/png_decoder_contract.h"
#include "platform/win32/wic_png_decoder.h"

namespace {

// The known files lie beside the test program (the build copies them).
TEST(WicPngDecoder, DecodesTheKnownPngsAsLibpngDoes) {
  WicPngDecoder decoder;
  expectKnownPngsDecoded(decoder, "");
}

}  // namespace
