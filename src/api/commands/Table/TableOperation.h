#pragma once

#include "command/DataCommand.h"
#include "database/Database.h"
#include "model/tables/TableList.h"
#include "model/tables/query/RecordRequest.h"

namespace molvex {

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
    if (TTable* table = database.Tables().CommandTable(command, Access))
        (TOperations(*table).*Operation)(TRecordRequest::Bind(command), command);
}

}  // namespace molvex
