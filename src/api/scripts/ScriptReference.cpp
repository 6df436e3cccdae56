/*
 * Serves the reference of script commands from a table compiled into the program, and maps the
 * names of text encodings to their values. The table is parsed at the first call of
 * ScriptReferenceRows, and the same rows are shared by later calls. ShowScriptCommands writes them
 * out as the records of a data command.
 */
#include "api/scripts/ScriptReference.h"

#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr char16_t kShowScriptCommandsFailure[] = u"9CF0BA69-C5C8-42A4-B627-EA386C958244";

// ScriptReference.tsv, compiled in: one row a line, its columns parted by tabs, the first line
// naming them. Adding a function to the library is adding a line there.
constexpr char kTable[] =
#include "api/scripts/ScriptReference.tsv.inc"
    ;

// The order must match the table's columns, as the values index the split line. cColumns stays
// last so that it equals their number.
enum TColumn : size_t { cGroup, cName, cKind, cSyntax, cResultType, cDescription, cColumns };

std::vector<TScriptReferenceRow> ReadRows() {
    TStringList lines;
    StrSplitLines(Utf8ToStr(kTable), lines);
    std::vector<TScriptReferenceRow> rows;
    TStringList columns;
    // Starts at 1 to pass over the line of column names.
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        StrSplitTab(lines[i], columns);
        // Fills up a short line with empty columns, so that each index below is valid.
        columns.resize(cColumns);
        // A property is the one kind a script both reads and writes.
        const TString getSet = columns[cKind] == u"Property" ? u"Get/Set" : u"";
        // The columns are moved out here, so getSet, which depends on the kind, has to be worked
        // out before.
        rows.push_back({std::move(columns[cName]), std::move(columns[cKind]), std::move(columns[cSyntax]), getSet,
                        std::move(columns[cResultType]), std::move(columns[cDescription]), std::move(columns[cGroup])});
    }
    return rows;
}

}  // namespace

const std::vector<TScriptReferenceRow>& ScriptReferenceRows() {
    // Initialised once, even when threads race for the first call; the returned reference stays
    // valid until the program ends.
    static const std::vector<TScriptReferenceRow> rows = ReadRows();
    return rows;
}

void ShowScriptCommands(TDataCommand& command) {
    command.Guarded(kShowScriptCommandsFailure, [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        int32_t count = 0;
        for (const TScriptReferenceRow& row : ScriptReferenceRows()) {
            // The group is written last, although it is the table's first column.
            command.WriteString(row.Name);
            command.WriteString(row.Kind);
            command.WriteString(row.Syntax);
            command.WriteString(row.GetSet);
            command.WriteString(row.ResultType);
            command.WriteString(row.Description);
            command.WriteString(row.Group);
            ++count;
        }
        command.EndRecords(count);
    });
}

TTextEncoding EncodingByName(TStringView name) {
    static const struct {
        const char16_t* Name;
        TTextEncoding Encoding;
    } kNames[] = {{u"Ansi", TTextEncoding::teAnsi},
                  {u"Ascii", TTextEncoding::teAscii},
                  {u"BigEndianUnicode", TTextEncoding::teUtf16BE},
                  {u"Unicode", TTextEncoding::teUtf16LE},
                  {u"Utf16", TTextEncoding::teUtf16LE},
                  {u"Utf-16", TTextEncoding::teUtf16LE},
                  {u"Utf7", TTextEncoding::teUtf7},
                  {u"Utf-7", TTextEncoding::teUtf7},
                  {u"Utf8", TTextEncoding::teUtf8},
                  {u"Utf-8", TTextEncoding::teUtf8}};
    for (const auto& entry : kNames)
        if (StrSame(name, entry.Name)) return entry.Encoding;
    // An unknown name gives UTF-8 and no error, so a caller can't tell it from "Utf8".
    return TTextEncoding::teUtf8;
}

}  // namespace molvex
