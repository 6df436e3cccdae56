/*
 * Declares the command that shows a single dimension and, with it, the layout of the dimension
 * record. The handler passes the requested name to the dimension list, which writes the record
 * through the command. The listing of all dimensions refers to this declaration instead of
 * repeating the fields, so a field added here also changes what that listing declares.
 */
#include "api/commands/Dimension/DimensionCommands.h"
#include "database/Database.h"
#include "model/dimensions/DimensionList.h"

namespace molvex {

namespace {

// The dimension record, which every command of the group that answers with a dimension writes.
std::vector<TFieldDeclaration> DimensionFields() {
    using FK = TFieldKind;
    // Names and descriptions are paired by index, so both arrays need the same length and order.
    static constexpr const char16_t* captionTexts[] = {
        u"CaptionText1", u"CaptionText2", u"CaptionText3", u"CaptionText4", u"CaptionText5",
        u"CaptionText6", u"CaptionText7", u"CaptionText8", u"CaptionText9", u"CaptionText10"};
    static constexpr const char16_t* captionTextDescriptions[] = {
        u"Alternative text of caption 1.", u"Alternative text of caption 2.", u"Alternative text of caption 3.",
        u"Alternative text of caption 4.", u"Alternative text of caption 5.", u"Alternative text of caption 6.",
        u"Alternative text of caption 7.", u"Alternative text of caption 8.", u"Alternative text of caption 9.",
        u"Alternative text of caption 10."};
    std::vector<TFieldDeclaration> fields = {
        {u"Dimension", FK::fkString, {}, kDimensionFieldDimension},
        {u"OriginalName", FK::fkString, {}, u"Original name of the dimension when the database was created."},
        // The system's text names only two groups; the field holds four.
        {u"Group", FK::fkString, {}, u"Group of the dimension: Custom, Date, Time or Default."},
    };
    // The record is built in steps, and the order of these steps is the order of the fields: the
    // captions go in before their alternative texts.
    AddCaptionFields(fields);
    // The bound comes from the names alone. Index 0 pairs CaptionText1 with the text for caption
    // 1, and index 9 pairs CaptionText10 with that for caption 10; a shorter description array
    // would be read past its end.
    for (size_t i = 0; i < std::size(captionTexts); ++i)
        fields.push_back({captionTexts[i], FK::fkString, {}, captionTextDescriptions[i]});
    fields.insert(
        fields.end(),
        {
            {u"StandardAttributes", FK::fkString, {}, u"List of the standard attribute names of the dimension."},
            {u"Items", FK::fkInteger, {}, u"Number of dimension items."},
            {u"Trees", FK::fkInteger, {}, u"Number of dimension trees."},
            {u"Formulas", FK::fkInteger, {}, u"Number of dimension formulas."},
            {u"Distributions", FK::fkInteger, {}, u"Number of dimension distributions."},
            {u"Fixed", FK::fkBoolean, {}, u"If 'True' the dimension cannot be changed."},
            {u"Permission", FK::fkString, {}, u"Dimension permissions of the actual user."},
        });
    return fields;
}

void RunShowDimension(TDatabase& database, TDataCommand& command) {
    database.Dimensions().ShowDimension({.Dimension = command.Text(u"Dimension")}, command);
}

}  // namespace

const TCommandDeclaration& ShowDimensionDeclaration() {
    // Being static, the object is built on the first call and keeps its address afterwards. Show
    // Dimensions takes that address, and its call builds this declaration first if it does not
    // exist yet.
    static const TCommandDeclaration declaration =
        ReadDeclaration(u"Show Dimension", u"Dimension", u"948FBE87-E21B-4C7B-9718-230A1DF95CED", u"Shows a dimension.",
                        {DimensionParameter()}, DimensionFields(), RunShowDimension);
    return declaration;
}

}  // namespace molvex
