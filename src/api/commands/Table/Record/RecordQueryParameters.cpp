/*
 * Holds one table of the parameters that record queries take and hands out copies of its rows by
 * name. The description texts come first, many of them expanded from two macros, then the value
 * lists, then Catalogue, which ties name, kind, properties, default and text together.
 * RecordQueryParameters picks rows in the order a command asks for, and VisualQueryParameters uses
 * it to append the visual lines. ConsolidationParameters instead starts from the finished list of
 * Consolidate Records and adjusts that. A new parameter needs a row here before
 * RecordQueryParameters can find it.
 */
#include <algorithm>
#include <stdexcept>

#include "api/commands/Table/Record/RecordQueryCommands.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using K = THttpCommandParameterKind;
using PP = THttpCommandParameterProperty;

// The default is stated twice, in words here and as a value in the AddName row. The same goes for
// the other texts that name a default, so both places must change together.
constexpr char16_t kAddName[] =
    u"If 'True' the item name is displayed in the output, separated by an equal sign (name=format). The default "
    u"value is 'True'. This is only used if a format has been set. If no format has been set the item name is "
    u"displayed. This is used for inputs because only the item name is unique and can be used for inputs. E.g. the "
    u"'Set Records' or 'Update Records' command.";
// The value parameters of a record query: what each consolidates, then the same words.
// clang-format off
#define MOLVEX_VALUE_TEXT(what)                                                                                       \
    u"Consolidates " what u" ([Field].[Caption].[Division]). Caption is the alternative column header text. "       \
    u"Division divides number fields. For example [Cost].[Cost Per Unit].[1000] displays the number values in "       \
    u"thousand. [Default] and [None] are not changing the output."
// clang-format on
constexpr char16_t kAverage[] = MOLVEX_VALUE_TEXT(u"the average of a field");
constexpr char16_t kCalcDouble[] =
    u"Calculated number field. It is not a table field ([Field].[Caption]). Caption is the alternative column header "
    u"text. Division divides number fields. For example [Dev].[Deviation].[100].";
constexpr char16_t kCalcString[] =
    u"Calculated text field. It is not a table field ([Field].[Caption].[Division]). Caption is the alternative "
    u"column header text. For example [Com].[Comment].";
// The macro argument must be a string literal, since adjacent literals are joined at compile time.
// This one reads "Consolidates the count of records ([Field].[Caption].[Division])" and so on; a
// constant such as kField could not be passed.
constexpr char16_t kCount[] = MOLVEX_VALUE_TEXT(u"the count of records");
constexpr char16_t kCountItems[] = MOLVEX_VALUE_TEXT(u"the counts of dimension items");
constexpr char16_t kDimension[] =
    u"Name of the dimension ([Dimension].[Caption].[Format]). Caption is the alternative column header text. The "
    u"format can be composed of the name and the captions. For example [Customer].[Customer ID and Company "
    u"Name].[Name - Caption1].";
constexpr char16_t kField[] = u"A number or text field ([Field]).";
constexpr char16_t kFilterTreeFactor[] =
    u"Filters by tree sum ([Dimension].[Tree].[Sum]). The factor of the items and sums are used to calculate the "
    u"values.";
constexpr char16_t kFind[] = u"Value to search for in name and captions.";
// The argument is the name of the plain parameter that the group parameter extends, so Sum gives
// "Same as 'Sum' but with date offset". The described value puts the field part first, then the
// date offset with its date calc, then the filters, separated by commas. An edit here changes all
// six group texts at once.
#define MOLVEX_GROUP_TEXT(kind) \
    u"Same as '" kind                                                                                                  \
    u"' but with date offset, date calc and filters "                                                                 \
    u"([Field].[Caption].[Division],[DateOffset].[DateCalc],[Dimension].[Item],[Dimension].[Tree].[Sum]). The date "   \
    u"offset is an offset for date filters. For example a value of -12 changes the month from [2022-12] to "          \
    u"[2021-12]. Date calc aggregates date values: [None]=no aggregation, [Year]=jan. till dec., [YearToDate]=jan. "  \
    u"till now, [EndOfYear]=dec., [Rolling]=12 months back till now, [OffsetYear]=whole offset year of the "          \
    u"database, [OffsetYearToDate]=offset month of the database till now., [EndOfOffsetYear]=last offset month of "   \
    u"the database. Filters can be used with dimension items ([Dimension].[Item]) and tree sums "                     \
    u"([Dimension].[Tree].[Sum])."
