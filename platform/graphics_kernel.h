// The graphics kernel: a 640 x 480 screen of 16 colours, drawn with the operations and the names of the PC's
// graphics library. Pixel coordinates are 16-bit, x to the right and y downward from (0, 0) at the top left.
// Everything is clipped to the screen.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorti {

// Driver 0 detects the adapter: the host tells whether it can show graphics. On success the display is in
// graphics mode on a black screen, the driver and mode written back, and GraphResult() is 0.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
int16_t GraphResult();
int16_t GetMaxX();
int16_t GetMaxY();
// style 0 solid, 2 centre-line dashes; pattern unused; thickness 1 (normal) or 3.
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
// pattern 1 solid; the interior of Bar3D.
void SetFillStyle(uint16_t pattern, uint16_t colour);
void SetColor(uint16_t colour);
// A filled rectangle outlined in the current colour, with a 3-D edge of the given depth at the right and, when
// top is true, at the top.
void Bar3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t depth, bool top);
// In the current colour and line style, both ends drawn.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, uint16_t colour);
// font 0: the 8 x 8 bitmap font; direction 0: horizontal; size 1 or 2 (each glyph pixel an s x s block).
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);
// horizontal 0 (left); vertical 2 (top) or 0 (bottom).
void SetTextJustify(uint16_t horizontal, uint16_t vertical);
int16_t TextHeight(std::string_view text);
int16_t TextWidth(std::string_view text);
// Only the glyph pixels are set, in the current colour.
void OutTextXY(int16_t x, int16_t y, std::string_view text);
// Bytes of a saved image of the rectangle.
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
// mode 0: copy.
void PutImage(int16_t x, int16_t y, const void* buffer, uint16_t mode);
// Back to the text mode that was in force before InitGraph.
void CloseGraph();

}  // namespace vorti
