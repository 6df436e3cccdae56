/*
 * Turns the command list into one OpenAPI text, written line by line through a
 * TSpecificationWriter. BuildOpenApi opens the root object, writes the general parts and then
 * walks the commands once. During the walk WritePath puts a command's operation straight into the
 * main lines, while its request body and record schema collect in two side lists. These lists are
 * moved into "components" afterwards, because that object comes later in the text. The writer
 * keeps no nesting state, so the depth given to each call has to match the brackets open at that
 * point.
 */
#include "api/description/ApiSpecification.h"

#include "foundation/UtilJson.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using CP = THttpCommandProperty;

constexpr char16_t kSupportUrl[] = u"https://www.molvex.example/support";
constexpr char16_t kSupportEmail[] = u"support@molvex.example";

// The sections written during the walk over the commands but placed under "components".
struct TApiSections {
    // Entries at depth 3 for "requestBodies", which BuildOpenApi opens at depth 2. Each entry
    // keeps its trailing comma so that another can follow.
    TSpecificationLines RequestBodies;
    // Entries at depth 3 for "schemas", placed behind the schemas that the commands share.
    TSpecificationLines Records;
};

// Describes one parameter as a property named after it. With ppUnique it takes a single value, so
// a default and a list of allowed values can be given; otherwise it is an array and both are left
// out. WriteRequestBody calls it at depth 8, which puts the members at depth 9 and the allowed
// values at depth 10.
void WriteParameter(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                    const THttpCommandParameter& parameter) {
    const THttpCommandParameterPropertySet properties = parameter.Properties();
    // The name passes through JsonKey because the writer sets keys between quotation marks without
    // escaping them.
    writer.Open(lines, depth, JsonKey(parameter.Name()), '{');
    WriteParameterType(writer, lines, depth + 1, parameter);
    if (properties.Contains(PP::ppUnique)) {
        std::string literal;
        // JsonParameterDefault turns the stored text into JSON for the parameter's kind. If it
        // returns false, the member is left out and the parameter is described without a default.
        if (parameter.Default() && JsonParameterDefault(parameter.Kind(), parameter.Default(), literal))
            writer.Value(lines, depth + 1, "default", literal);
        if (parameter.AllowedArray() && !parameter.AllowedArray()->empty()) {
            writer.Open(lines, depth + 1, "enum", '[');
            // One buffer serves all values. It is written just after a successful conversion, so a
            // value that cannot be converted is dropped and does not repeat its predecessor.
            for (const TString& allowed : *parameter.AllowedArray())
                if (JsonParameterDefault(parameter.Kind(), allowed, literal)) writer.Element(lines, depth + 2, literal);
            writer.Close(lines, depth + 1, ']');
        }
    }
    if (properties.Contains(PP::ppDeprecated)) writer.Value(lines, depth + 1, "deprecated", "true");
    // A missing description still yields the member, with an empty text, whereas missing or empty
    // version info yields no member.
    writer.Text(lines, depth + 1, "description", parameter.Description() ? parameter.Description() : u"");
    if (parameter.VersionInfo() && *parameter.VersionInfo())
        writer.Text(lines, depth + 1, "x-version-info", parameter.VersionInfo());
    writer.Close(lines, depth, '}');
}

// "<name>Params" under "requestBodies".
void WriteRequestBody(const TSpecificationWriter& writer, TSpecificationLines& lines, const TDataCommand& command,
                      const std::string& name) {
    const std::vector<const THttpCommandParameter*> parameters = DescribedParameters(command);
    const std::string visual = VisualScriptParameterName(command);
    writer.Open(lines, 3, name + "Params", '{');
    writer.Open(lines, 4, "content", '{');
    writer.Open(lines, 5, "application/json", '{');
    writer.Open(lines, 6, "schema", '{');
    writer.Text(lines, 7, "description", u"Input params for api command " + Utf8ToStr(name));
    writer.Value(lines, 7, "type", "\"object\"");
    // A JSON schema names its needed properties in a list beside "properties", so the names are
    // gathered before the parameters are written. If none is needed the list stays empty and
    // TextArray writes nothing.
    std::vector<std::u16string> needed;
    for (const THttpCommandParameter* parameter : parameters)
        if (parameter->Properties().Contains(PP::ppNeeded)) needed.emplace_back(parameter->Name());
    writer.TextArray(lines, 7, "required", needed);
    // The visual script counts as a property too, so a command without described parameters can
    // still get "properties". With neither, the schema is an object without listed members.
    if (!parameters.empty() || !visual.empty()) {
        writer.Open(lines, 7, "properties", '{');
        for (const THttpCommandParameter* parameter : parameters) WriteParameter(writer, lines, 8, *parameter);
        // One more property, an array whose items follow the shared group schema. It is not in
        // "required", so a request may omit it.
        if (!visual.empty()) {
            writer.Open(lines, 8, visual, '{');
            writer.Text(lines, 9, "description", u"Defines the visual script");
            writer.Value(lines, 9, "type", "\"array\"");
            WriteReference(writer, lines, 9, "items", "#/components/schemas/VisualScriptGroupParam");
            writer.Close(lines, 8, '}');
        }
        writer.Close(lines, 7, '}');
    }
    writer.Close(lines, 6, '}');
    writer.Close(lines, 5, '}');
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, '}');
}

