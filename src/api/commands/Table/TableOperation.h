#pragma once

#include <cstdint>
#include <functional>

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

// The class of a member function.
template <typename>
struct TMemberClass;
template <typename R, typename C, typename... A>
struct TMemberClass<R (C::*)(A...)> {
    using Type = C;
};
template <typename R, typename C, typename... A>
struct TMemberClass<R (C::*)(A...) const> {
    using Type = C;
};
template <auto Operation>
using TMemberClassOf = typename TMemberClass<decltype(Operation)>::Type;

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

// The operations every object list of a table has (its subtables, its table calculations), with the
// list's key word bound from the request: the one object its first line names, the objects of
// all its lines (each a comma list), or the one it names copied as COPY.
template <auto Operation>
void OnKey(detail::TMemberClassOf<Operation>& list, TDataCommand& command) {
    std::invoke(Operation, list, command.Text(list.Key()), command);
}

template <auto Operation>
void OnKeys(detail::TMemberClassOf<Operation>& list, TDataCommand& command) {
    std::invoke(Operation, list, command.Texts(list.Key()), command);
}

template <auto Operation>
void OnCopy(detail::TMemberClassOf<Operation>& list, TDataCommand& command) {
    std::invoke(Operation, list, command.Text(list.Key()), command.Text(u"Copy"), command);
}

// The listing of an object list: FIND, SORT and MAXRECORDS over it, each object answering its
// record; under the guard of the operation.
template <typename TList>
void ShowRecords(const TList& list, TDataCommand& command, TStringView guard) {
    list.ShowObjects(command, guard, [&](TIdentifier& object) { TList::Of(object).WriteRecord(command); });
}

}  // namespace molvex
