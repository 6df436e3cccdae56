#include "foundation/UtilParallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <mutex>

#include "foundation/DataCommand.h"

namespace molvex {

namespace {

void CopyReport(const THttpCommandStrings& from, THttpCommandStrings& to) {
    constexpr std::u16string_view kError = u"Error: ";
    for (size_t i = 0; i < from.Count(); ++i) {
        const TString& line = from[i];
        if (TStringView(line).starts_with(kError))
            to.Error(TStringView(line).substr(kError.size()));
        else
            to.Add(line);
    }
}

}  // namespace

bool ForEachIndex(TDataCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, TDataCommand& report)>& work) {
    if (!parallel) {
        for (size_t i = 0; i < count; ++i)
            if (!work(i, command)) return false;
        return true;
    }
    std::atomic<bool> ok = true;
    std::mutex reportLock;
    tbb::parallel_for(tbb::blocked_range<size_t>(0, count), [&](const tbb::blocked_range<size_t>& range) {
        TInternalDataCommand report(u"Report", TString());
        for (size_t i = range.begin(); i != range.end(); ++i) {
            if (work(i, report)) continue;
            ok = false;
            std::lock_guard guard(reportLock);
            CopyReport(report.Output(), command.Output());
            report.Output().Clear();
        }
    });
    return ok;
}

}  // namespace molvex