// Writes a command's operation to lines and its components to sections. A command named "Show
// Records" gives the document name "ShowRecords", the path "/showRecords", the operationId
// "showRecords" and the request body "ShowRecordsParams".
void WritePath(const TSpecificationWriter& writer, TSpecificationLines& lines, TApiSections& sections,
               const TDataCommand& command, const TDataCommandInfo& info) {
    const std::string name = DocumentName(command);
    const std::string operation = StrToUtf8(StrLowerFirst(Utf8ToStr(name)));
    // Decides both about the reference to the request body and about the body itself, so the two
    // appear together or not at all.
    const bool parameters = !command.Properties().Contains(CP::cpNoParameters);
    writer.Open(lines, 2, "/" + operation, '{');
    writer.Open(lines, 3, "post", '{');
    WriteDeprecated(writer, lines, 4, command.Properties().Contains(CP::cpDeprecated));
    writer.Text(lines, 4, "description", command.Description() ? command.Description() : u"");
    writer.Value(lines, 4, "operationId", JsonQuoted(operation));
    writer.Open(lines, 4, "tags", '[');
    // Element expects JSON text, so the group becomes a string literal first. It has to equal a
    // name in CommandGroupTexts to be joined with the description under "tags".
    writer.Element(lines, 5, JsonString(info.Group));
    writer.Close(lines, 4, ']');
    WriteCommandKinds(writer, lines, 4, command);
    if (parameters) WriteReference(writer, lines, 4, "requestBody", "#/components/requestBodies/" + name + "Params");
    WriteRecordType(writer, lines, 4, command, name);
    writer.Open(lines, 4, "responses", '{');
    WriteReference(writer, lines, 5, "200", "#/components/responses/SuccessResponse");
    // Both error statuses share one answer, so a change to it in WriteResponse reaches every
    // operation.
    WriteReference(writer, lines, 5, "400", "#/components/responses/ErrorResponse");
    WriteReference(writer, lines, 5, "500", "#/components/responses/ErrorResponse");
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, '}');
    writer.Close(lines, 2, '}');

    if (parameters) WriteRequestBody(writer, sections.RequestBodies, command, name);
    WriteRecordSchema(writer, sections.Records, 3, command, name);
}

// "key": an array of strings.
void WriteStringArray(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key) {
    writer.Open(lines, depth, key, '{');
    WriteArrayType(writer, lines, depth + 1, "\"string\"");
    writer.Close(lines, depth, '}');
}

// The name serves as key and as schema title, and WritePath refers to it by the same text, so a
// new name has to be set there as well.
void WriteResponse(const TSpecificationWriter& writer, TSpecificationLines& lines, const char* name,
                   const char16_t* description, bool error) {
    writer.Open(lines, 3, name, '{');
    writer.Text(lines, 4, "description", description);
    writer.Open(lines, 4, "content", '{');
    writer.Open(lines, 5, "application/json", '{');
    writer.Open(lines, 6, "schema", '{');
    writer.Value(lines, 7, "title", JsonQuoted(name));
    writer.Value(lines, 7, "type", "\"object\"");
    // In case of success "result" is described but not required; in case of error "error" must be
    // present. "statistic" is required in both.
    writer.TextArray(
        lines, 7, "required",
        error ? std::vector<std::u16string>{u"error", u"statistic"} : std::vector<std::u16string>{u"statistic"});
    writer.Open(lines, 7, "properties", '{');
    if (error)
        WriteReference(writer, lines, 8, "error", "#/components/schemas/ServerError");
    else
        WriteReference(writer, lines, 8, "result", "#/components/schemas/RecordsResult");
    WriteStringArray(writer, lines, 8, "statistic");
    writer.Close(lines, 7, '}');
    writer.Close(lines, 6, '}');
    writer.Close(lines, 5, '}');
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, '}');
}

