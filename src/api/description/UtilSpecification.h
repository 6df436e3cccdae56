#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/description/SpecificationWriter.h"
#include "api/description/VisualCatalogue.h"
#include "api/registry/CommandRegistry.h"
#include "command/DataCommand.h"
#include "foundation/HttpServerContext.h"

namespace molvex {

// Where a document is written from: the command list, a way to make each listed command (an
// unknown-command answer is left out), and the visual functions.
struct TSpecificationSource {
    TDataCommandInfoArray Commands;
    std::function<std::unique_ptr<TDataCommand>(const TDataCommandInfo&)> CreateCommand;
    const TVisualCatalogue* Visuals = nullptr;
};
// The program's registered commands and visual functions.
TSpecificationSource ProgramSpecificationSource();

// The command groups and their texts, in the order of the documents' tag lists.
struct TSpecificationGroup {
    const char16_t* Name;
    const char16_t* Text;
};
const std::vector<TSpecificationGroup>& CommandGroupTexts();

// "text" for a text that needs no escaping (names, references).
std::string JsonQuoted(std::string_view text);
// The key of a name: its JSON string literal without the quotation marks.
std::string JsonKey(TStringView name);
// "key": {"$ref": "<reference>"},
void WriteReference(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                    std::string_view reference);
// "key": {"type": <type>},
void WriteTypeMember(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                     std::string_view type);
// "type": "array", "items": {"type": <itemType>},
void WriteArrayType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                    std::string_view itemType);
// "key": [{"name": ..., "description": ...}, ...],
void WriteNamedTexts(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                     const std::vector<TSpecificationGroup>& texts);

// ---- What both documents write alike -----------------------------------------------------------
// Writes each command the source lists and can make, leaving out the unknown-command answer.
void ForEachDescribedCommand(const TSpecificationSource& source,
                             const std::function<void(const TDataCommand&, const TDataCommandInfo&)>& write);
// The root, "<format>": <formatVersion> and "info" with the title and the server version; "info" is
// left open for the members one document adds.
void OpenDocumentInfo(const TSpecificationWriter& writer, TSpecificationLines& lines, std::string_view format,
                      std::string_view formatVersion, THttpCommandEndpoint endpoint);
// "servers": [{"<nameKey>": "Molvex Server version <version>", "url": <placeholder>}],
void WriteServers(const TSpecificationWriter& writer, TSpecificationLines& lines, std::string_view nameKey);
// "Field", the schema of a result field; detailed, with a description, its type and the field kinds.
void WriteFieldSchema(const TSpecificationWriter& writer, TSpecificationLines& lines, bool detailed);
// The schema of a parameter's value: its type, or an array of it where the parameter may be repeated.
void WriteParameterType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                        const THttpCommandParameter& parameter);

// ---- What every command contributes ----------------------------------------------------------
// The display name without blanks: "Show Dimensions" gives ShowDimensions.
std::string DocumentName(const TDataCommand& command);
// The kinds of user that may run the command, each once, in the order Admin, Designer, Sys, SysTech.
TStringList NeededUserKinds(const TDataCommand& command);
// The parameters the documents describe: needed ones first, each group in declaration order;
// without Uid and without obsolete and visual parameters.
std::vector<const THttpCommandParameter*> DescribedParameters(const TDataCommand& command);
// "VisualScriptQuery", "VisualScriptDatabase" or empty when the command takes no visual script.
std::string VisualScriptParameterName(const TDataCommand& command);

void WriteDeprecated(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, bool deprecated);
// "x-version-info" (when there is a note), "x-command-kind" and "x-needed-user-kind" (when any).
void WriteCommandKinds(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                       const TDataCommand& command);
// "x-record-type", unless the command answers no fields of a fixed shape.
void WriteRecordType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                     const TDataCommand& command, const std::string& documentName);
// The "<name>Record" schema, for a command with declared fields of a fixed shape.
void WriteRecordSchema(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                       const TDataCommand& command, const std::string& documentName);

// ---- Fixed schemas ---------------------------------------------------------------------------
// "GenericRecord" and "RecordsResult".
void WriteResultSchemas(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth);
// "VisualScriptGroupParam" and "VisualScriptItemParam", with the documentation of the source's
// visual functions (none when it has none).
void WriteVisualScriptSchemas(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                              const TSpecificationSource& source);

// ---- Serving ---------------------------------------------------------------------------------
// The server address a document is written with; every served copy replaces it.
inline constexpr char kSpecificationUrlPlaceholder[] = "F656E330-0C73-49C0-84C7-E1BFA148A3AB";
// True when the whole "accept" header asks for formatted JSON.
bool AcceptsFormattedJson(const THttpServerContext& context);
// The scheme and authority the request came with, and the endpoint's path: http://host:8700/api.
std::string EndpointUrl(const THttpServerContext& context, THttpCommandEndpoint endpoint);

// Builds the four document texts unless they are built: once per process, by the first start of
// the server, before it listens.
void BuildSpecifications();
bool SpecificationsBuilt();
// The cached document for one request, formatted as the request accepts it and with its server
// address; a request that comes before any start builds them first. The parts before and after the
// address are the cache's own, shared by every answer that sends them.
THttpSharedBody ServeOpenApi(const THttpServerContext& context);
THttpSharedBody ServeOpenRpc(const THttpServerContext& context);

}  // namespace molvex
