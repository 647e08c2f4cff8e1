// The dialog that asks for the coil count and each coil's four values, each asked again until accepted.
#pragma once

namespace vorti {

// The dialog alone, on the title screen's main window.
void AskParameters();

}  // namespace vorti
