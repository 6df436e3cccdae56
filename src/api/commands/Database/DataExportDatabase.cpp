/*
 * Exports a database to text files on the server. The run receives the database along with the
 * command and turns directory, brackets and coding into TExportDatabaseOptions.
 * DatabaseList().ExportDatabase then does the export with these options.
 */
#include "api/commands/Database/DatabaseCommands.h"
#include "api/commands/Database/DatabaseRuns.h"

namespace molvex {

namespace {

// Given to the declaration by address, so it must outlive it; Utf8, the declared default, has to
// stay in it.
const TStringList kCodings = {u"Ansi", u"Ascii", u"BigEndianUnicode", u"Unicode", u"Utf7", u"Utf8"};

void RunExportDatabase(TDatabase& database, TDataCommand& command) {
    TExportDatabaseOptions options;
    options.Directory = command.Text(u"Directory");
    // Absent counts as True, in line with the declared default: not given yields true, given False
    // yields false, given True yields true. Bool is asked only when a value is there.
    options.Brackets = !command.Given(u"Brackets") || command.Bool(u"Brackets");
    // Without Coding the option keeps its initial value from TExportDatabaseOptions.
    if (command.Given(u"Coding")) options.Coding = command.Text(u"Coding");
    DatabaseList().ExportDatabase(database, options, command);
}

}  // namespace

// The list takes the database's lock inside its own, so the command declares none.
const TCommandDeclaration& ExportDatabaseDeclaration() {
    using PK = THttpCommandParameterKind;
    using PP = THttpCommandParameterProperty;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckSystem, kAdminCommandNeeded), u"Export Database", u"Database",
        u"DF9BEB22-69D8-48F1-BE47-136AC12974F3",
        u"Exports the database to text files. The text files are saved on the server.",
        {{u"Brackets",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' the dimension items are exported with brackets ([Item]). The default value is "
          u"'True'."},
         {u"Coding",
          PK::pkString,
          {PP::ppBrackets, PP::ppUnique, PP::ppUpper},
          u"Utf8",
          &kCodings,
          u"Coding of the file: Ansi, Ascii, BigEndianUnicode, Unicode (Utf16/Utf-16), Utf7 (Utf-7) or "
          u"Utf8 (Utf-8). The default value is Utf8."},
         {u"Directory",
          PK::pkString,
          {PP::ppBrackets, PP::ppNeeded, PP::ppUnique},
          nullptr,
          nullptr,
          u"Directory on the server where the export files are saved."},
         {u"Parallel",
          PK::pkBoolean,
          {PP::ppUnique},
          u"True",
          nullptr,
          u"If 'True' multiple threads are used. The default value is 'True'."}},
        RunExportDatabase);
    return declaration;
}

}  // namespace molvex
