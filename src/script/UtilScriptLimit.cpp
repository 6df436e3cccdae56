/*
 * Gives the error text for a run stopped by a time, memory or stack limit, with an empty text as
 * the fallback for other stops.
 */
#include "script/UtilScriptLimit.h"

#include "foundation/UtilEnumText.h"
#include "script/ScriptEngine.h"

namespace molvex {

TString ScriptLimitMessage(TScriptStop stop) {
    using S = TScriptStop;
    static const TEnumTextRow<S> texts[] = {{S::stTime, u"Time limit exceeded."},
                                            {S::stMemory, u"Memory limit exceeded."},
                                            {S::stStack, u"Stack overflow."}};
    return EnumText(stop, texts, u"");
}

}  // namespace molvex
