// The two plots of the graphics screen and the mapping of world values to their pixels.
#pragma once

#include <cstdint>

#include "core/real.h"
#include "core/state.h"

namespace vorti {

// The pixel rectangles of VectorRegion and TimeRegion, from the largest pixel column and row of the screen.
void SetRegionPixels(int16_t max_x, int16_t max_y);
// The world windows, from FieldScale and PeriodScale.
void SetVectorWindow();
void SetTimeWindow();
// Copies the region into CurrentRegion, the one that MapX and MapY read.
void UseRegion(const PlotRegion& region);
// World to pixel in CurrentRegion: rounded, halves away from zero, and reduced to the low 16 bits.
int16_t MapX(Real x);
int16_t MapY(Real y);

}  // namespace vorti
