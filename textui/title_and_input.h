// The text phase: the title screen, then the dialog that asks for the coils.
#pragma once

namespace vorti {

// ThreeCoils := false, the title screen, then the dialog; returns when every answer has been accepted, with
// CoilCount, ThreeCoils and coils 1..CoilCount of the coil table filled, the main window and the dialog
// colours in force.
void TitleAndInput();

}  // namespace vorti
