// The program's state: one static block, zero at start-up, shared by the main loop, the dialog, the field
// model and the drawing code. Coils are numbered 1..3; index 0 of the coil arrays is not a coil.
#pragma once

#include <cstdint>

#include "core/real.h"

namespace vorti {

// A pixel rectangle and the world window that it shows. World y grows upwards, pixel rows downwards.
struct PlotRegion {
  int16_t Left = 0;    // leftmost pixel column
  int16_t Right = 0;   // rightmost pixel column
  int16_t Top = 0;     // top pixel row
  int16_t Bottom = 0;  // bottom pixel row
  Real XMin;           // world x shown at Left
  Real XMax;           // world x shown at Right
  Real YMin;           // world y shown at Bottom
  Real YMax;           // world y shown at Top
};

struct SharedState {
  // The coil table: four arrays laid out one after the other.
  Real CoilFieldMax[4];        // A/m
  Real CoilFrequency[4];       // Hz
  Real CoilPhaseDeg[4];        // initial argument at t = 0, degrees
  Real CoilOrientationDeg[4];  // axis angle from the horizontal, degrees counter-clockwise; [0] is the
                               // sentinel

  int16_t CoilCount = 0;  // 2 or 3 once the dialog has run
  bool ThreeCoils = false;
  int16_t StepsPerPeriod = 0;  // animation steps per PeriodScale
  uint8_t LastKey = 0;         // the key that stopped the animation

  // Scales of one graphics phase.
  Real FieldScale;   // A/m, the largest field maximum in use
  Real PeriodScale;  // s, the longest period in use

  // One animation step.
  int16_t StepIndex = 0;  // wraps from 32767 to -32768
  Real TimeNow;           // s
  Real CoilValue;         // A/m along the axis of the coil in hand
  Real CoilX, CoilY;      // A/m
  Real SumX, SumY;        // A/m, the resultant's components
  bool ResultantOutOfBox = false;
  Real ResultantMagnitude;    // A/m
  Real ResultantArgument;     // rad
  Real ResultantArgumentDeg;  // degrees

  // The plots.
  PlotRegion VectorRegion;
  PlotRegion TimeRegion;
  PlotRegion CurrentRegion;  // the one that MapX and MapY read

  // The graphics start and the saved picture of the vector diagram.
  int16_t GraphDriver = 0;
  int16_t GraphMode = 0;
  uint16_t BackgroundSize = 0;
  uint8_t* BackgroundImage = nullptr;
};

extern SharedState State;

// 10001.1, held in CoilOrientationDeg[0] so that coil 1's orientation is compared with something no one
// enters.
Real OrientationSentinel();

// The start-up values: everything zero, StepsPerPeriod 100, CoilOrientationDeg[0] the sentinel. Tests call it
// to begin afresh.
void StartUp();

}  // namespace vorti
