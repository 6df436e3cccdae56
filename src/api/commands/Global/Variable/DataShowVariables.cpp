/*
 * Declares the command that lists the variables with the shared listing parameters. Passing the
 * Show Variable declaration gives each row the fields of the single record, which matches the run,
 * as both write through WriteVariableRecord.
 */
#include "api/commands/Global/Variable/VariableCommands.h"
#include "api/commands/Global/Variable/VariableRuns.h"
#include "api/commands/ListingDeclarations.h"

namespace molvex {

namespace {

// The ten captions are spelled out by hand, so a change in their number has to be made here too.
const char16_t kSortVariables[] =
    u"Sorts the output by name or caption ([Field].[Caption1]). The field can be "
    u"[Variable]/[Name], [Caption1], [Caption2], [Caption3], [Caption4], [Caption5], [Caption6], "
    u"[Caption7], [Caption8], [Caption9], [Caption10]. Sort can be Ascending (Asc) or Descending "
    u"(Desc), e.g. [Caption1].[Ascending]";

}  // namespace

const TCommandDeclaration& ShowVariablesDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Variables", u"Global/Variable", u"4D5F01E4-2825-447A-A229-18A4E26B4627", u"Shows the variables.",
        ListingParameters(kSortVariables), &ShowVariableDeclaration(), OnVariables<RunShowVariables>);
    return declaration;
}

}  // namespace molvex
