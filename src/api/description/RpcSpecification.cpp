/*
 * Turns the command list into one OpenRPC text. BuildOpenRpc walks the commands once; WriteMethod
 * writes each as an element of "methods" and puts its record schema into a side list, which is
 * appended under "components" after the walk. Methods point to tags and schemas by reference, so
 * the names formed in WriteMethod have to agree with the keys written under "components".
 */
#include "api/description/RpcSpecification.h"

#include "foundation/UtilJson.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using CP = THttpCommandProperty;

// Describes one parameter as an element of "params", with its name as a member and not as a key.
// Called at depth 4, it puts its members at depth 5 and the value type, inside "schema", at depth
// 6.
void WriteContentDescriptor(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                            const THttpCommandParameter& parameter) {
    const THttpCommandParameterPropertySet properties = parameter.Properties();
    writer.OpenElement(lines, depth, '{');
    writer.Text(lines, depth + 1, "name", parameter.Name());
    if (properties.Contains(PP::ppDeprecated)) writer.Value(lines, depth + 1, "deprecated", "true");
    writer.Text(lines, depth + 1, "description", parameter.Description() ? parameter.Description() : u"");
    if (parameter.VersionInfo() && *parameter.VersionInfo())
        writer.Text(lines, depth + 1, "x-version-info", parameter.VersionInfo());
    // Each descriptor states for itself whether it is needed, and also says so when it is false,
    // whereas "deprecated" is left out unless set.
    writer.Value(lines, depth + 1, "required", JsonBoolean(properties.Contains(PP::ppNeeded)));
    writer.Open(lines, depth + 1, "schema", '{');
    WriteParameterType(writer, lines, depth + 2, parameter);
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');
}

// Writes the method at depth 2 and its record schema to records at depth 3, ready to be appended
// inside "schemas". For the document name "ShowRecords" the result is named "ShowRecordsResult".
void WriteMethod(const TSpecificationWriter& writer, TSpecificationLines& lines, TSpecificationLines& records,
                 const TDataCommand& command, const TDataCommandInfo& info) {
    const std::string name = DocumentName(command);
    writer.OpenElement(lines, 2, '{');
    writer.Value(lines, 3, "name", JsonQuoted(name));
    WriteDeprecated(writer, lines, 3, command.Properties().Contains(CP::cpDeprecated));
    writer.Text(lines, 3, "description", command.Description() ? command.Description() : u"");
    writer.Open(lines, 3, "tags", '[');
    writer.OpenElement(lines, 4, '{');
    // The group passes through StrIdentChars here and again where the keys of "tags" are written.
    // Both places have to form the name alike, and the group needs an entry in CommandGroupTexts,
    // or the reference has no target.
    writer.Value(lines, 5, "$ref", JsonQuoted("#/components/tags/" + StrToUtf8(StrIdentChars(info.Group))));
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, ']');
    WriteCommandKinds(writer, lines, 3, command);
    writer.Value(lines, 3, "paramStructure", "\"by-name\"");

    // Described parameters come needed ones first already.
    const std::vector<const THttpCommandParameter*> parameters = DescribedParameters(command);
    const std::string visual = VisualScriptParameterName(command);
    // OpenRPC requires "params" in every method, so a method without parameters gets an empty
    // array.
    if (parameters.empty() && visual.empty()) {
        writer.EmptyArray(lines, 3, "params");
    } else {
        writer.Open(lines, 3, "params", '[');
        for (const THttpCommandParameter* parameter : parameters) WriteContentDescriptor(writer, lines, 4, *parameter);
        if (!visual.empty()) {
            writer.OpenElement(lines, 4, '{');
            writer.Value(lines, 5, "name", JsonQuoted(visual));
            writer.Text(lines, 5, "description", u"Visual script parameters");
            writer.Value(lines, 5, "required", "false");
            writer.Open(lines, 5, "schema", '{');
            writer.Value(lines, 6, "type", "\"array\"");
            WriteReference(writer, lines, 6, "items", "#/components/schemas/VisualScriptGroupParam");
            writer.Close(lines, 5, '}');
            writer.Close(lines, 4, '}');
        }
        writer.Close(lines, 3, ']');
    }
    // The "result" below refers to the same general schema for each method; this extra member
    // tells which record type belongs to this one.
    WriteRecordType(writer, lines, 3, command, name);
    writer.Open(lines, 3, "result", '{');
    writer.Value(lines, 4, "name", JsonQuoted(name + "Result"));
    WriteReference(writer, lines, 4, "schema", "#/components/schemas/RecordsResult");
    writer.Close(lines, 3, '}');
    writer.Close(lines, 2, '}');

    WriteRecordSchema(writer, records, 3, command, name);
}

}  // namespace

std::string BuildOpenRpc(bool formatted, const TSpecificationSource& source) {
    TSpecificationWriter writer(formatted);
    TSpecificationLines& lines = writer.Main();
    TSpecificationLines records;

    OpenDocumentInfo(writer, lines, "openrpc", "\"1.3.2\"", THttpCommandEndpoint::ceRpc);
    // OpenDocumentInfo leaves "info" open for further members. None are added here, so it is
    // closed at once.
    writer.Close(lines, 1, '}');
    // OpenRPC labels a server by "name", OpenAPI by "description".
    WriteServers(writer, lines, "name");

    writer.Open(lines, 1, "methods", '[');
    ForEachDescribedCommand(source, [&](const TDataCommand& command, const TDataCommandInfo& info) {
        WriteMethod(writer, lines, records, command, info);
    });
    writer.Close(lines, 1, ']');

    writer.Open(lines, 1, "components", '{');
    writer.Open(lines, 2, "schemas", '{');
    // The short form, without description, object type and list of type names.
    WriteFieldSchema(writer, lines, false);
    WriteResultSchemas(writer, lines, 3);
    WriteVisualScriptSchemas(writer, lines, 3, source);
    TSpecificationWriter::Append(lines, records);
    writer.Close(lines, 2, '}');
    writer.Open(lines, 2, "tags", '{');
    // The key has passed through StrIdentChars to match the references of the methods, while
    // "name" keeps the group as it stands in the table.
    for (const TSpecificationGroup& group : CommandGroupTexts()) {
        writer.Open(lines, 3, StrToUtf8(StrIdentChars(group.Name)), '{');
        writer.Text(lines, 4, "name", group.Name);
        writer.Text(lines, 4, "description", group.Text);
        writer.Close(lines, 3, '}');
    }
    writer.Close(lines, 2, '}');
    writer.Close(lines, 1, '}');
    writer.Close(lines, 0, '}');
    return writer.Finish();
}

}  // namespace molvex
