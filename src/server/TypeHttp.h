#pragma once

#include "foundation/TypeSet.h"

namespace molvex {

// The request methods the modules tell apart; any other method is Other.
enum class THttpMethod { Other, Get, Post, Put, Delete, Head, Patch, Options };
using THttpMethods = TSet<THttpMethod>;

}  // namespace molvex
