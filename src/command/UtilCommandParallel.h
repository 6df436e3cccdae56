#pragma once

#include <cstddef>
#include <functional>

namespace molvex {

class TDataCommand;

// ForEachIndex for work that reports on a command, as the lists' loads and saves do. In order the
// work reports on the command itself; in parallel each index reports on a command of its own, and
// the lines of a failing one reach the command's output whole.
bool ForEachIndex(TDataCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, TDataCommand& report)>& work);

}  // namespace molvex
