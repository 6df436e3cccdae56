#pragma once

#include "foundation/Text.h"
#include "model/Model.h"
#include "security/User.h"
