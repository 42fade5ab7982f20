/*
 * Paints a cell on the root window with the core "fixed" font. Each draw fills the rectangle in
 * the paper colour, writes one of two strings over it in the ink colour, then blocks on a round
 * trip.
 */
#include "x11_text_cell.h"

#include <cstdlib>
#include <string>

namespace {

constexpr xcb_rectangle_t kCell{200, 400, 80, 20};
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

}  // namespace

TextCell::TextCell() : gc_(xcb_generate_id(x_.get())), font_(xcb_generate_id(x_.get())) {
  xcb_connection_t* c = x_.get();
  xcb_open_font(c, font_, 5, "fixed");
  xcb_create_gc(c, gc_, x_.root(), XCB_GC_FONT, &font_);
}

TextCell::~TextCell() {
  xcb_free_gc(x_.get(), gc_);
  xcb_close_font(x_.get(), font_);
  xcb_flush(x_.get());
}

void TextCell::draw(bool dark) {
  xcb_connection_t* c = x_.get();
  const std::uint32_t ink = dark ? kWhite : kBlack;
  const std::uint32_t paper = dark ? kBlack : kWhite;
  xcb_change_gc(c, gc_, XCB_GC_FOREGROUND, &paper);
  xcb_poly_fill_rectangle(c, x_.root(), gc_, 1, &kCell);
  const std::uint32_t colours[] = {ink, paper};
  xcb_change_gc(c, gc_, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND, colours);
  const std::string text = dark ? "kelvaro $ ls" : "kelvaro $ _";
  xcb_image_text_8(c, static_cast<std::uint8_t>(text.size()), x_.root(), gc_, kCell.x + 2, kCell.y + 14,
                   text.c_str());
  // The server handles requests in order, so this reply arrives only after the fill and the text
  // are drawn; the reply is freed unread.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}
