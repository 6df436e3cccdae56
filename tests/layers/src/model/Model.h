#pragma once

#include "command/Command.h"
#include "storage/Engine.h"
#include "visual/Script.h"
