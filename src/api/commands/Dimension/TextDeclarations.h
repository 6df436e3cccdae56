#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>
#include <vector>

#include "api/commands/CaptionDeclarations.h"
#include "api/commands/Dimension/DimensionCommands.h"
#include "api/commands/ParameterDeclarations.h"
#include "api/registry/CommandDeclaration.h"
#include "command/DataCommand.h"
#include "command/UtilImportExport.h"
#include "foundation/TypeEncoding.h"

namespace molvex {

// The parameters that the text exports and imports of dimensions and trees declare alike, and
// their typed reading. What a request leaves out keeps the operation's own default, which is not
// always the declared one (MaxRecords of an export); a flag is on exactly when it is given TRUE.

inline constexpr const auto& kTextParameterAdjust = kParameterAdjust;
inline constexpr char16_t kTextParameterAttributeExport[] =
    u"If 'True' attributes are exported. The default value is 'True'.";
inline constexpr char16_t kTextParameterAttributeColumn[] =
    u"Column of the attributes ([Column1]). The format is [Attribute].[Value], e.g. [Size].[L],[Color].[Blue]";
inline constexpr char16_t kTextParameterBrackets[] =
    u"If 'True' the dimension items are exported with brackets ([Item]). The default value is 'True'.";
inline constexpr char16_t kTextParameterContains[] = u"If not empty, only rows containing this value are imported.";
inline constexpr char16_t kTextParameterHeader[] = u"If 'True' the header is exported. The default value is 'True'.";
inline constexpr char16_t kTextParameterHeaders[] =
    u"Number of header lines. These are skipped at the import. The default value is '0'.";
inline constexpr const auto& kTextParameterIgnoreErrors = kParameterIgnoreErrors;
inline constexpr char16_t kTextParameterItemColumn[] =
    u"Column of the item or sum ([Column1]). The kind (item or sum) is specified with the parameter 'Kind'.";
inline constexpr char16_t kTextParameterSkip[] = u"If not empty, rows containing the specified value are skipped.";
inline constexpr char16_t kTextParameterTop[] =
    u"Parent text for the top level items and sums. The default value is '<Top>'.";
// The imports of trees and formulas, whose rows are mostly sums, and those of subtrees and
// distributions.
inline constexpr char16_t kTextParameterEditItemsOfSums[] =
    u"The import can include attributes and captions. Usually the attributes and captions are used for sums. If "
    u"'True', the attributes and captions also change the dimension items. The default value is 'False'.";
inline constexpr char16_t kTextParameterEditItems[] =
    u"The import can include captions and attributes. If 'True', the captions and attributes are used to change the "
    u"dimension items. The default value is 'False'.";
inline constexpr char16_t kTextParameterFieldSeparator[] =
    u"Field separator (long and short): Circumflex (^), Comma (,), Semicolon (;), Tabulator (Tab) or Pipe (|).";

inline TParameterDeclaration TextParameter(const char16_t* name, THttpCommandParameterKind kind,
                                           THttpCommandParameterPropertySet properties, const char16_t* defaultValue,
                                           const char16_t* description, const TStringList* choices = nullptr) {
    return {name, kind, properties, defaultValue, choices, description};
}

// A number given once (a switch is a SwitchParameter).
inline TParameterDeclaration TextIntegerParameter(const char16_t* name, const char16_t* defaultValue,
                                                  const char16_t* description) {
    return TextParameter(name, THttpCommandParameterKind::pkInteger, {THttpCommandParameterProperty::ppUnique},
                         defaultValue, description);
}

// A column, a coding or a separator: one word in brackets, given once and read upper-cased, from
// the choices where it has them.
inline TParameterDeclaration TextWordParameter(const char16_t* name, const char16_t* defaultValue,
                                               const TStringList* choices, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return TextParameter(name, THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                         defaultValue, description, choices);
}

// A column of an import, written Column1, Column2 and so on.
inline TParameterDeclaration TextColumnParameter(const char16_t* name, const char16_t* description,
                                                 bool needed = false) {
    TParameterDeclaration parameter = TextWordParameter(name, nullptr, nullptr, description);
    if (needed) parameter.Properties.Include(THttpCommandParameterProperty::ppNeeded);
    return parameter;
}

// The switches of the ten caption columns of an export, or the ten caption columns of an import.
inline void AddCaptionExportParameters(std::vector<TParameterDeclaration>& parameters) {
    static constexpr const char16_t* descriptions[] = {
        u"If 'True' caption 1 is exported. The default value is 'True'.",
        u"If 'True' caption 2 is exported. The default value is 'True'.",
        u"If 'True' caption 3 is exported. The default value is 'True'.",
        u"If 'True' caption 4 is exported. The default value is 'True'.",
        u"If 'True' caption 5 is exported. The default value is 'True'.",
        u"If 'True' caption 6 is exported. The default value is 'True'.",
        u"If 'True' caption 7 is exported. The default value is 'True'.",
        u"If 'True' caption 8 is exported. The default value is 'True'.",
        u"If 'True' caption 9 is exported. The default value is 'True'.",
        u"If 'True' caption 10 is exported. The default value is 'True'."};
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        parameters.push_back(SwitchParameter(kCaptionNames[i], u"True", descriptions[i]));
}

inline void AddCaptionColumnParameters(std::vector<TParameterDeclaration>& parameters) {
    static constexpr const char16_t* descriptions[] = {
        u"Column of caption 1 ([Column1]).", u"Column of caption 2 ([Column1]).", u"Column of caption 3 ([Column1]).",
        u"Column of caption 4 ([Column1]).", u"Column of caption 5 ([Column1]).", u"Column of caption 6 ([Column1]).",
        u"Column of caption 7 ([Column1]).", u"Column of caption 8 ([Column1]).", u"Column of caption 9 ([Column1]).",
        u"Column of caption 10 ([Column1])."};
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        parameters.push_back(TextColumnParameter(kCaptionNames[i], descriptions[i]));
}

// Coding of an export (UTF-8 unless given) and of an import (the file decides unless given).
inline TParameterDeclaration TextCodingParameter(bool import) {
    static const TStringList exportCodings = {u"Ansi", u"Ascii", u"BigEndianUnicode", u"Unicode", u"Utf7", u"Utf8"};
    static const TStringList importCodings = {u"Automatic", u"Ansi", u"Ascii", u"BigEndianUnicode",
                                              u"Unicode",   u"Utf7", u"Utf8"};
    if (import)
        return TextWordParameter(
            u"Coding", u"Automatic", &importCodings,
            u"Coding of the file: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), "
            u"Utf7 (Utf-7) or Utf8 (Utf-8). The default value is Automatic");
    return TextWordParameter(
        u"Coding", u"Utf8", &exportCodings,
        u"Coding of the file: Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), Utf7 (Utf-7) or Utf8 (Utf-8). The "
        u"default value is Utf8.");
}

inline TParameterDeclaration TextDecimalSeparatorParameter() {
    static const TStringList separators = {u"Comma", u"Point"};
    return TextWordParameter(
        u"DecimalSeparator", u"Point", &separators,
        u"Decimal separator (long and short): Comma (,) or Point (.). The default value is Point (.)");
}

inline TParameterDeclaration TextFieldSeparatorParameter() {
    static const TStringList separators = {u"Circumflex", u"Comma", u"Semicolon", u"Tabulator", u"Pipe"};
    return TextWordParameter(u"FieldSeparator", u"Tabulator", &separators, kTextParameterFieldSeparator);
}

inline TParameterDeclaration TextFileParameter(bool import) {
    using PP = THttpCommandParameterProperty;
    return TextParameter(u"File", THttpCommandParameterKind::pkString,
                         {PP::ppBrackets, PP::ppFile, PP::ppNeeded, PP::ppUnique}, nullptr,
                         import ? u"Name/path of the import file. The file is imported on the server."
                                : u"Name/path of the export file. The file is exported on the server.");
}

inline TParameterDeclaration TextMaxRecordsParameter(bool import) {
    if (import)
        return TextIntegerParameter(u"MaxRecords", u"0",
                                    u"Max number of records to be imported. The default value is '0', which means all "
                                    u"records are imported.");
    return TextIntegerParameter(u"MaxRecords", u"500000",
                                u"Maximum number of records to be exported. The default value is 500000.");
}

// CreateItems of the row imports whose rows name items that may not exist yet.
inline TParameterDeclaration TextCreateItemsParameter() {
    return SwitchParameter(u"CreateItems", u"False",
                           u"If 'True' non existing items will be created. The default value is 'False'.");
}

inline TParameterDeclaration TextQuotedParameter() {
    return SwitchParameter(u"Quoted", u"False",
                           u"If 'True' the text fields are quoted (\"Text\"). The default value is 'False'.");
}

inline TParameterDeclaration TextFilterParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return TextParameter(name, THttpCommandParameterKind::pkString, {PP::ppUnique, PP::ppUpper}, nullptr, description);
}

