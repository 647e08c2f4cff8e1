// The coil editor's table as the window's panel receives it from its model, for the panel's tests.
#pragma once

#include "hosts/sdl/panel_model.h"

namespace vorti {

inline panel::Editor TestEditor() {
  return {{{{"Orientamento", "orientation"}, "°", 0, 360, 1},
           {{"Campo", "field"}, "A/m", 0.5, 20, 0.5},
           {{"Frequenza", "frequency"}, "Hz", 1, 100, 1},
           {{"Argomento iniziale", "initial phase"}, "°", -360, 360, 1}},
          {"Bobina", "coil"},
          {"Applica", "apply"},
          {"Dal campo", "from the field"}};
}

}  // namespace vorti
