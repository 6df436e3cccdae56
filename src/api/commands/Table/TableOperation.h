#pragma once

#include <cstdint>

#include "command/DataCommand.h"
#include "database/Database.h"
#include "foundation/TypeString.h"
#include "model/tables/TableList.h"
#include "model/tables/query/RecordRequest.h"

namespace molvex {

// What a command on one table needs of it before the table does its work.
enum class TTableAccess : uint8_t {
    taNone,
    taRead,
    taWrite,
    // The write right, and no derivation link feeding the table.
    taWriteDerivation
};

// The table the parameter names: "Table not found." with Table=.
bool CheckTable(const TTableList& tables, TDataCommand& command, TStringView parameter, TTable*& table);
// The table of the Table parameter with the access the command needs; nullptr, the refusal
// written, otherwise. Record operations start here.
TTable* CommandTable(const TTableList& tables, TDataCommand& command, TTableAccess access);

namespace detail {

// The class whose operation a member pointer names.
template <typename>
struct TOperationClass;
template <typename TOperations>
struct TOperationClass<void (TOperations::*)(const TRecordRequest&, TDataCommand&)> {
    using Type = TOperations;
};

}  // namespace detail

// The run of a record command: the table its TABLE line names, with the access the command needs
// checked, and its lines bound once into the request; then the one operation of that table the
// declaration names: .RunDatabase = OnTable<TTableAccess::taRead, &TTableQueries::ConsolidateRecords>.
// A table that is not there or an access refused answers with its error and the operation does not
// run. The operation guards itself; the command core answers what escapes the lookup.
template <TTableAccess Access, auto Operation>
void OnTable(TDatabase& database, TDataCommand& command) {
    using TOperations = typename detail::TOperationClass<decltype(Operation)>::Type;
    if (TTable* table = CommandTable(database.Tables(), command, Access))
        (TOperations(*table).*Operation)(TRecordRequest::Bind(command), command);
}

}  // namespace molvex
