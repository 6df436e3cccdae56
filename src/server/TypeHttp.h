#pragma once

#include <cstddef>

#include "foundation/TypeSet.h"

namespace molvex {

// The request methods the modules tell apart; any other method is Other.
enum class THttpMethod { Other, Get, Post, Put, Delete, Head, Patch, Options };
using THttpMethods = TSet<THttpMethod>;

// What the server makes of a request from its header alone, before any of its body is read.
struct THttpHeaderVerdict {
    // The longest body the request may carry, in bytes; a longer one is answered 413 and never
    // read. 0: the server's own limit.
    size_t MaxBodyBytes = 0;
    // The request is answered from its header alone, its body left unread (the connection closes
    // after the answer).
    bool WithoutBody = false;
};

}  // namespace molvex
