/*
 * Lists the output fields that a named command declares. The run creates that command only to read
 * its declaration and writes one record per field; ShowDescribedCommand resolves the name, opens
 * the answer and closes it with the count returned here. Values carry no names when written, so
 * the five writes must stay in the order of the five declared fields.
 */
#include "api/commands/CommandDeclarations.h"
#include "api/commands/Database/Command/UtilDatabaseCommand.h"

namespace molvex {

namespace {

// A field declared without a kind reads "None", unlike in the answer's own field part.
TString FieldTypeName(TFieldKind kind) { return kind == TFieldKind::fkNone ? TString(u"None") : FieldKindText(kind); }

void RunShowDatabaseCommandFields(TDataCommand& command) {
    ShowDescribedCommand(command, u"7052B487-A4DA-4B3D-9F59-E361F4FB17EF", [&](TDataCommand& described) {
        const THttpCommandFieldList& fields = described.Fields();
        for (size_t i = 0; i < fields.Count(); ++i) {
            const THttpCommandField& field = fields[i];
            command.WriteString(field.Name());
            command.WriteString(FieldTypeName(field.Kind()));
            command.WriteString(FieldPropertyText(field.Properties()));
            // Description and version note may be null in a declaration; DeclaredText makes them
            // empty, so the record still has five values.
            command.WriteString(DeclaredText(field.Description()));
            command.WriteString(DeclaredText(field.VersionInfo()));
        }
        // No field is skipped, so the list's size is the record count, 0 for a command without
        // fields.
        return static_cast<int32_t>(fields.Count());
    });
}

}  // namespace

const TCommandDeclaration& ShowDatabaseCommandFieldsDeclaration() {
    using FK = TFieldKind;
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(THttpCommandKind::ckRead, {THttpCommandNeeded::cnUid}), u"Show Database Command Fields",
        u"Database/Command", u"13AE52B6-42AD-42F3-9943-5E1B65E78AA8", u"Shows the output fields of a database command.",
        {DescribedCommandParameter(false)},
        {{u"Field", FK::fkString, {}, u"Name of the field."},
         {u"Kind", FK::fkString, {}, u"Kind of the field: Boolean, Double, Int64, Integer or String."},
         {u"Properties", FK::fkString, {}, u"Properties of the field: Deprecated."},
         {u"Description", FK::fkString, {}, u"Description of the field."},
         {u"VersionInfo",
          FK::fkString,
          {},
          u"Shows the server version number, indicating when the field was added or deprecated.",
          kAddedV510}},
        RunShowDatabaseCommandFields);
    return declaration;
}

}  // namespace molvex