// ItemText and SumText: what the kind column holds for an item row and for a sum row, kept as
// written.
inline TParameterDeclaration TextKindTextParameter(const char16_t* name, const char16_t* description) {
    using PP = THttpCommandParameterProperty;
    return TextParameter(name, THttpCommandParameterKind::pkString, {PP::ppBrackets, PP::ppUnique}, nullptr,
                         description);
}

inline TParameterDeclaration TextItemTextParameter() {
    return TextKindTextParameter(
        u"ItemText",
        u"If a record contains an item, the kind column should contain 'Item'. The value 'Item' can be changed to a "
        u"different text, e.g. 'I'");
}

inline TParameterDeclaration TextSumTextParameter() {
    return TextKindTextParameter(
        u"SumText",
        u"If a record contains a sum, the kind column should contain 'Sum'. The 'Sum' can be changed to a different "
        u"text, e.g. 'S'");
}

inline TParameterDeclaration TextThousandSeparatorParameter() {
    return TextWordParameter(
        u"ThousandSeparator", nullptr, nullptr,
        u"Thousand separator (long and short): None, Apostrophe ('), Comma (,), Point (.) or Space (_).");
}

inline TParameterDeclaration TextHeadersParameter() {
    return TextIntegerParameter(u"Headers", u"0", kTextParameterHeaders);
}

