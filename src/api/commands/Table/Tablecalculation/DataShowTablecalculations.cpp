#include "api/commands/Table/Tablecalculation/TablecalculationCommands.h"

namespace molvex {

namespace {

const char16_t kSortTablecalculations[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be [Tablecalculation]/[Name], "
    u"[Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], [Caption7], [Caption8], [Caption9], "
    u"[Caption10]. Sort can be Ascending (Asc) or Descending (Desc), e.g. [Caption1].[Ascending]";

void ShowTablecalculations(TTablecalculationList& tablecalculations, TDataCommand& command) {
    ShowRecords(tablecalculations, command, u"E8B15C2D-4F7A-4903-96C1-2A5D0E8F7B36");
}

}  // namespace

const TCommandDeclaration& ShowTablecalculationsDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tablecalculations", kTablecalculationGroup, u"8E1F4A63-2C7B-4D95-B36E-D05A9F1C7B28",
        u"Shows the tablecalculations.", TableListingParameters(kSortTablecalculations),
        &ShowTablecalculationDeclaration(), OnTablecalculations<TTableAccess::taRead, ShowTablecalculations>);
    return declaration;
}

}  // namespace molvex