constexpr char16_t kGroupAverage[] = MOLVEX_GROUP_TEXT(u"Average");
constexpr char16_t kGroupCount[] = MOLVEX_GROUP_TEXT(u"Count");
constexpr char16_t kGroupCountItems[] = MOLVEX_GROUP_TEXT(u"CountItems");
constexpr char16_t kGroupMax[] = MOLVEX_GROUP_TEXT(u"Max");
constexpr char16_t kGroupMin[] = MOLVEX_GROUP_TEXT(u"Min");
// The system's own text ends with a blank.
constexpr char16_t kGroupSum[] = MOLVEX_GROUP_TEXT(u"Sum") u" ";
#undef MOLVEX_GROUP_TEXT
// Names the six group parameters, so a further one would have to be added to this text as well.
constexpr char16_t kGroupsToFilters[] =
    u"Adds the filters of the group parameters (GroupAverage, GroupCount, GroupCountItems, GroupMax, GroupMin and "
    u"GroupSum) to the filter of the table (Filter, FilterTree...). The default value is 'False'.";
constexpr char16_t kMax[] = MOLVEX_VALUE_TEXT(u"the max of a field");
constexpr char16_t kMaxRecords[] = u"Maximum number of records to be returned. The default value is 500000.";
constexpr char16_t kMin[] = MOLVEX_VALUE_TEXT(u"the min of a field");
constexpr char16_t kNameWhenEmpty[] =
    u"Different formats can be used in the dimension parameter (e.g. [Caption1]). Maybe the format returns an empty "
    u"value. If 'NameWhenEmpty' is 'True' the item name is returned instead of an empty value. The default value is "
    u"'True'.";
constexpr char16_t kNullFactor[] = u"Shows items with factor '0'. The default value is 'True'.";
constexpr char16_t kNulls[] =
    u"If 'True' empty records are shown that is number fields that are '0' and text fields that are ''. The default "
    u"value is 'True'.";
constexpr char16_t kParallel[] = u"If 'True' multiple threads are used. The default value is 'True'.";
constexpr char16_t kSort[] =
    u"Sorts the records by a field ([Field].[Ascending]): Ascending (Asc) or Descending (Desc).";
constexpr char16_t kSum[] = MOLVEX_VALUE_TEXT(u"the sum of a field");
#undef MOLVEX_VALUE_TEXT
constexpr char16_t kVisualGroup[] = u"Starts a new group (name of the calculated field) in the visual script.";
// These two are references to the table texts, not copies, so an edit there also changes what the
// record queries show.
constexpr const auto& kVisualGroupInfos = kTableParameterGroupInfos;
constexpr const auto& kVisualGroupText = kTableParameterGroupText;
constexpr char16_t kVisualItem[] = u"Starts a new item (name of the function) in the group.";
constexpr char16_t kVisualItemColor[] = u"Color of the item in the editor.";
constexpr char16_t kVisualItemId[] =
    u"Unique ID of the item. It is used by other items to reference the item as input.";
constexpr char16_t kVisualItemInput[] =
    u"Values from other items (referenced via 'ItemId') needed for the calculations.";
constexpr char16_t kVisualItemX[] =
    u"Horizontal position (pixels) of the item in the editor. The default value is '0'.";
constexpr char16_t kVisualItemY[] = u"Vertical position (pixels) of the item in the editor. The default value is '0'.";

constexpr char16_t kGrandtotalPosition[] =
    u"Position of the grandtotal: Top, Bottom or None. The default Value is 'Top'. This parameter is independent from "
    u"'TotalPosition'.";
constexpr char16_t kTotalDimension[] = u"Name of the dimension for the total ([Dimension]).";
constexpr char16_t kTotalOnly[] = u"If 'True' only totals are shown. The default value is 'False'.";
constexpr char16_t kTotalPosition[] = u"Position of the totals: Top or Bottom. The default value is 'Top'.";
constexpr char16_t kTotalTextFormat[] =
    u"Text format for the field 'TotalText': All, AllWithDimension, Last or LastWithDimension. The default value is "
    u"'All'. 'All' displays all items of the total separated by a comma. 'AllWithDimension' displays the all items and "
    u"dimension names of the total separated by a comma. 'Last' displays the last item of the total. "
    u"'LastWithDimension' displays the last item and dimension name of the total.";

// Catalogue rows store the address of these lists, and each copy of a row carries the same
// pointer. They therefore need static storage; a local list would leave the pointers dangling. The
// default in each of the three rows is the first value of its list: Top, Top and All.
const TStringList kGrandtotalPositions{u"Top", u"Bottom", u"None"};
const TStringList kTotalPositions{u"Top", u"Bottom"};
const TStringList kTotalTextFormats{u"All", u"AllWithDimension", u"Last", u"LastWithDimension"};

