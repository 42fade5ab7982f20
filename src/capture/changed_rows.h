#pragma once

// What a capture must read again when captureBuffer still holds the last
// capture of the same display, size and fit: the rows the screen port reports
// drawn, and those under the pointer where it moved or changed its image.
// Everything else in the picture is as the last capture left it.

#include "common/capture_record.h"
#include "common/display_mode.h"
#include "platform/screen.h"

// Display rows top (inclusive) to bottom (exclusive); none when top >= bottom.
struct RowSpan {
  int top = 0;
  int bottom = 0;

  bool empty() const { return top >= bottom; }
  int count() const { return empty() ? 0 : bottom - top; }
};

// The smallest span holding both.
RowSpan unite(RowSpan a, RowSpan b);
// The rows of `r` from `top` to `bottom`.
RowSpan clip(RowSpan r, int top, int bottom);

// The rows a pointer image covers with its top-left corner at display row
// `top`, within a display of `height` rows.
RowSpan pointerRows(const CursorImage& image, int top, int height);

// The key of a capture of `device`, in its current `mode`, into a picture of
// pictureWidth x pictureHeight; `fit` is the main capture's.
CaptureRecord captureKey(int source, int fit, int pictureWidth, int pictureHeight, const char* device,
                         const DisplayMode& mode);

// True when captureBuffer holds the last capture made under `key` (same
// source, fit, picture size, display and place, and no other write since),
// and the port can tell what changed from it.
bool continuesLastCapture(const CaptureRecord& key, const ScreenChanges& changes);

// True when the picture is as the last capture left it: nothing drawn, the
// pointer where it was and, when `shapeMatters`, with the same image.
bool nothingToRead(const ScreenChanges& changes, Point pointer, bool shapeMatters);

// The rows to read again, within the first `pictureRows` rows of the display
// (those the picture shows); `pointer` those the pointer covers now.
RowSpan rowsToRead(const ScreenChanges& changes, Point pointerAt, RowSpan pointer, bool shapeMatters,
                   int pictureRows);

// The width x height picture, with the columns to write again when the
// capture continues the last one: those drawn on while the pointer stayed as
// it was (else its image may have left or reached any column), all otherwise.
PictureDescription pictureToWrite(const ScreenChanges& changes, Point pointerAt, bool shapeMatters,
                                  bool continues, int width, int height);

// Copies the display into the bitmap: only `rows` when the capture continues
// the last one, else all of it.
bool copyForCapture(Screen& screen, ScreenObject display, ScreenObject bitmap, bool continues,
                    RowSpan rows);

// Draws the pointer into the bitmap's rows `band` only, its top-left corner
// at display (left, top).
void drawPointerInRows(Screen& screen, ScreenObject bitmap, const CursorImage& image, int left,
                       int top, RowSpan band);

// Notes that captureBuffer now holds a capture made under `key`, after its
// write of `written` (or, with no write, that the pointer moved where the
// picture does not show it).
void recordCapture(const CaptureRecord& key, Point pointerAt, RowSpan pointer, WrittenLines written);

// The picture lines of a pictureHeight-line picture that show display
// `rows`, written over the buffer of `over`.
WrittenLines linesOfRows(std::uint64_t over, int pictureHeight, RowSpan rows);

// Logs, once for each time it begins, why the port asks for whole captures.
void noteWholeCaptures(const char* caller, ScreenChanges::Everything cause);
