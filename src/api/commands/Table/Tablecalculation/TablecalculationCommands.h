#pragma once

#include <functional>
#include <vector>

#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "database/Database.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"

namespace molvex {

inline constexpr char16_t kTablecalculationGroup[] = u"Table/Tablecalculation";
inline constexpr char16_t kTablecalculationParameterField[] =
    u"Name of the tablecalculation field ([Field]). A tablecalculation is a visual script which is added to queries "
    u"(e.g. consolidations) by the server. The groups/fields to be calculated by the visual script must be defined. "
    u"These fields must also be present in the query.";

// Tablecalculation as a command names an existing one (found in any case), a new one (kept as
// written), or several (every line a comma list).
inline TParameterDeclaration TablecalculationParameter() {
    return ObjectParameter(u"Tablecalculation", kTableParameterTablecalculation);
}

inline TParameterDeclaration TablecalculationNewParameter() {
    return ObjectNameParameter(u"Tablecalculation", kTableParameterTablecalculation);
}

inline TParameterDeclaration TablecalculationListParameter() {
    return ObjectListParameter(u"Tablecalculation", kTableParameterTablecalculation);
}

// Repeatable: every line a comma list of field names.
inline TParameterDeclaration TablecalculationFieldParameter() {
    return TableStringParameter(u"Field", {}, kTablecalculationParameterField);
}

// The record: name, captions and the field list as one text. Fields is a text whatever its
// description says: it was declared so from the start.
inline std::vector<TFieldDeclaration> TablecalculationFields() {
    using FK = TFieldKind;
    return CaptionedFields({{u"Tablecalculation", FK::fkString, {}, u"Name of the tablecalculation."}},
                           {{u"Fields", FK::fkString, {}, u"Number of custom fields of the tablecalculation."}});
}

// The run of a command on the table calculations of the table it names, with the access the
// command needs on the table. The operation guards itself.
template <TTableAccess Access, auto Operation>
void OnTablecalculations(TDatabase& database, TDataCommand& command) {
    if (TTable* table = CommandTable(database.Tables(), command, Access))
        std::invoke(Operation, table->Tablecalculations(), command);
}

// The run of a command on the one table calculation TABLECALCULATION names in that table.
template <TTableAccess Access, auto Operation>
void OnTablecalculation(TDatabase& database, TDataCommand& command) {
    TTable* table = CommandTable(database.Tables(), command, Access);
    TIdentifier* identifier = nullptr;
    if (table && table->Tablecalculations().ParseIdentifier(command, false, identifier))
        std::invoke(Operation, TTablecalculationList::Of(*identifier), command);
}

// The parameters of Create and Edit Tablecalculation in their order: the captions, the field lines,
// what the command has of its own, the table and the table calculation.
inline std::vector<TParameterDeclaration> TablecalculationWriteParameters(std::vector<TParameterDeclaration> own,
                                                                          TParameterDeclaration tablecalculation) {
    std::vector<TParameterDeclaration> parameters = CaptionParameters();
    parameters.push_back(TablecalculationFieldParameter());
    parameters.insert(parameters.end(), own.begin(), own.end());
    parameters.push_back(TableParameter());
    parameters.push_back(tablecalculation);
    return parameters;
}

// The field lines of Create and Edit Tablecalculation.
inline TTablecalculationOptions TablecalculationOptions(const TDataCommand& command) {
    return {command.Texts(u"Field")};
}

}  // namespace molvex
