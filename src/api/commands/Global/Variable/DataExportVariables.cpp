#include "api/commands/Global/Variable/VariableCommands.h"
#include "database/Database.h"
#include "foundation/DataCommand.h"

namespace molvex {

namespace {

const TStringList kCodings = {u"Automatic", u"Ansi", u"Ascii", u"BigEndianUnicode", u"Unicode", u"Utf7", u"Utf8"};
const TStringList kSeparators = {u"Circumflex", u"Comma", u"Semicolon", u"Tabulator", u"Pipe"};
constexpr char16_t kCoding[] =
    u"Coding of the file: Automatic (checks the file), Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), Utf7 "
    u"(Utf-7) or Utf8 (Utf-8). The default value is Automatic";
constexpr char16_t kFieldSeparator[] =
    u"Field separator (long and short): Circumflex (^), Comma (,), Semicolon (;), Tabulator (Tab) or Pipe (|).";
constexpr char16_t kQuoted[] = u"If 'True' the text fields are quoted (\"Text\"). The default value is 'False'.";

void RunExportVariables(TDataCommand& command) { DatabaseOf(command)->Variables().ExportVariables(command); }

}  // namespace

const TCommandDeclaration& ExportVariablesDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Export Variables",
        .Group = u"Global/Variable",
        .Id = u"5E2A9C71-3D84-4B6F-A0E5-C19F7B3D2A86",
        .Lock = TDatabaseLock::dlRead,
        .Kind = THttpCommandKind::ckRead,
        .Needed = {N::cnAdmin, N::cnDatabase, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Exports the variables to a text file. The text file is saved on the server.",
        .Parameters =
            {
                {u"Brackets",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' the dimension items are exported with brackets ([Item]). The default value is 'True'."},
                {u"Caption1",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 1 is exported. The default value is 'True'."},
                {u"Caption2",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 2 is exported. The default value is 'True'."},
                {u"Caption3",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 3 is exported. The default value is 'True'."},
                {u"Caption4",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 4 is exported. The default value is 'True'."},
                {u"Caption5",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 5 is exported. The default value is 'True'."},
                {u"Caption6",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 6 is exported. The default value is 'True'."},
                {u"Caption7",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 7 is exported. The default value is 'True'."},
                {u"Caption8",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 8 is exported. The default value is 'True'."},
                {u"Caption9",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 9 is exported. The default value is 'True'."},
                {u"Caption10",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' caption 10 is exported. The default value is 'True'."},
                {u"Coding",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 u"Automatic",
                 &kCodings,
                 kCoding},
                {u"FieldSeparator",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 u"Tabulator",
                 &kSeparators,
                 kFieldSeparator},
                {u"File",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppFile, PP::ppNeeded, PP::ppUnique},
                 nullptr,
                 nullptr,
                 u"Name/path of the export file. The file is exported on the server."},
                {u"Header",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' the header is exported. The default value is 'True'."},
                {u"MaxRecords",
                 PK::pkInteger,
                 {PP::ppUnique},
                 u"500000",
                 nullptr,
                 u"Maximum number of records to be exported. The default value is 500000."},
                {u"Quoted", PK::pkBoolean, {PP::ppUnique}, u"False", nullptr, kQuoted},
                {u"Value",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' the variable value is exported. The default value is 'True'."},
            },
        .Run = RunExportVariables,
    };
    return declaration;
}

}  // namespace molvex
