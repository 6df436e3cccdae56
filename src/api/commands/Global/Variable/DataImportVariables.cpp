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

void RunImportVariables(TDataCommand& command) { DatabaseOf(command)->Variables().ImportVariables(command); }

}  // namespace

const TCommandDeclaration& ImportVariablesDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    using N = THttpCommandNeeded;
    static const TCommandDeclaration declaration{
        .Name = u"Import Variables",
        .Group = u"Global/Variable",
        .Id = u"A83F5D26-7C19-4E4B-92D0-6B1E8F4C3A57",
        .Lock = TDatabaseLock::dlWrite,
        .Kind = THttpCommandKind::ckWrite,
        .Needed = {N::cnDatabase, N::cnImport, N::cnUid},
        .Properties = {THttpCommandProperty::cpNoFields},
        .Description = u"Imports the variables from a text file. The text file is loaded from the server.",
        .Parameters =
            {
                {u"Adjust",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' protected command chars are replaced: '[' becomes '(', ']' becomes ')' and '=' becomes "
                 u"empty. The default value is 'True'."},
                {u"Caption1",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 1 ([Column1])."},
                {u"Caption2",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 2 ([Column1])."},
                {u"Caption3",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 3 ([Column1])."},
                {u"Caption4",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 4 ([Column1])."},
                {u"Caption5",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 5 ([Column1])."},
                {u"Caption6",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 6 ([Column1])."},
                {u"Caption7",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 7 ([Column1])."},
                {u"Caption8",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 8 ([Column1])."},
                {u"Caption9",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 9 ([Column1])."},
                {u"Caption10",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of caption 10 ([Column1])."},
                {u"Clear",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"True",
                 nullptr,
                 u"If 'True' all variables are deleted before import. The default value is 'True'."},
                {u"Coding",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
                 u"Automatic",
                 &kCodings,
                 kCoding},
                {u"Contains",
                 PK::pkString,
                 {PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"If not empty, only rows containing this value are imported."},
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
                 u"Name/path of the import file. The file is imported on the server."},
                {u"Headers",
                 PK::pkInteger,
                 {PP::ppUnique},
                 u"0",
                 nullptr,
                 u"Number of header lines. These are skipped at the import. The default value is '0'."},
                {u"IgnoreErrors",
                 PK::pkBoolean,
                 {PP::ppUnique},
                 u"False",
                 nullptr,
                 u"If 'True' errors are ignored. If 'False' the command is stopped and an error message is displayed. "
                 u"The default value is 'False'."},
                {u"MaxRecords",
                 PK::pkInteger,
                 {PP::ppUnique},
                 u"0",
                 nullptr,
                 u"Max number of records to be imported. The default value is '0', which means all records are "
                 u"imported."},
                {u"Quoted", PK::pkBoolean, {PP::ppUnique}, u"False", nullptr, kQuoted},
                {u"Skip",
                 PK::pkString,
                 {PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"If not empty, rows containing the specified value are skipped."},
                {u"Value",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppUnique},
                 nullptr,
                 nullptr,
                 u"Column of the variable value ([Column1]). This is always a text value."},
                {u"Variable",
                 PK::pkString,
                 {PP::ppBrackets, PP::ppNeeded, PP::ppUnique, PP::ppUpper},
                 nullptr,
                 nullptr,
                 u"Column of the variable ([Column1])."},
            },
        .Run = RunImportVariables,
    };
    return declaration;
}

}  // namespace molvex
