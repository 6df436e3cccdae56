/*
 * Lists the input parameters that a named command declares, leaving out the session parameter and
 * obsolete ones. The lambda filters, writes eight values per remaining parameter and returns how
 * many records it wrote, which ShowDescribedCommand then uses to end the answer. The order of the
 * writes is the order of the fields declared below, so a new column needs both a field and a write
 * at the same place.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

void RunShowDatabaseCommandParameters(TDataCommand& command) {
    ShowDescribedCommand(command, u"793D67F8-6F4B-4DDF-8D78-C104A9E37F57", [&](TDataCommand& described) {
        int32_t records = 0;
        const THttpCommandParameterList& parameters = described.Parameters();
        for (size_t i = 0; i < parameters.Count(); ++i) {
            const THttpCommandParameter& parameter = parameters[i];
            // The session parameter belongs to every command with a session and is not its own.
            if (StrSame(parameter.Name(), u"Uid")) continue;
            // Like Uid, an obsolete parameter is passed over before the first write, so it leaves
            // no partial record and is not counted.
            if (parameter.Properties().Contains(THttpCommandParameterProperty::ppObsolete)) continue;
            command.WriteString(parameter.Name());
            command.WriteString(parameter.ShortName());
            command.WriteString(ParameterKindText(parameter.Kind()));
            command.WriteString(ParameterPropertyText(parameter.Properties()));
            command.WriteString(DeclaredText(parameter.Default()));
            command.WriteString(parameter.AllowedList());
            command.WriteString(DeclaredText(parameter.Description()));
            command.WriteString(DeclaredText(parameter.VersionInfo()));
            // Counted by hand because of the skips: with Uid, one obsolete parameter and three
            // others, Count() is 5 but 3 is returned.
            ++records;
        }
        return records;
    });
}

}  // namespace

const TCommandDeclaration& ShowDatabaseCommandParametersDeclaration() {
    using FK = TFieldKind;
    // Initialized once, on the first call, even if threads arrive together; later calls return the
    // same object.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}), u"Show Database Command Parameters",
        u"Database/Command", u"70A74C98-EC7E-4A0E-960B-151E968F1F9B",
        u"Shows the input parameters of a database command.", {DescribedCommandParameter(false)},
        {{u"Parameter", FK::fkString, {}, u"Name of the parameter."},
         {u"ShortParameter", FK::fkString, {}, u"Short name of the parameter."},
         {u"Kind", FK::fkString, {}, u"Kind of the parameter: Boolean, Double, Int64, Integer, String or Text."},
         {u"Properties",
          FK::fkString,
          {},
          u"Properties of the parameter: Brackets, Deprecated, File, Needed, Trim, Unique, Upper or Visual."},
         {u"Default", FK::fkString, {}, u"Default value."},
         {u"Allowed", FK::fkString, {}, u"Allowed values."},
         {u"Description", FK::fkString, {}, u"Description of the parameter."},
         {u"VersionInfo",
          FK::fkString,
          {},
          u"Shows the server version number, indicating when the parameter was added or deprecated.",
          kAddedV510}},
        RunShowDatabaseCommandParameters);
    return declaration;
}

}  // namespace molvex
