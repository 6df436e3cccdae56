/*
 * Declares Copy Records and holds its handler. The command works on two tables, so it does not use
 * the OnTable wrapper of the commands with one table but resolves and checks both tables itself.
 * The source is checked first, then the destination, and the copy is started after both have
 * passed. TRecordsCopy does the work from the bound request and the server's limit for created
 * records.
 */
#include "api/commands/Table/Record/RecordCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "command/CommandHost.h"
#include "model/tables/write/RecordsCopy.h"

namespace molvex {

namespace {

// The source with the read right; the destination with the write right and no derivation link
// feeding it, since a derived table's records belong to its link.
void CopyRecords(TDatabase& database, TDataCommand& command) {
    // Both pointers start as null and are filled by CheckTable. They may end up equal, since a
    // table can be copied onto itself, and that table then has to pass the read check as well as
    // the write checks.
    TTable* source = nullptr;
    // The order inside the condition matters: the short circuit keeps the null pointer from being
    // used when CheckTable fails.
    if (!CheckTable(database.Tables(), command, u"Source", source) || !source->CheckRead(command)) return;
    TTable* destination = nullptr;
    // The checks do not share one sense. CheckTable and CheckWrite stop the command when they
    // return false, CheckDerivation stops it when it returns true, so it stands here without a
    // negation.
    if (!CheckTable(database.Tables(), command, u"Destination", destination) || !destination->CheckWrite(command) ||
        destination->CheckDerivation(command.Output()))
        return;
    // The request is bound after the checks, so a refused command does not get this far. The copy
    // object is a temporary that lives until Load returns, and the limit is read from the server
    // facts on each run.
    TRecordsCopy(*source, *destination, CommandHost().ServerFacts().DataServiceMaxCreateRecords)
        .Load(TRecordRequest::Bind(command), command);
}

// A field list of the copy: any number of lines, as written.
TParameterDeclaration CopyFieldParameter(const char16_t* name, const char16_t* description) {
    // The empty property set leaves out ppUpper and ppUnique, which the filter parameters and
    // single values of other commands use.
    return TableStringParameter(name, {}, description);
}

}  // namespace

const TCommandDeclaration& CopyRecordsDeclaration() {
    using PP = THttpCommandParameterProperty;
    // Source and Destination take the place of the usual Table parameter. The filters are written
    // out one by one, and FilterTreeFactor has a text of its own because here the factors also
    // enter the calculated values.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Copy Records", u"Table/Record", u"D3A7C51E-8B2F-4E96-A0D4-5C1E9F7B3A68",
        u"Copies records from a source table to a destination table. The source table and the destination table "
        u"can be identical.",
        {CopyFieldParameter(u"Average", u"Copies the average of a field ([DestinationField].[SourceField])."),
         RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
         CopyFieldParameter(u"Count", u"Copies the count of records ([DestinationField].[SourceField])."),
         CopyFieldParameter(u"CountItems", u"Copies the count of items ([DestinationField].[SourceDimension])."),
         RecordDateOffsetParameter(),
         TableNameParameter(u"Destination", u"Destination table."),
         CopyFieldParameter(
             u"Dimension",
             u"The parameter has three parts. The second part is a fixed string, which specifies the operation. "
             u"[Dimension].[Fixed].[Item] copies the values to one item. [Dimension].[Distribution].[Distribution] "
             u"copies the values to the items according to the distribution. "
             u"[Dimension].[DistributionTotal].[Distribution] copies the sum to the items according to the "
             u"distribution. [Dimension].[ItemsCount] copies the values to the items according to the dimension. "
             u"[Dimension].[ItemsTotal] copies the sum to the items according to the dimension."),
         CopyFieldParameter(u"Factor", kRecordParameterFactor),
         TableStringParameter(u"Filter", {PP::ppUpper}, kRecordParameterFilter),
         TableStringParameter(u"FilterAttribute", {PP::ppUpper}, kRecordParameterFilterAttribute),
         TableStringParameter(u"FilterField", {PP::ppUpper}, kRecordParameterFilterField),
         TableStringParameter(u"FilterRange", {PP::ppUpper}, kRecordParameterFilterRange),
         TableStringParameter(u"FilterTree", {PP::ppUpper}, kRecordParameterFilterTree),
         TableStringParameter(u"FilterTreeFactor", {PP::ppUpper},
                              u"Filters by tree sum ([Dimension].[Tree].[Sum]). The factor of the items and sums are "
                              u"used to calculate the values."),
         CopyFieldParameter(u"Max", u"Copies the maximum of a field ([DestinationField].[SourceField])."),
         CopyFieldParameter(u"Min", u"Copies the minimum of a field ([DestinationField].[SourceField])."),
         RecordSwitchParameter(u"Parallel", u"True",
                               u"If 'True' multiple threads are used. The default value is 'True'."),
         CopyFieldParameter(u"Percent",
                            u"Copies values with a percentage ([DestinationField].[SourceField].[Percent]). For "
                            u"example a percentage of 125 adds 25% to the value."),
         TableNameParameter(u"Source", u"Source table."),
         CopyFieldParameter(u"Sum", u"Copies the sum of a field ([DestinationField].[SourceField])."),
         CopyFieldParameter(u"Target",
                            u"Copies values with a target value. ([DestinationField].[SourceField].[Target]). For "
                            u"example a target value of 1000 adjusts the source values to their proportion of the "
                            u"value of 1000.")},
        &CopyRecords);
    return declaration;
}

}  // namespace molvex