// The parent text of the top level rows that a tree import or Set Tree Items reads.
inline TParameterDeclaration TextTopParameter() {
    using PP = THttpCommandParameterProperty;
    return TextParameter(u"Top", THttpCommandParameterKind::pkString, {PP::ppUnique, PP::ppUpper}, u"<Top>",
                         kTextParameterTop);
}

// The day and second formats of the table exchange, and the date and time settings it no longer
// reads, which a request may still give.
inline TParameterDeclaration TextDayFormatParameter() {
    return TextWordParameter(u"DayFormat", nullptr, nullptr,
                             u"Day format examples: YYYY-MM-DD, MM/DD/YYYY, MM-DD-YYYY, DD.MM.YYYY.");
}

inline TParameterDeclaration TextSecondFormatParameter() {
    return TextWordParameter(u"SecondFormat", nullptr, nullptr, u"Second format example: HH:MM:SS");
}

inline TParameterDeclaration TextObsoleteParameter(const char16_t* name) {
    return TextParameter(name, THttpCommandParameterKind::pkString, {THttpCommandParameterProperty::ppObsolete},
                         nullptr, u"Obsolete.");
}

inline TParameterDeclaration TextFactorExportParameter() {
    return SwitchParameter(u"Factor", u"True", u"If 'True' the factor is exported. The default value is 'True'.");
}

// The parameters that the Set ... Items commands, which take their rows in the request, declare
// alike. Their field separator has no declared default: the rows are split at a tab unless it is
// given.
inline TParameterDeclaration SetItemsFieldSeparatorParameter() {
    return TextWordParameter(u"FieldSeparator", nullptr, nullptr,
                             u"Field separator (long and short): Circumflex (^), Comma (,), Semicolon (;), Tabulator "
                             u"(Tab) or Pipe (|). The default separator is Tab.");
}

inline TParameterDeclaration SetItemsCreateItemsParameter() {
    return SwitchParameter(u"CreateItems", u"False",
                           u"If 'True' a non existing item will be created. The default value is 'False'.");
}

inline TParameterDeclaration SetItemsEditItemsParameter() {
    return SwitchParameter(u"EditItems", u"False",
                           u"The item can include captions and attributes. If 'True', the captions and attributes "
                           u"are used to change the dimension items. The default value is 'False'.");
}