// Each row gives name, kind, properties, default as text, value list and description; nullptr
// stands for no default or no list. Rows are found by name, so their order does not affect the
// lists handed out. They stand in name order ignoring case, which is why GroupsToFilters comes
// before GroupSum: t sorts before u.
const std::vector<TParameterDeclaration>& Catalogue() {
    // Built on the first call and then shared by later lookups. The filter rows (except
    // FilterTreeFactor), Subtable and Tablecalculation repeat properties and texts that the
    // value-changing commands get from RecordFilterParameters, RecordSubtableParameter and
    // RecordValueChangeParameters. A change such as removing ppUpper has to be made in both
    // places, or queries and changes would declare the same parameter differently.
    static const std::vector<TParameterDeclaration> parameters{
        {u"AddName", K::pkBoolean, {PP::ppUnique}, u"True", nullptr, kAddName},
        {u"Average", K::pkString, {}, nullptr, nullptr, kAverage},
        {u"CalcDouble", K::pkString, {}, nullptr, nullptr, kCalcDouble},
        {u"CalcString", K::pkString, {}, nullptr, nullptr, kCalcString},
        {u"Count", K::pkString, {}, nullptr, nullptr, kCount},
        {u"CountItems", K::pkString, {}, nullptr, nullptr, kCountItems},
        {u"DateOffset", K::pkInteger, {PP::ppUnique}, u"0", nullptr, kRecordParameterDateOffset},
        {u"Dimension", K::pkString, {}, nullptr, nullptr, kDimension},
        {u"Field", K::pkString, {}, nullptr, nullptr, kField},
        {u"Filter", K::pkString, {PP::ppUpper}, nullptr, nullptr, kRecordParameterFilter},
        {u"FilterAttribute", K::pkString, {PP::ppUpper}, nullptr, nullptr, kRecordParameterFilterAttribute},
        {u"FilterField", K::pkString, {PP::ppUpper}, nullptr, nullptr, kRecordParameterFilterField},
        {u"FilterRange", K::pkString, {PP::ppUpper}, nullptr, nullptr, kRecordParameterFilterRange},
        {u"FilterTree", K::pkString, {PP::ppUpper}, nullptr, nullptr, kRecordParameterFilterTree},
        {u"FilterTreeFactor", K::pkString, {PP::ppUpper}, nullptr, nullptr, kFilterTreeFactor},
        {u"Find", K::pkString, {PP::ppUnique, PP::ppUpper}, nullptr, nullptr, kFind},
        {u"GrandtotalPosition",
         K::pkString,
         {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
         u"Top",
         &kGrandtotalPositions,
         kGrandtotalPosition},
        {u"GroupAverage", K::pkString, {}, nullptr, nullptr, kGroupAverage},
        {u"GroupCount", K::pkString, {}, nullptr, nullptr, kGroupCount},
        {u"GroupCountItems", K::pkString, {}, nullptr, nullptr, kGroupCountItems},
        {u"GroupMax", K::pkString, {}, nullptr, nullptr, kGroupMax},
        {u"GroupMin", K::pkString, {}, nullptr, nullptr, kGroupMin},
        {u"GroupsToFilters", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kGroupsToFilters},
        {u"GroupSum", K::pkString, {}, nullptr, nullptr, kGroupSum},
        {u"Max", K::pkString, {}, nullptr, nullptr, kMax},
        {u"MaxRecords", K::pkInteger, {PP::ppUnique}, u"500000", nullptr, kMaxRecords},
        {u"Min", K::pkString, {}, nullptr, nullptr, kMin},
        {u"NameWhenEmpty", K::pkBoolean, {PP::ppUnique}, u"True", nullptr, kNameWhenEmpty},
        {u"NullFactor", K::pkBoolean, {PP::ppUnique}, u"True", nullptr, kNullFactor},
        {u"Nulls", K::pkBoolean, {PP::ppUnique}, u"True", nullptr, kNulls},
        {u"Parallel", K::pkBoolean, {PP::ppUnique}, u"True", nullptr, kParallel},
        {u"Sort", K::pkString, {}, nullptr, nullptr, kSort},
        {u"Subtable",
         K::pkString,
         {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
         nullptr,
         nullptr,
         kRecordParameterSubtable},
        {u"Sum", K::pkString, {}, nullptr, nullptr, kSum},
        {u"Table",
         K::pkString,
         {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
         nullptr,
         nullptr,
         kTableParameterTable},
        {u"Tablecalculation",
         K::pkString,
         {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
         nullptr,
         nullptr,
         kRecordParameterTablecalculation},
        {u"TotalDimension", K::pkString, {}, nullptr, nullptr, kTotalDimension},
        {u"TotalOnly", K::pkBoolean, {PP::ppUnique}, u"False", nullptr, kTotalOnly},
        {u"TotalPosition",
         K::pkString,
         {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
         u"Top",
         &kTotalPositions,
         kTotalPosition},
        {u"TotalTextFormat",
         K::pkString,
         {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
         u"All",
         &kTotalTextFormats,
         kTotalTextFormat},
        {u"VisualGroup", K::pkString, {PP::ppBrackets, PP::ppVisual}, nullptr, nullptr, kVisualGroup},
        {u"VisualGroupInfos", K::pkString, {PP::ppVisual}, nullptr, nullptr, kVisualGroupInfos},
        {u"VisualGroupText", K::pkString, {PP::ppVisual}, nullptr, nullptr, kVisualGroupText},
        {u"VisualItem", K::pkString, {PP::ppBrackets, PP::ppVisual}, nullptr, nullptr, kVisualItem},
        {u"VisualItemColor", K::pkString, {PP::ppVisual}, u"Default", nullptr, kVisualItemColor},
        {u"VisualItemId", K::pkString, {PP::ppVisual}, nullptr, nullptr, kVisualItemId},
        {u"VisualItemInput", K::pkText, {PP::ppVisual}, nullptr, nullptr, kVisualItemInput},
        {u"VisualItemX", K::pkInteger, {PP::ppVisual}, u"0", nullptr, kVisualItemX},
        {u"VisualItemY", K::pkInteger, {PP::ppVisual}, u"0", nullptr, kVisualItemY},
    };
    return parameters;
}

}  // namespace

// Copies the named rows in the order asked for, not in catalogue order: Sum, Filter gives Sum,
// then Filter. A name given twice yields two entries, and an empty list yields an empty vector.
std::vector<TParameterDeclaration> RecordQueryParameters(std::initializer_list<const char16_t*> names) {
    std::vector<TParameterDeclaration> parameters;
    for (const char16_t* name : names) {
        bool found = false;
        for (const TParameterDeclaration& parameter : Catalogue()) {
            // The requested name is a bare pointer, and equal literals may have different
            // addresses, so the views are what make this a comparison of characters.
            if (TStringView(parameter.Name) != TStringView(name)) continue;
            parameters.push_back(parameter);
            found = true;
            break;
        }
        // A misspelt name is a programming error that the declaration checks at start-up would
        // otherwise hide as a missing parameter.
        if (!found) throw std::logic_error("Unknown record query parameter.");
    }
    return parameters;
}

// Starts from the parameters Consolidate Records has declared, so one added there reaches each
// command that derives its list here, unless without names it. Consolidate Records cannot build
// its own list through this function, since that would call its declaration again before it is
// finished.
std::vector<TParameterDeclaration> ConsolidationParameters(std::initializer_list<const char16_t*> without,
                                                           const std::vector<TParameterDeclaration>& own) {
    std::vector<TParameterDeclaration> parameters =
        DerivedParameters(ConsolidateRecordsDeclaration().Parameters, without, own);
    // Gives the first entry of that name, or end() when there is none, for instance because
    // without removed it. The results are positions in parameters, so nothing may be inserted or
    // erased between these lookups and the rotate.
    const auto named = [&](TStringView name) {
        return std::find_if(parameters.begin(), parameters.end(),
                            [&](const TParameterDeclaration& p) { return TStringView(p.Name) == name; });
    };
    const auto nameWhenEmpty = named(u"NameWhenEmpty");
    const auto min = named(u"Min");
    // Moves Min directly before NameWhenEmpty and shifts what lay between by one place. With
    // NameWhenEmpty, NullFactor, Min at positions 1, 2, 3, rotating the range from 1 up to 4
    // around 3 gives Min, NameWhenEmpty, NullFactor. If Min already comes first, nothing moves. A
    // missing NameWhenEmpty is end(), which is not before min; if Min is missing, the second test
    // keeps min + 1 from running past the end.
    if (nameWhenEmpty < min && min != parameters.end()) std::rotate(nameWhenEmpty, min, min + 1);
    return parameters;
}

// Takes the list by value, so a temporary such as the result of DerivedParameters is not copied.
// Call it last, because entries appended afterwards would follow the visual lines. It does not
// look for visual lines already present, so a second call would add all nine again.
std::vector<TParameterDeclaration> VisualQueryParameters(std::vector<TParameterDeclaration> parameters) {
    // The names go through the catalogue lookup, so a misspelling here throws as well. The loop
    // keeps the returned vector alive until it ends.
    for (const TParameterDeclaration& visual : RecordQueryParameters(
             {u"VisualGroup", u"VisualGroupInfos", u"VisualGroupText", u"VisualItem", u"VisualItemColor",
              u"VisualItemId", u"VisualItemInput", u"VisualItemX", u"VisualItemY"}))
        parameters.push_back(visual);
    return parameters;
}

}  // namespace molvex
