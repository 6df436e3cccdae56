/*
 * Declares the command that loads a text file from the server into a table. ImportParameters
 * describes what a request may contain. On a run, ImportTable first resolves the table with the
 * access it needs, then ImportOptions turns the request into a file name plus an ordered list of
 * parameter lines, and TTableTextImport does the import with both the options and the command. The
 * declaration asks for the import right, not the administrator right that the export needs.
 */
#include "api/commands/Dimension/TextDeclarations.h"
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableOperation.h"
#include "model/tables/TableTextImport.h"

namespace molvex {

namespace {

// Declares a text parameter with an empty property set. It carries neither ppNeeded nor ppUnique,
// in contrast to Dimension, which is needed, and EmptyItem, which is unique. Use it for optional
// parameters that a request may give on several lines.
TParameterDeclaration ImportListParameter(const char16_t* name, const char16_t* description) {
    return TableStringParameter(name, {}, description);
}

// Describes the request only. ImportOptions copies File and the names found in
// kTableImportParameterNames, so a new parameter must be added to that list too if it is to reach
// the import through the options.
std::vector<TParameterDeclaration> ImportParameters() {
    using PP = THttpCommandParameterProperty;
    // Defaults are passed as text, such as "False" or "-1", and are repeated in the descriptions.
    // Change both together, or the help shown to the user will contradict the declared default.
    return {
        SwitchParameter(u"Add", u"False",
                        u"If 'True', the new value is added to an existing one. If 'False', the new value "
                        u"overwrites an existing one. The default value is 'False'."),
        SwitchParameter(u"Adjust", u"True", kTextParameterAdjust),
        SwitchParameter(u"Clear", u"False",
                        u"If 'True' all records of the table are deleted before import. The default value is "
                        u"'False'."),
        TextCodingParameter(true),
        ImportListParameter(
            u"ContainsItem",
            u"Imports only lines which contains the item ([Dimension].[Item]). The check is only executed "
            u"if elements have been specified in the dimension."),
        ImportListParameter(u"ContainsItemFile",
                            u"Loads 'ContainsItem' from text file ([Dimension].[File].[Encoding]). Allowed values for "
                            u"'Encoding' are: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode "
                            u"(Utf16/Utf-16), Utf7 (Utf-7) or Utf8 (Utf-8). The default encoding is 'Automatic', e.g. "
                            u"[Products].[Valid_Products.txt].[Automatic]"),
        TextFilterParameter(u"Contains", kTextParameterContains),
        TextCreateItemsParameter(),
        TextObsoleteParameter(u"DateFormat"),
        TextIntegerParameter(u"DateOffset", u"0",
                             u"Moves the date dimension items by the offset. The default value is '0'. For example "
                             u"the month '2022-02' with an offset of 5 becomes '2022-07'."),
        TextObsoleteParameter(u"DateSeparator"),
        TextDayFormatParameter(),
        TextDecimalSeparatorParameter(),
        TableStringParameter(u"Dimension", {PP::ppNeeded},
                             u"Column of a dimension ([Dimension].[Column1]). [Dimension].[Uid] creates a new item "
                             u"with a Uid. [Dimension].[SerialNumber] creates a new item with a serial number. "
                             u"[Dimension].[Fixed].[Item] uses a fixed item."),
        TableStringParameter(u"EmptyItem", {PP::ppBrackets, PP::ppUnique},
                             u"If the name of an item is empty, the value is used for the name."),
        ImportListParameter(u"Field",
                            u"Column of a number or text field ([Field].[Column1]). [Field].[Uid] imports a Uid "
                            u"value. [Field].[SerialNumber] imports a serial number value. [Field].[Fixed].[Value] "
                            u"imports a fixed value."),
        TextFieldSeparatorParameter(),
        TextFileParameter(true),
        TextHeadersParameter(),
        SwitchParameter(u"IgnoreErrors", u"False", kTextParameterIgnoreErrors),
        TextMaxRecordsParameter(true),
        TextQuotedParameter(),
        TextObsoleteParameter(u"Replace"),
        TextObsoleteParameter(u"ReplaceFile"),
        ImportListParameter(
            u"ReplaceItem",
            u"Changes items before import ([Dimension].[Old Item].[New Item]). This is helpful for normalization."),
        ImportListParameter(
            u"ReplaceItemFile",
            u"Loads 'ReplaceItem' from text file ([Dimension].[File].[Separator].[Encoding]). The default separator "
            u"char is '=' (Old=New). Allowed values for 'Encoding' are: Automatic (checks the file), Ansi, Ascii, "
            u"BigEndianUnicode, Unicode (Utf16/Utf-16), Utf7 (Utf-7) or Utf8 (Utf-8). The default encoding is "
            u"'Automatic', e.g. [Products].[Products.txt].[=].[Automatic]"),
        TextIntegerParameter(u"Round", u"-1",
                             u"Rounds all number values to the specified number of digits. The default value is "
                             u"'-1' which means no rounding."),
        TextSecondFormatParameter(),
        TextFilterParameter(u"Skip", kTextParameterSkip),
        ImportListParameter(
            u"SkipItem",
            u"Skip lines which contains the item ([Dimension].[Item]). The check is only executed if elements "
            u"have been specified in the dimension."),
        ImportListParameter(u"SkipItemFile",
                            u"Loads 'SkipItem' from text file ([Dimension].[File].[Encoding]). Allowed values for "
                            u"'Encoding' are: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode "
                            u"(Utf16/Utf-16), Utf7 (Utf-7) or Utf8 (Utf-8). The default encoding is 'Automatic', e.g. "
                            u"[Products].[Invalid_Products.txt].[Automatic]"),
        TableParameter(),
        TextThousandSeparatorParameter(),
        TextObsoleteParameter(u"TimeFormat"),
        TextObsoleteParameter(u"TimeSeparator")};
}

// FILE, and every line of the import's parameters in the request's order.
TTableImportOptions ImportOptions(const TDataCommand& command) {
    // File is kept apart from Lines because it is a single value, whereas the other parameters may
    // occur more than once.
    TTableImportOptions options;
    options.File = command.Text(u"File");
    // Each matching parameter line becomes its own entry and nothing is merged: two Field lines
    // with a Dimension line between them give three entries, with the Dimension entry still in the
    // middle. The name's number is cast to the enum without a check, so kTableImportParameterNames
    // and TTableImportParameter must stay in step; reordering just one of them would attach values
    // to the wrong parameter.
    for (const TDataCommand::TParameterLine& line : command.ParameterLines(kTableImportParameterNames))
        options.Lines.push_back({static_cast<TTableImportParameter>(line.Name), TString(line.Value)});
    return options;
}

// Runs one import. The importer is a temporary bound to the resolved table and lives only for this
// call.
void ImportTable(TDatabase& database, TDataCommand& command) {
    // The table must be resolved before the importer is created, because this is where the access
    // is checked. A null result ends the command here, with no options read and no record touched.
    if (TTable* table = CommandTable(database.Tables(), command, TTableAccess::taWriteDerivation))
        TTableTextImport(*table).ImportTable(ImportOptions(command), command);
}

}  // namespace

// Besides the import right the command needs the write right on the table, which no derivation
// link may feed, before CLEAR removes anything.
const TCommandDeclaration& ImportTableDeclaration() {
    // Only the parameters and the handler are given, with no answer fields between them, so the
    // importer gets the command itself as well as the options.
    static const TCommandDeclaration declaration =
        WriteDeclaration(u"Import Table", u"Table", u"B8C3F5A2-1E7D-4B90-9A64-3D2F0E8C7B15",
                         u"Imports a table from a text file. The text file is loaded from the server.",
                         ImportParameters(), ImportTable, kImportCommandNeeded);
    return declaration;
}

}  // namespace molvex
