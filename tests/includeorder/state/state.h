// The bottom folder includes only itself and the layer.
#pragma once

#include "state/ids.h"
#include "win/windows.h"
