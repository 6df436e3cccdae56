#pragma once

#include "command/DataCommand.h"
#include "database/Database.h"
#include "database/DatabaseList.h"

namespace molvex {

// The runs of the database commands that read their lines and write their records here.
void RunEditDatabaseSettings(TDatabase& database, TDataCommand& command);
void RunShowDatabaseSettings(TDatabase& database, TDataCommand& command);
// The tables with their dimensions and fields, the dimensions with their trees, subtrees,
// formulas and distributions, and the variables, one row each, as the selectors choose.
void RunShowDatabaseTree(TDatabase& database, TDataCommand& command);

// The run of a command that hands itself to one operation of its database:
// .RunDatabase = ForwardToDatabase<&TDatabase::ShowDatabase>.
template <auto Operation>
void ForwardToDatabase(TDatabase& database, TDataCommand& command) {
    (database.*Operation)(command);
}

// The run of a command that hands its database to one operation of the server's database list,
// which takes the database's lock inside its own: .RunDatabase =
// ForwardToDatabaseList<&TDatabaseList::SaveDatabase>.
template <auto Operation>
void ForwardToDatabaseList(TDatabase& database, TDataCommand& command) {
    (DatabaseList().*Operation)(database, command);
}

// The same for an operation that may unload the database: the session, database and user the
// command had may be gone afterwards, so the command lets go of them.
template <auto Operation>
void ForwardClosingSession(TDatabase& database, TDataCommand& command) {
    (DatabaseList().*Operation)(database, command);
    command.ClearSession();
}

}  // namespace molvex
