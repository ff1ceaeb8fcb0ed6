// Linked into every test program: the controls' classes are in the layer's
// table before any test makes a window, as RunPenstand has them for the
// program.
#include "controls/controls.h"

namespace {
const bool kControls = (win::UseControls(), true);
}  // namespace
