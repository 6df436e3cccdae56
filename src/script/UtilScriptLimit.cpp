#include "script/UtilScriptLimit.h"

#include "script/ScriptEngine.h"

namespace molvex {

TString ScriptLimitMessage(TScriptStop stop) {
    switch (stop) {
        case TScriptStop::stTime:
            return u"Time limit exceeded.";
        case TScriptStop::stMemory:
            return u"Memory limit exceeded.";
        case TScriptStop::stStack:
            return u"Stack overflow.";
        default:
            return {};
    }
}

}  // namespace molvex
