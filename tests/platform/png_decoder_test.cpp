/*
 * Runs the shared image decoder rules on PngDecoder, reading the known files from the folder
 * KNOWN_PNG_DIR names.
 */
#include <gtest/gtest.h>

#include "platform/contract/png_decoder_contract.h"
#include "platform/posix/png_decoder.h"

namespace {

TEST(PngDecoder, DecodesTheKnownPngs) {
  PngDecoder decoder;
  // The trailing slash is needed because the contract joins folder and file name with no separator
  // of its own.
  expectKnownPngsDecoded(decoder, KNOWN_PNG_DIR "/");
}

}  // namespace
