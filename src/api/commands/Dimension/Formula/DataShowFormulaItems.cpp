/*
 * Declares the read command that lists the rows of one formula. OnDimensionObject resolves the
 * formula with read access, and the local handler turns the request's switches into the arguments
 * of TFormula::ShowFormulaItems.
 */
#include "api/commands/Dimension/Formula/FormulaCommands.h"
#include "api/commands/Dimension/Tree/Subtree/SubtreeCommands.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

// SumsOnly counts as false when the request leaves it out: the test of Given comes first, so Bool
// is not asked for a value that was not sent.
void ShowFormulaItems(const TFormula& formula, TDataCommand& command) {
    formula.ShowFormulaItems(command, command.Given(u"SumsOnly") && command.Bool(u"SumsOnly"),
                             InvisiblesShown(command));
}

}  // namespace

const TCommandDeclaration& ShowFormulaItemsDeclaration() {
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Formula Items", u"Dimension/Formula", u"60928A04-CE77-4205-8348-CBF912C4BD96",
                        u"Shows the items and sums of a formula.",
                        {DimensionParameter(), FormulaParameter(),
                         InvisiblesParameter(u"If 'True' invisible items are shown. The default value is 'False'."),
                         SumsOnlyParameter(), ShownSubtreeParameter()},
                        FormulaRowFields(u"Name of the formula."),
                        OnDimensionObject<TDimensionAccess::daRead, &TDimension::Formulas, ShowFormulaItems>);
    return declaration;
}

}  // namespace molvex
