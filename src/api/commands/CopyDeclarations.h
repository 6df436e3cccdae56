#pragma once

#include "api/registry/CommandDeclaration.h"

namespace molvex {

// The name of the copy that "Copy User", "Copy Role" and "Copy Variable" make.
inline TParameterDeclaration CopyParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Copy", THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppNeeded, PP::ppUnique}, nullptr,
            nullptr, u"Name of the copy ([Copy])."};
}

}  // namespace molvex
