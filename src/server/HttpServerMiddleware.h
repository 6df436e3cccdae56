#pragma once

#include <functional>

#include "foundation/HttpServerContext.h"

namespace molvex {

// The rest of a module's chain: the following middlewares, then the module itself.
using THttpMiddlewareNext = std::function<void(THttpServerContext& context)>;

// One step in front of a module. It either hands the request on through next or ends it by
// answering (or leaving it unanswered). Middlewares are shared by every request thread of their
// module, so they keep nothing between requests.
class THttpServerMiddleware {
public:
    virtual ~THttpServerMiddleware() = default;
    virtual void ProcessRequest(THttpServerContext& context, const THttpMiddlewareNext& next) = 0;
};

}  // namespace molvex
