/*
 * Declares the command that lists the fields of one table, whether dimension, number or text
 * field. The declaration fixes the names, types and descriptions of the answer's columns, and
 * RunShowTableFields is the handler.
 */
#include "api/commands/Table/TableCommands.h"
#include "api/commands/Table/TableRuns.h"
#include "database/Database.h"

namespace molvex {

const TCommandDeclaration& ShowTableFieldsDeclaration() {
    // The argument after the parameters is a field list here, while Show Tables passes a pointer
    // to another declaration in the same position. Kind tells the rows apart, and some columns,
    // such as OriginalName, are described for one kind only.
    static const TCommandDeclaration declaration = ReadDeclaration(
        u"Show Table Fields", u"Table", u"CA6B3FBD-A370-49E4-9EE2-7905BB4BAC3D", u"Shows the table fields.",
        {TableParameter()},
        std::vector<TFieldDeclaration>{
            {u"Kind", TFieldKind::fkString, {}, u"Kind of the field: Dimension, Double or String."},
            {u"Name", TFieldKind::fkString, {}, u"Name of the field."},
            {u"OriginalName",
             TFieldKind::fkString,
             {},
             u"If 'Kind' is 'Dimension' the value contains the name of the dimension, as the database was "
             u"created."},
            {u"Group", TFieldKind::fkString, {}, u"Group of the field: Date, Time or Custom."},
            {u"Fixed", TFieldKind::fkBoolean, {}, u"If 'True' the dimension cannot be changed."},
            {u"VisualScript",
             TFieldKind::fkBoolean,
             {},
             u"If 'True' the field is used by the visual script of the table."},
            {u"Link", TFieldKind::fkString, {}, u"If the field is linked to another table, the link name is shown."},
        },
        RunShowTableFields);
    return declaration;
}

}  // namespace molvex
