/*
 * Turns the panelctl command line into an Options value and holds the usage text printed for
 * --help. parseOptions walks argv once: --help or --version ends parsing at once with success, the
 * three value options take the next argument, any other word starting with a dash is refused, the
 * first bare word becomes the command and every later bare word is a picture. Thresholds pass
 * through parseThresholds before they are stored. Whether the command is known, or the pictures
 * suit it, is not checked here.
 */
#include "options.h"

#include <cstdlib>
#include <string_view>

// main prints this whole for --help, and the command names in it must match the strings main
// compares the command against.
const char* const kUsage =
    "usage: panelctl COMMAND [ARGS]\n"
    "       panelctl --help | --version\n"
    "\n"
    "Commands:\n"
    "  convert PICTURE --conv NAME --out FRAME.bin [--thresholds T]\n"
    "      Write the packed panel frame that conversion NAME makes of the PNG\n"
    "      PICTURE: 240000 bytes for a 1-bit frame, 960000 for a 4-bit one.\n"
    "  preview PICTURE --conv NAME --out VIEW.png [--thresholds T]\n"
    "      Write the same frame as the panel shows it, a 1600x1200 gray PNG.\n"
    "      Both write into what is at the path (a file, a link's target, a FIFO)\n"
    "      and never replace it.\n"
    "  show PICTURE... [--conv NAME] [--thresholds T]\n"
    "      Convert each picture in turn and show it on the panel; only the bands\n"
    "      that differ from the previous picture are sent. Without --conv the\n"
    "      picture's size chooses: 800x600 A5_S, 600x800 A5_S_H,\n"
    "      1600x1200 A5_L, 1200x1600 A2_L_H. A picture that fails is reported\n"
    "      and the show goes on with the next; the exit status is then 1.\n"
    "  status\n"
    "      Query the panel once, print its status byte and answer its request\n"
    "      (a gray family toggle or a refresh), as the host program does.\n"
    "  store-start PICTURE\n"
    "      Store PICTURE as the panel's start picture and show it.\n"
    "  store-close PICTURE\n"
    "      Store PICTURE as the panel's close picture.\n"
    "\n"
    "NAME is one of A16_L A2_L A5_S A2_S A16_S A16_L_H A2_L_H A5_S_H A2_S_H\n"
    "A16_S_H A5_L A2_Resize A5_Resize A16_Resize. A picture must have the size\n"
    "its conversion takes; the Resize conversions take any size up to 1600x1200\n"
    "and stretch it to the panel. The picture's top row is the top of the panel.\n"
    "T is six gray thresholds 0..255, t0,t1,t2,t3,t4,t5 (default\n"
    "221,182,143,114,0,170): the five-level points t0..t3 and the black/white\n"
    "point t5; t4 is kept but unused.\n";

// Needs exactly six decimal fields: "221,182,143,114,0,170" passes, while "1,2,3,4,5" fails when
// the fifth field finds no comma, "1,,3,4,5,6" fails on the empty field, and "+1" or " 1" fail on
// the non-digit. On failure `out` may already hold the earlier fields, which is why parseOptions
// passes a temporary.
bool parseThresholds(const std::string& text, std::array<std::uint8_t, 6>& out) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // The first five fields end at the next comma; the sixth runs to the end of the text, so any
    // extra ",7" lands in it and fails the digit check.
    const std::size_t end = i + 1 < out.size() ? text.find(',', start) : text.size();
    // At most three digits keeps the value under 1000, so it cannot overflow; "0255" is refused
    // even though it is 255.
    if (end == std::string::npos || end == start || end - start > 3) return false;
    int value = 0;
    for (std::size_t k = start; k < end; ++k) {
      if (text[k] < '0' || text[k] > '9') return false;
      value = value * 10 + (text[k] - '0');
    }
    if (value > 255) return false;
    out[i] = static_cast<std::uint8_t>(value);
    start = end + 1;
  }
  return true;
}

// Checked in argv order, so "show --help" succeeds as help but "--bogus --help" fails at --bogus
// first. A repeated value option keeps its last value, and a value that starts with a dash is
// still taken, as in "--out -x".
bool parseOptions(int argc, char** argv, Options& out, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      return true;
    }
    if (arg == "--version") {
      out.version = true;
      return true;
    }
    const bool takesValue = arg == "--conv" || arg == "--out" || arg == "--thresholds";
    // Tested before the ++i below, so argv[++i] never reads past argc.
    if (takesValue && i + 1 >= argc) {
      error = std::string(arg) + " needs a value";
      return false;
    }
    if (arg == "--conv") {
      out.conversion = argv[++i];
    } else if (arg == "--out") {
      out.out = argv[++i];
    } else if (arg == "--thresholds") {
      std::array<std::uint8_t, 6> t{};
      if (!parseThresholds(argv[++i], t)) {
        error = std::string("bad thresholds '") + argv[i] +
                "': expected six numbers 0..255 separated by commas";
        return false;
      }
      out.thresholds = t;
    } else if (arg.starts_with("-")) {
      error = "unknown option " + std::string(arg);
      return false;
    } else if (out.command.empty()) {
      out.command = arg;
    } else {
      out.pictures.emplace_back(arg);
    }
  }
  // Reached only when neither --help nor --version was seen, since both return early.
  if (out.command.empty()) {
    error = "no command given";
    return false;
  }
  return true;
}