// The parameter lists of the row imports and the exports: what each of them declares, with the
// command's own parameters merged in by name. An own parameter stands before the first shared one
// whose name sorts after its own, so own parameters that meet at one place keep the order given.
inline std::vector<TParameterDeclaration> MergeTextParameters(std::vector<TParameterDeclaration> shared,
                                                              const std::vector<TParameterDeclaration>& own) {
    std::vector<TParameterDeclaration> parameters = shared;
    for (const TParameterDeclaration& parameter : own) {
        const auto next = std::find_if(shared.begin(), shared.end(), [&](const TParameterDeclaration& other) {
            return TStringView(other.Name) > TStringView(parameter.Name);
        });
        const auto place =
            next == shared.end()
                ? parameters.end()
                : std::find_if(parameters.begin(), parameters.end(), [&](const TParameterDeclaration& p) {
                      return TStringView(p.Name) == TStringView(next->Name);
                  });
        parameters.insert(place, parameter);
    }
    return parameters;
}

// What every import of a text file declares, the variables' among them: the file, its coding,
// separator, quotes and header lines, the rows it reads and the caption columns.
inline std::vector<TParameterDeclaration> TextFileImportParameters(const std::vector<TParameterDeclaration>& own) {
    std::vector<TParameterDeclaration> shared{SwitchParameter(u"Adjust", u"True", kTextParameterAdjust)};
    AddCaptionColumnParameters(shared);
    shared.insert(shared.end(), {TextCodingParameter(true), TextFilterParameter(u"Contains", kTextParameterContains),
                                 TextFieldSeparatorParameter(), TextFileParameter(true), TextHeadersParameter(),
                                 SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
                                 TextMaxRecordsParameter(true), TextQuotedParameter(),
                                 TextFilterParameter(u"Skip", kTextParameterSkip)});
    return MergeTextParameters(std::move(shared), own);
}

// The imports of a dimension's rows add the attribute column, the dimension and the item column;
// itemDescription describes the Item column, which most of them read as an item or a sum.
inline std::vector<TParameterDeclaration> TextImportParameters(
    const std::vector<TParameterDeclaration>& own, const char16_t* itemDescription = kTextParameterItemColumn) {
    return MergeTextParameters(
        TextFileImportParameters({TextColumnParameter(u"Attribute", kTextParameterAttributeColumn),
                                  DimensionParameter(), TextColumnParameter(u"Item", itemDescription, true)}),
        own);
}

// The imports of trees and formulas, whose rows are sums and items under them.
inline std::vector<TParameterDeclaration> SumRowImportParameters(std::initializer_list<TParameterDeclaration> own) {
    std::vector<TParameterDeclaration> parameters{
        TextCreateItemsParameter(),
        TextDecimalSeparatorParameter(),
        SwitchParameter(u"EditItems", u"False", kTextParameterEditItemsOfSums),
        TextColumnParameter(u"Factor", u"Column of the factor ([Column1])."),
        TextColumnParameter(u"Invisible", u"Column that determines the invisibility ([Column1])."),
        TextItemTextParameter(),
        TextSumTextParameter(),
        TextThousandSeparatorParameter()};
    parameters.insert(parameters.end(), own);
    return TextImportParameters(parameters);
}

// What every export to a text file declares, the variables' among them; the coding is the
// export's own.
inline std::vector<TParameterDeclaration> TextFileExportParameters(const std::vector<TParameterDeclaration>& own) {
    std::vector<TParameterDeclaration> shared{SwitchParameter(u"Brackets", u"True", kTextParameterBrackets)};
    AddCaptionExportParameters(shared);
    shared.insert(shared.end(), {TextFieldSeparatorParameter(), TextFileParameter(false),
                                 SwitchParameter(u"Header", u"True", kTextParameterHeader),
                                 TextMaxRecordsParameter(false), TextQuotedParameter()});
    return MergeTextParameters(std::move(shared), own);
}

// The exports of a dimension's rows add the attribute switch and write UTF-8 unless told.
inline std::vector<TParameterDeclaration> TextExportParameters(const std::vector<TParameterDeclaration>& own) {
    return MergeTextParameters(
        TextFileExportParameters(
            {SwitchParameter(u"Attribute", u"True", kTextParameterAttributeExport), TextCodingParameter(false)}),
        own);
}

// ---- Reading -------------------------------------------------------------------------------

inline bool TextFlag(const TDataCommand& command, TStringView name, bool value) {
    return command.Given(name) ? command.Bool(name) : value;
}

inline int32_t TextInteger(const TDataCommand& command, TStringView name) {
    return command.Given(name) ? command.Integer(name) : 0;
}

// A text that keeps the operation's own default unless it is given.
template <typename TValue>
void ReadGivenText(const TDataCommand& command, TStringView name, TValue& value) {
    if (command.Given(name)) value = command.Text(name);
}

