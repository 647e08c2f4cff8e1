/*
 * Runs the graphics phase, computing the scales before the scene that maps with them.
 */
#include "graphics/simulate.h"

#include "field/field_model.h"
#include "graphics/animation.h"
#include "graphics/static_scene.h"

namespace vorti {

void Simulate() {
  ComputeScales();
  DrawStaticScene();
  AnimateUntilKey();
}

}  // namespace vorti
