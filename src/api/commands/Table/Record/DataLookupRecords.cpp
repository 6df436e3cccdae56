/*
 * Declares Lookup Records, which fills fields of a destination table with values aggregated from a
 * lookup table. The parameters fall into three groups: how records of the two tables are matched,
 * which records on either side take part, and which aggregate goes into which field. Matching can
 * use a common dimension, an attribute of a dimension or a text field. The handler is
 * RunLookupRecords, given directly and not through OnTable.
 */
#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

// The declaration is built on the first call, and other threads that call at that moment wait
// until it is complete. The returned reference stays valid until the program ends, so callers can
// keep it.
const TCommandDeclaration& LookupRecordsDeclaration() {
    // The command is declared with kRecordChange and not with kRecordQuery, because its results
    // are saved in the destination table.
    static const TCommandDeclaration declaration = TableCommandDeclaration(
        kRecordChange, u"Lookup Records", u"Table/Record", u"3A7D1E95-C8F2-4B60-9D14-E6B0A5C2F873",
        u"Looks up number or text values from a source table to a destination table.",
        [] {
            using PP = THttpCommandParameterProperty;
            using K = THttpCommandParameterKind;
            // Used for the aggregates. With no properties set, a parameter can be given several
            // times, so one command can fill several fields, and its text is kept as written.
            const auto value = [](const char16_t* name, const char16_t* description) {
                return TableStringParameter(name, {}, description);
            };
            // Used for matching and filters. It differs from the helper above by ppUpper alone,
            // and these parameters can be repeated as well, for example to match on two
            // dimensions.
            const auto upper = [](const char16_t* name, const char16_t* description) {
                return TableStringParameter(name, {PP::ppUpper}, description);
            };
            // The plain filters use the texts shared with the other record commands, and those
            // starting with Lookup apply to the lookup table, so a new filter must go to the right
            // side. An aggregate has two or three parts: [Turnover].[Price] counts as
            // [Turnover].[Price].[1], since the factor defaults to 1. DateOffset is written out as
            // a plain aggregate, so its values must follow the member order of
            // TParameterDeclaration: name, kind, properties, the default 0, an empty place and the
            // text.
            return std::vector<TParameterDeclaration>{
                RecordSwitchParameter(u"Add", u"False", kRecordParameterAdd),
                value(u"Average",
                      u"Builds the average of the lookup field and saves it in the specified field. "
                      u"([Field].[LookupField].[Factor]). The default factor is '1'."),
                RecordSwitchParameter(u"Cache", u"True",
                                      u"If 'True' a cache is used. It saves the lookup results for further use. "
                                      u"The default value is 'True'."),
                value(u"Count",
                      u"Builds the count of the lookup field and saves it in the specified field. "
                      u"([Field].[LookupField].[Factor]). The default factor is '1'."),
                TableStringParameter(
                    u"DateCalc", {PP::ppUnique},
                    u"Aggregates date values: [None]=no aggregation, [Year]=jan. till dec., [YearToDate]=jan. till "
                    u"now, [EndOfYear]=dec., [Rolling]=12 months back till now, [OffsetYear]=whole offset year of "
                    u"the database, [OffsetYearToDate]=offset month of the database till now., "
                    u"[EndOfOffsetYear]=last offset month of the database."),
                {u"DateOffset", K::pkInteger, {PP::ppUnique}, u"0", nullptr, kRecordParameterDateOffset},
                upper(u"Dimension", u"Dimension that is compared ([Dimension]). It must be present in both tables."),
                upper(u"DimensionAttribute",
                      u"Dimension that is compared by attribute ([Dimension].[Attribute]). Dimension is the "
                      u"dimension of the table. The attribute is the name of the lookup dimension. The attribute "
                      u"value the name of the item to be filtered."),
                upper(u"DimensionString",
                      u"Dimension that is compared by a text field ([Field]). The field name is the name of the "
                      u"lookup dimension. The text value the name of the item to be filtered."),
                upper(u"Filter", kRecordParameterFilter),
                upper(u"FilterAttribute", kRecordParameterFilterAttribute),
                upper(u"FilterField", kRecordParameterFilterField),
                upper(u"FilterRange", kRecordParameterFilterRange),
                upper(u"FilterTree", kRecordParameterFilterTree),
                upper(u"LookupFilter",
                      u"Filters the lookup table by dimension item ([Dimension].[Item]) or tree sum "
                      u"([Dimension].[Tree].[Sum]). The tree sum format is equal to 'LookupFilterTree'."),
                upper(u"LookupFilterAttribute",
                      u"Filters the lookup table by attribute ([Dimension].[Attribute].[Value])."),
                upper(u"LookupFilterField",
                      u"Filters the lookup table by field ([Field].[Operator].[Value]). The operators are: Contains "
                      u"(CO), Ends (EN), Equal (EQ), Greater (GR), GreaterEqual (GE), Less (LS), LessEqual (LE), "
                      u"NotContains (NC), Starts (ST) and Unequal/NotEqual (UE/NE)"),
                upper(u"LookupFilterRange",
                      u"Filters the lookup table by an item range ([Dimension].[StartItem].[EndItem])."),
                upper(u"LookupFilterTree", u"Filters the lookup table by tree sum ([Dimension].[Tree].[Sum])."),
                TableStringParameter(u"LookupSubtable", {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                                     u"Name of the lookup subtable ([Subtable]). A subtable contains additional "
                                     u"filters used by the lookup table."),
                TableStringParameter(u"LookupTable", {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                                     u"Name of the lookup table ([Table])."),
                value(u"Max",
                      u"Builds the max of the lookup field and saves it in the field. "
                      u"([Field].[LookupField].[Factor]). The default factor is 1."),
                value(u"Min",
                      u"Builds the min of the lookup field and saves it in the field. "
                      u"([Field].[LookupField].[Factor]). The default factor is 1."),
                RecordSubtableParameter(),
                value(u"Sum",
                      u"Builds the sum of the lookup field and saves it in the field. "
                      u"([Field].[LookupField].[Factor]). The default factor is 1."),
                TableParameter()};
        }(),
        RunLookupRecords);
    return declaration;
}

}  // namespace molvex
