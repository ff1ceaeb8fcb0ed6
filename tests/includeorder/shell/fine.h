// Includes the check must let through: the folder's own, every folder
// after it, the layer's and the standard library's.
#pragma once

#include <string>

#include "config/config.h"
#include "shell/other.h"
#include "state/state.h"
#include "win/windows.h"
