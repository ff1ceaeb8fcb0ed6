// A comment that names "mailbox/mailbox.h" is no include:
// #include "script/script.h"
#pragma once

#include <mailbox/mailbox.h>

#include "state/state.h"
