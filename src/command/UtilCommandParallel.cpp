#include "command/UtilCommandParallel.h"

#include <utility>

#include "command/DataCommand.h"
#include "foundation/UtilParallel.h"

namespace molvex {

bool ForEachIndex(TDataCommand& command, size_t count, bool parallel,
                  const std::function<bool(size_t index, TDataCommand& report)>& work) {
    if (!parallel) {
        for (size_t i = 0; i < count; ++i)
            if (!work(i, command)) return false;
        return true;
    }
    return ForEachIndex(command.Output(), count, true, [&](size_t index, THttpCommandStrings& report) {
        TInternalDataCommand reporter(u"Report", TString());
        if (work(index, reporter)) return true;
        report = std::move(reporter.Output());
        return false;
    });
}

}  // namespace molvex
