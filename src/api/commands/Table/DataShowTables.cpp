/*
 * Declares the command that lists the tables, answering with the same record as Show Table.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ListingDeclarations.h"
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

namespace {

// A named array because a string literal cannot be a template argument, and ObjectSortDescription
// takes the keyword as one.
constexpr char16_t kTableKeyword[] = u"Table";

}  // namespace

const TCommandDeclaration& ShowTablesDeclaration() {
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Tables", u"Table", u"BCF7A6C9-2B2B-4207-979B-F195995048EE", u"Shows the tables.",
        ListingParameters(ObjectSortDescription<kTableKeyword>()), &ShowTableDeclaration(), RunShowTables);
    return declaration;
}

}  // namespace molvex