// Target of the "error" reference in WriteResponse. An error must have a "message"; "data" may be
// missing.
void WriteServerErrorSchema(const TSpecificationWriter& writer, TSpecificationLines& lines) {
    writer.Open(lines, 3, "ServerError", '{');
    writer.Value(lines, 4, "type", "\"object\"");
    writer.TextArray(lines, 4, "required", {u"message"});
    writer.Open(lines, 4, "properties", '{');
    WriteTypeMember(writer, lines, 5, "message", "\"string\"");
    WriteStringArray(writer, lines, 5, "data");
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, '}');
}

}  // namespace

std::string BuildOpenApi(bool formatted, const TSpecificationSource& source) {
    TSpecificationWriter writer(formatted);
    TSpecificationLines& lines = writer.Main();
    TApiSections sections;

    // Leaves the root object and "info" open, so the description and the contact still become
    // members of "info". The Close at depth 1 ends it.
    OpenDocumentInfo(writer, lines, "openapi", "\"3.1.0\"", THttpCommandEndpoint::ceApi);
    writer.Text(lines, 2, "description", u"Interface to the Molvex database");
    writer.Open(lines, 2, "contact", '{');
    writer.Text(lines, 3, "name", u"Molvex support");
    writer.Text(lines, 3, "url", kSupportUrl);
    writer.Text(lines, 3, "email", kSupportEmail);
    writer.Close(lines, 2, '}');
    writer.Close(lines, 1, '}');
    WriteServers(writer, lines, "description");
    // Applies to all operations. The list is empty because a scheme of type apiKey has no scopes,
    // and the name "Uid" has to match the entry under "securitySchemes".
    writer.Open(lines, 1, "security", '[');
    writer.OpenElement(lines, 2, '{');
    writer.EmptyArray(lines, 3, "Uid");
    writer.Close(lines, 2, '}');
    writer.Close(lines, 1, ']');
    WriteNamedTexts(writer, lines, 1, "tags", CommandGroupTexts());

    writer.Open(lines, 1, "paths", '{');
    // One walk feeds three places. A command lives just as long as its callback, so all that is
    // needed from it is turned into text here and no pointer to it is kept.
    ForEachDescribedCommand(source, [&](const TDataCommand& command, const TDataCommandInfo& info) {
        WritePath(writer, lines, sections, command, info);
    });
    writer.Close(lines, 1, '}');

    writer.Open(lines, 1, "components", '{');
    writer.Open(lines, 2, "securitySchemes", '{');
    writer.Open(lines, 3, "Uid", '{');
    writer.Value(lines, 4, "type", "\"apiKey\"");
    writer.Value(lines, 4, "name", "\"Authorization\"");
    writer.Value(lines, 4, "in", "\"header\"");
    writer.Text(lines, 4, "description", u"The format is: Uid {Uid from connect command}");
    writer.Close(lines, 3, '}');
    writer.Close(lines, 2, '}');
    writer.Open(lines, 2, "requestBodies", '{');
    // Append moves the lines and empties the section, so it belongs exactly here, between the
    // brackets of "requestBodies".
    TSpecificationWriter::Append(lines, sections.RequestBodies);
    writer.Close(lines, 2, '}');
    writer.Open(lines, 2, "responses", '{');
    WriteResponse(writer, lines, "SuccessResponse", u"Server response in case of success", false);
    WriteResponse(writer, lines, "ErrorResponse", u"Server response in case of error", true);
    writer.Close(lines, 2, '}');
    writer.Open(lines, 2, "schemas", '{');
    WriteFieldSchema(writer, lines, true);
    WriteResultSchemas(writer, lines, 3);
    WriteServerErrorSchema(writer, lines);
    WriteVisualScriptSchemas(writer, lines, 3, source);
    TSpecificationWriter::Append(lines, sections.Records);
    writer.Close(lines, 2, '}');
    writer.Close(lines, 1, '}');
    writer.Close(lines, 0, '}');
    return writer.Finish();
}

}  // namespace molvex
