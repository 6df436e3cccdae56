#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace molvex {

class THttpCommand;
class THttpCommandStrings;

// ForEachIndex for work that reports on a command, as the lists' loads and saves do. In order the
// work reports on the command itself; in parallel each index reports on a command of its own, and
// the lines of a failing one reach the command's output whole.
bool ForEachIndex(THttpCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, THttpCommand& report)>& work);

// The reports of tasks that ran apart, in index order, each block whole: the first report's error
// line becomes the output's error, later ones are added as errors.
void AddReports(THttpCommandStrings& output, const std::vector<THttpCommandStrings>& reports);

// ForEachIndex whose tasks report into lines of their own, as the object files of a list do: when
// any fails, the reports reach output in index order, each block whole, whichever task failed
// first, and the first report's error line becomes the output's error.
bool ForEachIndexReported(THttpCommandStrings& output, size_t count, bool parallel,
                          const std::function<bool(size_t index, THttpCommandStrings& report)>& work);

}  // namespace molvex
