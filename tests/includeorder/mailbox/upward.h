// A path that climbs out of the folder reaches the shell all the same.
#pragma once

#include "../shell/shell.h"
#include "config/config.h"
