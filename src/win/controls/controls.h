// The controls' library: the system classes "LISTBOX", "EDIT", "BUTTON",
// "STATIC" and "COMBOBOX". The core names none of them; UseControls puts
// their registration in the core's table of system classes, which the core
// runs the first time a window or class is made (and again after a reset).
#pragma once

namespace win {

// Safe to call more than once: the table holds the controls once.
void UseControls();

}  // namespace win
