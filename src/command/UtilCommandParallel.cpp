/*
 * Runs work for each index, in order or in parallel, and keeps the lines of one index together.
 * Parallel tasks write to a command or a report of their own, never to the shared output; the
 * lines are handed over when a task fails, or joined by AddReports once the run is over.
 */
#include "command/UtilCommandParallel.h"

#include <string_view>
#include <utility>
#include <vector>

#include "command/DataCommand.h"
#include "foundation/UtilParallel.h"

namespace molvex {

bool ForEachIndex(THttpCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, THttpCommand& report)>& work) {
    if (!parallel) {
        // In order, the first failure ends the run and later indexes are not started.
        for (size_t i = 0; i < count; ++i)
            if (!work(i, command)) return false;
        return true;
    }
    return ForEachIndex(command.Output(), count, true, [&](size_t index, THttpCommandStrings& report) {
        TInternalDataCommand reporter(u"Report", TString());
        if (work(index, reporter)) return true;
        // Only failing work hands its lines on; those of successful work go with the reporter.
        report = std::move(reporter.Output());
        return false;
    });
}

bool ForEachIndexReported(THttpCommandStrings& output, size_t count, bool parallel,
                          const std::function<bool(size_t index, THttpCommandStrings& report)>& work) {
    // Sized before the run, so each task writes to its own element and the vector never moves
    // under them.
    std::vector<THttpCommandStrings> reports(count);
    THttpCommandStrings ignored;
    const bool done = ForEachIndex(ignored, count, parallel,
                                   [&](size_t index, THttpCommandStrings&) { return work(index, reports[index]); });
    if (done) return true;
    AddReports(output, reports);
    return false;
}

void AddReports(THttpCommandStrings& output, const std::vector<THttpCommandStrings>& reports) {
    constexpr std::u16string_view kError = u"Error: ";
    bool first = true;
    for (const THttpCommandStrings& report : reports) {
        for (size_t line = 0; line < report.Count(); ++line) {
            const TString& text = report[line];
            if (TStringView(text).starts_with(kError))
                first ? output.Error(TStringView(text).substr(kError.size()))
                      : output.AddError(TStringView(text).substr(kError.size()));
            else
                output.Add(text);
            // Counts across all reports, not per report: only the very first line can become the
            // output's error, and error lines after it are added.
            first = false;
        }
    }
}

}  // namespace molvex
