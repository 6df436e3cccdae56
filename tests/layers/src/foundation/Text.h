#pragma once

#include "command/Command.h"
#include "foundation/Lock.h"
