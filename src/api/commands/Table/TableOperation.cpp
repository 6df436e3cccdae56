/*
 * Finds the table a request names and checks the access a command asks for. CommandTable builds on
 * CheckTable, and a null result tells the caller to stop.
 */
#include "api/commands/Table/TableOperation.h"

namespace molvex {

bool CheckTable(const TTableList& tables, TDataCommand& command, TStringView parameter, TTable*& table) {
    const TString value = command.Text(parameter);
    table = static_cast<TTable*>(tables.FindNameHashIdentifier(value));
    if (table) return true;
    command.Output().Error(u"Table not found.");
    command.Output().Value(u"Table", TStringView(value));
    return false;
}

TTable* CommandTable(const TTableList& tables, TDataCommand& command, TTableAccess access) {
    TTable* table;
    if (!CheckTable(tables, command, u"Table", table)) return nullptr;
    switch (access) {
        case TTableAccess::taNone:
            return table;
        case TTableAccess::taRead:
            return table->CheckRead(command) ? table : nullptr;
        case TTableAccess::taWrite:
            return table->CheckWrite(command) ? table : nullptr;
        case TTableAccess::taWriteDerivation:
            // CheckDerivation returns true when a link feeds the table, hence the negation; it is
            // skipped when the write right is refused.
            return table->CheckWrite(command) && !table->CheckDerivation(command.Output()) ? table : nullptr;
    }
    return nullptr;
}

}  // namespace molvex
