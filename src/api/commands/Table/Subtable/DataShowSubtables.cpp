#include "api/commands/Table/Subtable/SubtableCommands.h"

namespace molvex {

namespace {

const char16_t kSortSubtables[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Subtable]/[Name], [Caption1], "
    u"[Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], [Caption8], [Caption9], "
    u"[Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. [Caption1].[Ascending]";

void ShowSubtables(TSubtableList& subtables, TDataCommand& command) {
    ShowRecords(subtables, command, u"424FF486-8201-4682-A215-DC92D91FF2AC");
}

}  // namespace

const TCommandDeclaration& ShowSubtablesDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Subtables", kSubtableGroup, u"A067FE85-CF42-4F40-A312-F3DCBE80CD84",
                        u"Shows the subtables.", TableListingParameters(kSortSubtables), &ShowSubtableDeclaration(),
                        OnSubtables<TTableAccess::taRead, ShowSubtables>);
    return declaration;
}

}  // namespace molvex
