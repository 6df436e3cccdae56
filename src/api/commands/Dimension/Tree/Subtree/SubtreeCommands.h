#pragma once

#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Dimension/Tree/TreeCommands.h"
#include "api/registry/CommandDeclaration.h"

namespace molvex {

inline constexpr char16_t kSubtreeGroup[] = u"Dimension/Tree/Subtree";
inline constexpr char16_t kSubtreeParameterSubtree[] =
    u"Name of the subtree ([Subtree]). A subtree is a flat extract of items and sums of the tree.";

// The subtree a command works on: an existing one, found by its name in any case; a new name,
// kept as written; or the names of the commands that take a list of them.
inline TParameterDeclaration SubtreeParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Subtree",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
            nullptr,
            nullptr,
            kSubtreeParameterSubtree};
}

inline TParameterDeclaration SubtreeNameParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Subtree",
            THttpCommandParameterKind::pkString,
            {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
            nullptr,
            nullptr,
            kSubtreeParameterSubtree};
}

inline TParameterDeclaration SubtreeListParameter() {
    using PP = THttpCommandParameterProperty;
    return {u"Subtree",
            THttpCommandParameterKind::pkString,
            {PP::ppNeeded, PP::ppUpper},
            nullptr,
            nullptr,
            kSubtreeParameterSubtree};
}

// The subtree record: name, captions and the number of entries.
inline std::vector<TFieldDeclaration> SubtreeFields() {
    using FK = TFieldKind;
    std::vector<TFieldDeclaration> fields = {{u"Subtree", FK::fkString, {}, u"Name of the subtree."}};
    AddCaptionFields(fields);
    fields.push_back({u"Items", FK::fkInteger, {}, u"Number of items and sums of the subtree."});
    return fields;
}

}  // namespace molvex