// The options that the row imports (dimension, tree, subtree, formula, distribution) read alike, each
// where its options have it; none of them can fail. The columns, codings and separators are read
// after, each import in its own order, which the order of its errors follows.
template <typename TOptions>
void ReadTextRowOptions(const TDataCommand& command, TOptions& options) {
    options.File = command.Text(u"File");
    options.Adjust = TextFlag(command, u"Adjust", options.Adjust);
    if constexpr (requires { options.Clear; }) options.Clear = TextFlag(command, u"Clear", options.Clear);
    if constexpr (requires { options.CreateItems; })
        options.CreateItems = TextFlag(command, u"CreateItems", options.CreateItems);
    if constexpr (requires { options.EditItems; })
        options.EditItems = TextFlag(command, u"EditItems", options.EditItems);
    if constexpr (requires { options.EditSums; }) options.EditSums = TextFlag(command, u"EditSums", options.EditSums);
    options.IgnoreErrors = TextFlag(command, u"IgnoreErrors", options.IgnoreErrors);
    options.Quoted = TextFlag(command, u"Quoted", options.Quoted);
    options.Headers = TextInteger(command, u"Headers");
    options.MaxRecords = TextInteger(command, u"MaxRecords");
    options.Contains = command.Text(u"Contains");
    options.Skip = command.Text(u"Skip");
    if constexpr (requires { options.DateOffset; }) options.DateOffset = TextInteger(command, u"DateOffset");
    if constexpr (requires { options.EmptyItem; }) options.EmptyItem = command.Text(u"EmptyItem");
    if constexpr (requires { options.ItemText; }) {
        ReadGivenText(command, u"ItemText", options.ItemText);
        ReadGivenText(command, u"SumText", options.SumText);
    }
    if constexpr (requires { options.Top; }) ReadGivenText(command, u"Top", options.Top);
}

// Each reader leaves its value as it is when the parameter is not given, and answers false with the
// parser's error when the value does not parse.
inline bool ReadTextColumn(TDataCommand& command, TStringView name, bool allowKind, int32_t& column) {
    return !command.Given(name) ||
           ParseColumn(command.Output(), command.Text(name), allowKind, false, false, false, column);
}

inline bool ReadTextColumns(TDataCommand& command, std::array<int32_t, 10>& columns) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (!ReadTextColumn(command, kCaptionNames[i], false, columns[i])) return false;
    return true;
}

inline void ReadTextFlags(const TDataCommand& command, std::array<bool, 10>& captions) {
    for (size_t i = 0; i < captions.size(); ++i) captions[i] = TextFlag(command, kCaptionNames[i], captions[i]);
}

inline bool ReadTextCoding(TDataCommand& command, std::optional<TTextEncoding>& coding) {
    return !command.Given(u"Coding") || ParseCoding(command.Output(), command.Text(u"Coding"), coding);
}

// An export writes UTF-8 where an import would look at the file.
inline bool ReadTextCoding(TDataCommand& command, TTextEncoding& coding) {
    std::optional<TTextEncoding> given = coding;
    if (!ReadTextCoding(command, given)) return false;
    coding = given.value_or(TTextEncoding::teUtf8);
    return true;
}

template <bool (*Parse)(THttpCommandStrings&, TStringView, char16_t&)>
bool ReadTextSeparator(TDataCommand& command, TStringView name, char16_t& separator) {
    return !command.Given(name) || Parse(command.Output(), command.Text(name), separator);
}

