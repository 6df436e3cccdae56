#pragma once

#include <functional>
#include <vector>

#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "database/Database.h"
#include "model/subtables/Subtable.h"
#include "model/subtables/SubtableList.h"
#include "model/tables/Table.h"

namespace molvex {

inline constexpr char16_t kSubtableGroup[] = u"Table/Subtable";

// Subtable as a command names an existing one (found in any case), a new one (kept as written), or
// several (every line a comma list).
inline TParameterDeclaration SubtableParameter() { return ObjectParameter(u"Subtable", kTableParameterSubtable); }

inline TParameterDeclaration SubtableNewParameter() {
    return ObjectNameParameter(u"Subtable", kTableParameterSubtable);
}

inline TParameterDeclaration SubtableListParameter() {
    return ObjectListParameter(u"Subtable", kTableParameterSubtable);
}

// The subtable record: name, captions and the number of items its filters admit.
inline std::vector<TFieldDeclaration> SubtableFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Subtable", FK::fkString, {}, u"Name of the subtable."}},
                           {{u"Items", FK::fkInteger, {}, u"Number of items and sums of the subtable."}});
}

// The run of a command on the subtable list of the table it names, with the access the command
// needs on the table: .RunDatabase = OnSubtables<TTableAccess::taWrite, &TSubtableList::ClearSubtable>.
// The operation guards itself.
template <TTableAccess Access, auto Operation>
void OnSubtables(TDatabase& database, TDataCommand& command) {
    if (TTable* table = CommandTable(database.Tables(), command, Access))
        std::invoke(Operation, table->Subtables(), command);
}

// The subtable a command names in the table it names, the table's access checked first; nullptr,
// the refusal written, otherwise.
template <TTableAccess Access>
TSubtable* CommandSubtable(TDatabase& database, TDataCommand& command) {
    TTable* table = CommandTable(database.Tables(), command, Access);
    if (!table) return nullptr;
    TIdentifier* subtable = nullptr;
    if (!table->Subtables().ParseIdentifier(command, false, subtable)) return nullptr;
    return &TSubtableList::Of(*subtable);
}

}  // namespace molvex
