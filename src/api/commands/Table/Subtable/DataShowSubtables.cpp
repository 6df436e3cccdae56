/*
 * Lists a table's subtables under the read right, with ShowRecords writing one record for each
 * subtable shown.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

// A named array is needed because a string literal cannot be a template argument, as
// ObjectSortDescription takes it.
constexpr char16_t kSubtableKeyword[] = u"Subtable";

void ShowSubtables(TSubtableList& subtables, TDataCommand& command) {
    ShowRecords(subtables, command, u"424FF486-8201-4682-A215-DC92D91FF2AC");
}

}  // namespace

const TCommandDeclaration& ShowSubtablesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Subtables", kSubtableGroup, u"A067FE85-CF42-4F40-A312-F3DCBE80CD84",
                        u"Shows the subtables.", TableListingParameters(ObjectSortDescription<kSubtableKeyword>()),
                        &ShowSubtableDeclaration(), OnSubtables<TTableAccess::taRead, ShowSubtables>);
    return declaration;
}

}  // namespace molvex
