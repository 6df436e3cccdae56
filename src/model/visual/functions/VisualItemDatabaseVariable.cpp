/*
 * Looks up a database variable by the name its input yields and returns the value as text. The
 * visual's reference is asked for the database first, the running command second; with neither,
 * the result is an empty text and the call still succeeds.
 */
#include "model/visual/functions/VisualItemDatabaseVariable.h"

#include "command/DataCommand.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/visual/UtilVisual.h"
#include "model/visual/Visual.h"
#include "model/visual/VisualProgram.h"
#include "model/visual/VisualReference.h"

namespace molvex {

TVisualItemDatabaseVariable::TVisualItemDatabaseVariable()
    : TVisualItemOf(u"Database Variable", u"Loads a database variable.", {TVisualTarget::vtAll}) {
    LoadInput(kItemInputCount, {u"Name of the database variable. The database variables can be viewed with the 'SHOW "
                                u"VARIABLES' command."});
}

void TVisualItemDatabaseVariable::Compile(TVisualCompiler& compiler) const {
    compiler.Input(ItemInputs()[0]);
    compiler.EmitCall(*this, 1);
}

bool TVisualItemDatabaseVariable::Call(TVisual& visual, const TVisualRecord&, TVisualVar* values) const {
    // A table's own visual outlives every request: its table names the database. A query's visual
    // runs within its request.
    const TModelDatabase* database = visual.Reference() ? visual.Reference()->Database() : nullptr;
    // The cast gives null for a database of another type, which then counts as none.
    if (!database && visual.Command())
        database = dynamic_cast<const TModelDatabase*>(visual.Command()->Database().get());
    // The name is copied out before SetText overwrites the same slot. FName is shared by all calls
    // on this item, so they must not overlap.
    VisualVarToText(values[0], FName);
    if (database)
        values[0].SetText(database->VariableValue(FName));
    else
        values[0].SetText(TStringView());
    return true;
}

}  // namespace molvex
