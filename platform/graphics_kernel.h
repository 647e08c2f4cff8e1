// The graphics kernel: a 640 x 480 screen of 16 colours, drawn with the operations and the names of the PC's
// graphics library. Pixel coordinates are 16-bit, x to the right and y downward from (0, 0) at the top left.
// Everything is clipped to the screen. A value outside those listed below is refused: the call changes
// nothing and GraphResult() reports -11.
#pragma once

#include <cstdint>
#include <string_view>

namespace vorti {

// Start-up state: text mode, nothing opened, the drawing attributes of a fresh start, GraphResult() 0.
void ResetGraphics();

// Driver 0 detects the adapter: the host tells whether it can show graphics. On success the display is in
// graphics mode on a black screen, the driver and mode written back (9, VGA; 2, 640 x 480), the drawing
// attributes those of a fresh start (colour 15, solid thin lines, text size 1 left/top, solid fill 15), and
// GraphResult() is 0. Driver 9 with mode 2 may also be asked for directly. The drivers are built in: path is
// not used. A host that cannot show graphics: GraphResult() -2 and the display untouched.
void InitGraph(int16_t& driver, int16_t& mode, std::string_view path);
// The error of the last call that reported one, or 0; reading it clears it, as on the PC.
int16_t GraphResult();
int16_t GetMaxX();
int16_t GetMaxY();
// style 0 solid, 2 centre-line dashes; pattern unused; thickness 1 (normal) or 3.
void SetLineStyle(uint16_t style, uint16_t pattern, uint16_t thickness);
// pattern 1 solid; the interior of Bar3D.
void SetFillStyle(uint16_t pattern, uint16_t colour);
void SetColor(uint16_t colour);
// A filled rectangle outlined in the current colour, with a 3-D edge of the given depth at the right and,
// when top is true, at the top.
void Bar3D(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t depth, bool top);
// In the current colour and line style, both ends drawn.
void Line(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void PutPixel(int16_t x, int16_t y, uint16_t colour);
// font 0: the 8 x 8 bitmap font; direction 0: horizontal; size 1 or 2 (each glyph pixel an s x s block).
void SetTextStyle(uint16_t font, uint16_t direction, uint16_t size);
// horizontal 0 (left): x is the text's left column; vertical 2 (top) or 0 (bottom): y is its top or its
// bottom pixel row.
void SetTextJustify(uint16_t horizontal, uint16_t vertical);
int16_t TextHeight(std::string_view text);  // 8 x size
int16_t TextWidth(std::string_view text);   // 8 x size for each character
// Only the glyph pixels are set, in the current colour. The text is also noted in the machine's DrawnTexts,
// for a host that shows it as characters; Bar3D and PutImage drop the notes of the texts that they cover.
void OutTextXY(int16_t x, int16_t y, std::string_view text);
// A saved image is its width and height (16 bits each, low byte first), then its rows from the top, two
// pixels to a byte (the left one in the high nibble, a row of odd width padded): 4 + ceil(w / 2) x h bytes,
// 42508 for the 321 x 264 vector diagram. Corners may come in any order; pixels off the screen are saved as
// 0. A rectangle whose image would exceed 65535 bytes (the whole screen, for one) gives an empty image:
// ImageSize returns 4, GetImage stores a width and height of 0, PutImage of it draws nothing, and
// GraphResult() reports -11.
uint16_t ImageSize(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
// Writes ImageSize(x1, y1, x2, y2) bytes.
void GetImage(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer);
// mode 0: copy; (x, y) is the top-left corner. Only what falls on the screen is drawn.
void PutImage(int16_t x, int16_t y, const void* buffer, uint16_t mode);
// Back to the text mode that was in force before InitGraph.
void CloseGraph();

}  // namespace vorti
