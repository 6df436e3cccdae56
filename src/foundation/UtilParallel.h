#pragma once

#include <cstddef>
#include <functional>

namespace molvex {

class TDataCommand;

// Runs work(index, report) for every index below count and answers whether all succeeded. In
// order, it stops at the first failure, which reports on the command itself. In parallel (the
// shared pool), every index is attempted; each pool thread gathers its answer lines apart, and a
// failure's lines reach the command's output whole, under one lock.
bool ForEachIndex(TDataCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, TDataCommand& report)>& work);

}  // namespace molvex