// The columns, the coding and the separators of a row import, each where its options have it, read
// in the order of their names, which the order of the errors follows: false with the error of the
// first that does not parse. kindGiven: the Kind parameter may name the kind of every row ([Sum] or
// [Item]) in place of a column.
template <typename TOptions>
bool ReadTextImportColumns(TDataCommand& command, TOptions& options, bool kindGiven = false) {
    const auto column = [&](TStringView name, int32_t& value) { return ReadTextColumn(command, name, false, value); };
    if (!column(u"Attribute", options.Attribute)) return false;
    if constexpr (requires { options.Builder; })
        if (!column(u"Builder", options.Builder) || !column(u"BuilderSort", options.BuilderSort)) return false;
    if (!ReadTextColumns(command, options.Captions) || !ReadTextCoding(command, options.Coding)) return false;
    if constexpr (requires { options.DecimalSeparator; })
        if (!ReadTextSeparator<ParseDecimalSeparator>(command, u"DecimalSeparator", options.DecimalSeparator))
            return false;
    if constexpr (requires { options.Factor; })
        if (!column(u"Factor", options.Factor)) return false;
    if (!ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator)) return false;
    if constexpr (requires { options.Input; })
        if (!column(u"Input", options.Input)) return false;
    if constexpr (requires { options.Invisible; })
        if (!column(u"Invisible", options.Invisible)) return false;
    if (!column(u"Item", options.Item)) return false;
    if constexpr (requires { options.Kind; })
        if (!ReadTextColumn(command, u"Kind", kindGiven, options.Kind)) return false;
    if constexpr (requires { options.Kpi; })
        if (!column(u"Kpi", options.Kpi) || !column(u"Parent", options.Parent)) return false;
    if constexpr (requires { options.Rubric; })
        if (!column(u"Rubric", options.Rubric)) return false;
    if constexpr (requires { options.ThousandSeparator; })
        return ReadTextSeparator<ParseThousandSeparator>(command, u"ThousandSeparator", options.ThousandSeparator);
    return true;
}

// The options that the exports read alike, each where its options have it, the switches of the
// columns an export may leave out among them: false with the error of the first of coding, decimal
// and field separator (in this order) that does not parse.
template <typename TOptions>
bool ReadTextExportOptions(TDataCommand& command, TOptions& options) {
    const auto flag = [&](TStringView name, bool& value) { value = TextFlag(command, name, value); };
    options.File = command.Text(u"File");
    flag(u"Attribute", options.Attribute);
    flag(u"Brackets", options.Brackets);
    if constexpr (requires { options.Builder; }) {
        flag(u"Builder", options.Builder);
        flag(u"BuilderSort", options.BuilderSort);
    }
    ReadTextFlags(command, options.Captions);
    if constexpr (requires { options.Factor; }) flag(u"Factor", options.Factor);
    flag(u"Header", options.Header);
    if constexpr (requires { options.Input; }) flag(u"Input", options.Input);
    if constexpr (requires { options.Invisible; }) flag(u"Invisible", options.Invisible);
    if constexpr (requires { options.Kpi; }) flag(u"Kpi", options.Kpi);
    flag(u"Quoted", options.Quoted);
    if constexpr (requires { options.Rubric; }) flag(u"Rubric", options.Rubric);
    options.MaxRecords = TextInteger(command, u"MaxRecords");
    if constexpr (requires { options.StartRecord; }) options.StartRecord = TextInteger(command, u"StartRecord");
    if constexpr (requires { options.Top; }) ReadGivenText(command, u"Top", options.Top);
    if (!ReadTextCoding(command, options.Coding)) return false;
    if constexpr (requires { options.DecimalSeparator; })
        if (!ReadTextSeparator<ParseDecimalSeparator>(command, u"DecimalSeparator", options.DecimalSeparator))
            return false;
    return ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator);
}

// The switches, the date offset, the top text and the field separator that the Set ... Items
// commands read alike, each where its options have it: false with the error of a field separator
// that does not parse. A subtable's list reads its separator itself, once it knows the subtable.
template <typename TOptions>
bool ReadSetItemsOptions(TDataCommand& command, TOptions& options) {
    const auto flag = [&](TStringView name, bool& value) { value = TextFlag(command, name, value); };
    if constexpr (requires { options.Adjust; }) flag(u"Adjust", options.Adjust);
    if constexpr (requires { options.CreateItems; }) flag(u"CreateItems", options.CreateItems);
    if constexpr (requires { options.DateOffset; }) options.DateOffset = TextInteger(command, u"DateOffset");
    flag(u"EditItems", options.EditItems);
    if constexpr (requires { options.EditSums; }) flag(u"EditSums", options.EditSums);
    if constexpr (requires { options.IgnoreErrors; }) flag(u"IgnoreErrors", options.IgnoreErrors);
    if constexpr (requires { options.Top; }) ReadGivenText(command, u"Top", options.Top);
    if constexpr (std::is_same_v<decltype(options.FieldSeparator), char16_t>) {
        return ReadTextSeparator<ParseFieldSeparator>(command, u"FieldSeparator", options.FieldSeparator);
    } else {
        ReadGivenText(command, u"FieldSeparator", options.FieldSeparator);
        return true;
    }
}

}  // namespace molvex
