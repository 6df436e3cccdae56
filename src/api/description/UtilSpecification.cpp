/*
 * Holds the wording and the shared parts of both API documents, and builds, caches and serves
 * them. ServeOpenApi and ServeOpenRpc ask for the cache, which BuildSpecifications fills once with
 * each document in compact and formatted form. Every text is cut at its address placeholder, so an
 * answer consists of shared parts with an address made from the request between them. Several of
 * the Write functions add members to an object the caller has opened, and OpenDocumentInfo leaves
 * objects open, so caller and callee have to agree on depth and brackets.
 */
#include "api/description/UtilSpecification.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "api/description/ApiSpecification.h"
#include "api/description/RpcSpecification.h"
#include "foundation/ServerVersion.h"
#include "foundation/UtilJson.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

using PP = THttpCommandParameterProperty;
using CP = THttpCommandProperty;
using CN = THttpCommandNeeded;

// The groups appear as tags in both documents, in the order given here. A command is tied to its
// entry by the text of its group alone, so a name changed here has to change in the command infos
// too. The table is filled at program start, before main, and must not be used from static
// initialisers in other source files, whose order is not fixed.
const std::vector<TSpecificationGroup> kCommandGroups = {
    {u"Command",
     u"Commands are the fundamental units of execution within the API. This group contains commands for creating, "
     u"editing, and running logic, either individually or in lists."},
    {u"Command/Command Group",
     u"Command groups allow for the organization of multiple API commands into logical units for batch execution. "
     u"This group contains commands for creating, editing, and running these groups."},
    {u"Database",
     u"Databases are managed through their overall lifecycle and state, including creation, loading, and saving. "
     u"This group contains commands for exporting data and managing database-specific settings and structure."},
    {u"Database/Command",
     u"Database API commands can be inspected to query information about their usage. This group contains commands "
     u"for retrieving parameters, output fields, and usage examples."},
    {u"Database/Connection",
     u"Connections manage the session and connectivity between clients and the database. This group contains "
     u"commands for establishing connections, verifying status, and monitoring active connections."},
    {u"Dimension",
     u"Dimensions define the structure of data and serve as the master data within the database. This group "
     u"contains commands for creating, editing, and deleting dimensions, along with data import/export operations."},
    {u"Dimension/Distribution",
     u"Distributions allow for the weighting of dimension items against each other for allocation and planning. "
     u"This group contains commands for creating and managing distribution sets and their weights."},
    {u"Dimension/Formula",
     u"Formulas manage calculated structures consisting of items and sums within a dimension. This group contains "
     u"commands for defining aggregation logic and maintaining formulas through dedicated operations."},
    {u"Dimension/Item",
     u"Items are the individual members of a dimension, each uniquely identified by its name. This group contains "
     u"commands for managing items and their attributes, as well as identifying item usage across the database."},
    {u"Dimension/Tree",
     u"Trees represent hierarchical structures within a dimension where sums aggregate items and other sums. This "
     u"group contains commands for building, modifying, and navigating these hierarchies."},
    {u"Dimension/Tree/Subtree",
     u"Subtrees define specific subsets or specialized views of larger tree hierarchies. This group contains "
     u"commands for creating, exporting, or importing custom tree extracts."},
    {u"Global/File",
     u"Files can be managed within the database directory structure beyond structured data. This group contains "
     u"commands for directory management, moving files, and reading or writing file content."},
    {u"Global/Log",
     u"Logging captures operations performed on the database and system for auditing and troubleshooting. This "
     u"group contains commands for managing log files and inspecting logging configurations."},
    {u"Global/Script",
     u"Scripts provide a way to implement custom logic and automated calculations using Basic or Pascal syntax. "
     u"This group contains commands for creating, testing, and executing scripts."},
    {u"Global/Text",
     u"Text blocks allow for the storage and retrieval of reusable text content for documentation or modular "
     u"components. This group contains commands for creating, editing, and organizing text blocks."},
    {u"Global/Variable",
     u"Variables serve as dynamic placeholders that can be referenced within API commands and scripts. This group "
     u"contains commands for managing variable definitions, including creation and bulk import/export."},
    {u"Global/Visual",
     u"Visual scripts enable the creation of calculations and KPIs through a graphical interface. This group "
     u"contains commands for exploring available visual commands and their input parameters."},
    {u"Permission",
     u"Permissions control access to various database objects including tables, dimensions, scripts, and files. "
     u"This group contains commands for defining granular access levels for users and roles."},
    {u"Permission/Role",
     u"Roles allow for the grouping of permissions and their assignment to multiple users. This group contains "
     u"commands for creating, copying, and editing roles."},
    {u"Permission/User",
     u"User accounts are managed to control access and configuration. This group contains commands for creating "
     u"users, managing passwords, and configuring individual permissions."},
    {u"System",
     u"System information and performance can be monitored and optimized on the database server. This group "
     u"contains commands for retrieving system details and performing memory optimization."},
    {u"Table",
     u"Tables, or cubes, are the primary containers for multidimensional data. This group contains commands for "
     u"managing table structures, data import/export, and metadata inspection."},
    {u"Table/Calculation",
     u"Calculations represent automated arithmetic processes designed to manipulate and analyze data within tables. "
     u"This group contains commands for defining calculation logic and executing these processes."},
    {u"Table/Calculation/Step",
     u"Calculations are performed in sequential steps that define the exact order of operations. This group "
     u"contains commands for managing individual steps and their filters."},
    {u"Table/Link",
     u"Links facilitate data synchronization between tables to ensure changes are reflected automatically. This "
     u"group contains commands for creating and managing relational links."},
    {u"Table/Record",
     u"Records contain the actual data entries identified by a unique combination of dimension items. This group "
     u"contains commands for manipulating records, including consolidation, copying, and updating data."},
    {u"Table/Subtable",
     u"Subtables are filtered extracts of a parent table used to define specific data viewpoints. This group "
     u"contains commands for creating and configuring subtables for query management."},
    {u"Table/Tablecalculation",
     u"Table calculations incorporate visual scripts for dynamic data transformations and analysis. This group "
     u"contains commands for managing table calculation definitions and their visual scripts."},
};

// Written as "groups" of the visual documentation. The functions of the catalogue name their group
// by text, so the names on both sides have to stay equal for a reader to find the description.
const std::vector<TSpecificationGroup> kVisualGroups = {
    {u"Conversion",
     u"Converts values into other formats. For example, 'VarToDate' converts a value (maybe a text) into a date."},
    {u"Database", u"Gets a database variable."},
    {u"Date and Time", u"Date and time functions. For example, 'DaysBetween' counts the days between two date values."},
    {u"Logic", u"Logical operations, like 'And', 'Or', 'Not' or 'If-Then-Else'."},
    {u"Math", u"Mathematical functions, like 'Addition', 'Subtraction' or 'Round'."},
    {u"Text", u"Text functions. For example 'LowerCase' changes the chars of a text value to lower case."},
    {u"Query", u"Gets values from the query. For example 'FieldSum' gets the total sum of a field."},
    {u"System", u"Generates a unique id."},
    {u"Tree",
     u"If the query is a tree, these functions can be used. For example 'Level' gets the level in the tree "
     u"hierarchy."},
};

// Written as "targets" of the visual documentation; the functions of the catalogue list their
// targets by text in the same way.
const std::vector<TSpecificationGroup> kVisualTargets = {
    {u"All", u"It is used in all targets (select, step, table and tablecalculation)."},
    {u"Select",
     u"It is used in queries ('SHOW RECORDS', 'CONSOLIDATE RECORDS', 'CONSOLIDATE TREE', 'UPDATE RECORDS'...)."},
    {u"Step", u"It is used in calculation steps ('SET STEP VISUAL')."},
    {u"Table", u"It is used in tables ('SET TABLE VISUAL')."},
    {u"Tablecalculation", u"It is used in tablecalculations ('SET TABLECALCULATION VISUAL')."},
};

// A string view must not be built from a null pointer, so null becomes an empty view. Callers can
// then test for empty alone and treat a missing text and an empty one alike.
TStringView OrEmpty(const char16_t* text) { return text ? TStringView(text) : TStringView(); }

// "key": {"description": ..., "type": "<type>"},
void WriteTypedMember(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                      TStringView description, std::string_view type) {
    writer.Open(lines, depth, key, '{');
    writer.Text(lines, depth + 1, "description", description);
    // The type arrives as JSON text that already has its quotation marks, so it is written as it
    // is, while the description is plain text and gets escaped.
    writer.Value(lines, depth + 1, "type", type);
    writer.Close(lines, depth, '}');
}

// Adds the texts about the visual functions to the item schema. The "x-" prefix marks an
// extension, so tools that read the schema can pass over it. Functions are written in catalogue
// order, each under its own key, and the keys have to be distinct for the object to be well-formed
// for all readers.
void WriteVisualDocumentation(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                              const TVisualCatalogue& visuals) {
    writer.Open(lines, depth, "x-documentation", '{');
    WriteNamedTexts(writer, lines, depth + 1, "groups", kVisualGroups);
    WriteNamedTexts(writer, lines, depth + 1, "targets", kVisualTargets);
    writer.Open(lines, depth + 1, "items", '{');
    for (const TVisualFunctionText& function : visuals.Functions) {
        // The key is converted to UTF-8 but not escaped, so it must not contain quotation marks or
        // backslashes.
        writer.Open(lines, depth + 2, StrToUtf8(function.Key), '{');
        writer.Text(lines, depth + 3, "caption", function.Caption);
        writer.Text(lines, depth + 3, "description", function.Description);
        writer.Text(lines, depth + 3, "group", function.Group);
        if (!function.VersionInfo.empty()) writer.Text(lines, depth + 3, "x-version-info", function.VersionInfo);
        // TextArray writes nothing for an empty list, so a function without targets or inputs
        // lacks the member instead of showing an empty array.
        writer.TextArray(lines, depth + 3, "targets", function.Targets);
        writer.TextArray(lines, depth + 3, "inputs", function.Inputs);
        writer.Close(lines, depth + 2, '}');
    }
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');
}

// "type": ["number", "string", "boolean"],
void WriteScalarTypes(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth) {
    writer.Open(lines, depth, "type", '[');
    // The entries are JSON text with their quotation marks. A schema may give several types in an
    // array, and a value then has to match one of them; null is not among them.
    for (const char* type : {"\"number\"", "\"string\"", "\"boolean\""}) writer.Element(lines, depth + 1, type);
    writer.Close(lines, depth, ']');
}

// ---- The cache ---------------------------------------------------------------------------------

// A built document cut where each served copy puts its server address: every answer sends the two
// parts from here, and only the address is its own.
struct TCachedDocument {
    // Shared with each answer that sends it, so the text is not copied per request and lives as
    // long as any holder needs it.
    std::shared_ptr<const std::string> Head;
    std::shared_ptr<const std::string> Tail;  // none when the document names no address
};

// Takes the text over and cuts it at the first placeholder, which is dropped. With the placeholder
// "@@" the text "aa@@bb" is cut at 2: the tail starts at 2 + 3 - 1 = 4 and is "bb", the head is
// "aa". Later placeholders would stay in the tail, so a document should name its address once.
TCachedDocument CutAtPlaceholder(std::string text) {
    const size_t at = text.find(kSpecificationUrlPlaceholder);
    if (at == std::string::npos) return {std::make_shared<const std::string>(std::move(text)), nullptr};
    // sizeof counts the terminating null of the array, hence the minus one. The tail has to be
    // copied before the text is shortened.
    auto tail = std::make_shared<const std::string>(text.substr(at + sizeof(kSpecificationUrlPlaceholder) - 1));
    text.resize(at);
    // The head stays in the cache, so the memory that held the tail is given back.
    text.shrink_to_fit();
    return {std::make_shared<const std::string>(std::move(text)), std::move(tail)};
}

// The four texts are written under the lock before Built is set and not changed after that. This
// order is what lets readers use them without taking the lock.
struct TSpecificationCache {
    // Held during a build, so that threads arriving together wait for one build instead of each
    // doing their own.
    std::mutex Build;
    // Set last, with release order. Whoever reads true with acquire order also sees the finished
    // texts.
    std::atomic<bool> Built{false};
    TCachedDocument OpenApiText;
    TCachedDocument OpenApiFormattedText;
    TCachedDocument OpenRpcText;
    TCachedDocument OpenRpcFormattedText;
};

// A local static is created on the first call, and the language makes that safe for several
// threads. It also avoids any dependence on the order in which source files are initialised.
TSpecificationCache& Cache() {
    static TSpecificationCache cache;
    return cache;
}

// Gives the cache with its texts in place. Once built, this costs one atomic read; before that,
// the calling thread builds the documents or waits for the thread that does.
const TSpecificationCache& BuiltCache() {
    TSpecificationCache& cache = Cache();
    if (!cache.Built.load(std::memory_order_acquire)) BuildSpecifications();
    return cache;
}

// Joins a cached document with the address for one request. A document without a tail is sent as
// its head alone and needs no address. Otherwise the body has three parts in fixed order: head,
// address, tail.
THttpSharedBody Served(const TCachedDocument& document, const THttpServerContext& context,
                       THttpCommandEndpoint endpoint) {
    if (!document.Tail) return {document.Head};
    // The address comes from the request's own Host header: as a JSON string's content, whatever
    // a client sent cannot end the string it stands in.
    const std::string literal = JsonString(Utf8ToStr(EndpointUrl(context, endpoint)));
    // The quotation marks around the address are already in the cached parts: the head ends with
    // the opening one and the tail starts with the closing one. They are therefore taken off the
    // literal; one of size 4, such as "ab" with its marks, leaves the 2 characters from position
    // 1.
    return {document.Head, std::make_shared<const std::string>(literal.substr(1, literal.size() - 2)), document.Tail};
}

}  // namespace

// Adds quotation marks and nothing else. It suits names and references that need no escaping;
// other text has to go through JsonString.
std::string JsonQuoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

// Escapes a name for use as a key. The quotation marks of the literal are cut off again because
// the writer adds its own around every key.
std::string JsonKey(TStringView name) {
    const std::string literal = JsonString(name);
    return literal.substr(1, literal.size() - 2);
}

// Writes an object whose one member is "$ref". The reference is not checked against the document,
// so the caller has to see to it that the target gets written.
void WriteReference(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                    std::string_view reference) {
    writer.Open(lines, depth, key, '{');
    writer.Value(lines, depth + 1, "$ref", JsonQuoted(reference));
    writer.Close(lines, depth, '}');
}

void WriteTypeMember(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                     std::string_view type) {
    writer.Open(lines, depth, key, '{');
    writer.Value(lines, depth + 1, "type", type);
    writer.Close(lines, depth, '}');
}

// Writes two members, "type" and "items", into the object the caller has opened, and opens no
// object for itself. For the item type "string" they are "type": "array" and "items": {"type":
// "string"}.
void WriteArrayType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                    std::string_view itemType) {
    writer.Value(lines, depth, "type", "\"array\"");
    WriteTypeMember(writer, lines, depth, "items", itemType);
}

// Writes the entries as an array of objects, which keeps the order of the table. Unlike TextArray
// it writes the key even when there are no entries.
void WriteNamedTexts(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, std::string_view key,
                     const std::vector<TSpecificationGroup>& texts) {
    writer.Open(lines, depth, key, '[');
    for (const TSpecificationGroup& entry : texts) {
        writer.OpenElement(lines, depth + 1, '{');
        writer.Text(lines, depth + 2, "name", entry.Name);
        writer.Text(lines, depth + 2, "description", entry.Text);
        writer.Close(lines, depth + 1, '}');
    }
    writer.Close(lines, depth, ']');
}

// Creates the commands one at a time in the order of source.Commands and hands each to write. The
// command is destroyed when the callback returns, so references to it or its parameters must not
// be kept. CreateCommand has to be set in the source.
void ForEachDescribedCommand(const TSpecificationSource& source,
                             const std::function<void(const TDataCommand&, const TDataCommandInfo&)>& write) {
    for (const TDataCommandInfo& info : source.Commands) {
        const std::unique_ptr<TDataCommand> command = source.CreateCommand(info);
        // An entry for which no command comes back, or one that reports itself as unknown, is left
        // out of the document without an error.
        if (!command || command->IsUnknownCommand()) continue;
        write(*command, info);
    }
}

// Starts the document and on purpose returns with two objects open, the root at depth 0 and "info"
// at depth 1. The caller may add members to "info" at depth 2, then has to close depth 1, and
// depth 0 at the very end.
void OpenDocumentInfo(const TSpecificationWriter& writer, TSpecificationLines& lines, std::string_view format,
                      std::string_view formatVersion, THttpCommandEndpoint endpoint) {
    writer.OpenElement(lines, 0, '{');
    writer.Value(lines, 1, format, formatVersion);
    writer.Open(lines, 1, "info", '{');
    writer.Text(lines, 2, "title", u"Molvex " + HttpCommandEndpointText(endpoint));
    writer.Text(lines, 2, "version", kServerVersion);
}

// The key for the server's label comes from the caller, as the two formats name it differently.
void WriteServers(const TSpecificationWriter& writer, TSpecificationLines& lines, std::string_view nameKey) {
    writer.Open(lines, 1, "servers", '[');
    writer.OpenElement(lines, 2, '{');
    writer.Text(lines, 3, nameKey, u"Molvex Server version " + TString(kServerVersion));
    // The placeholder goes in unescaped, because CutAtPlaceholder searches for it character by
    // character. It stands between quotation marks, and Served relies on this when it inserts the
    // address without any.
    writer.Value(lines, 3, "url", JsonQuoted(kSpecificationUrlPlaceholder));
    writer.Close(lines, 2, '}');
    writer.Close(lines, 1, ']');
}

// Target of the "Field" reference in WriteResultSchemas, so a document that calls one needs the
// other. The depth is fixed at 3, inside "schemas" under "components".
void WriteFieldSchema(const TSpecificationWriter& writer, TSpecificationLines& lines, bool detailed) {
    writer.Open(lines, 3, "Field", '{');
    if (detailed) {
        writer.Text(lines, 4, "description", u"The result field object");
        writer.Value(lines, 4, "type", "\"object\"");
    }
    writer.TextArray(lines, 4, "required", {u"name", u"type"});
    writer.Open(lines, 4, "properties", '{');
    WriteTypeMember(writer, lines, 5, "name", "\"string\"");
    writer.Open(lines, 5, "type", '{');
    writer.Value(lines, 6, "type", "\"string\"");
    if (detailed) writer.TextArray(lines, 6, "enum", {u"Boolean", u"Double", u"Int64", u"Integer", u"String"});
    writer.Close(lines, 5, '}');
    writer.Close(lines, 4, '}');
    writer.Close(lines, 3, '}');
}

// With ppUnique the parameter holds one value and gets the plain type; without it, it is an array
// of that type. For an integer type this means "type": "integer", or "type": "array" with "items"
// of type integer. The members go into the object the caller has opened.
void WriteParameterType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                        const THttpCommandParameter& parameter) {
    if (parameter.Properties().Contains(PP::ppUnique))
        writer.Value(lines, depth, "type", JsonParameterType(parameter.Kind()));
    else
        WriteArrayType(writer, lines, depth, JsonParameterType(parameter.Kind()));
}

// Gathers the inputs of both builders from the running program. The builders reach commands and
// visual functions through this source alone, so another source can be passed to them to describe
// a different set.
TSpecificationSource ProgramSpecificationSource() {
    TSpecificationSource source;
    GetDataCommandInfos(source.Commands);
    source.CreateCommand = [](const TDataCommandInfo& info) {
        return CreateDataCommand(nullptr, info.Name, THttpCommandEndpoint::ceNone);
    };
    // Just a pointer is stored, so the catalogue has to outlive the source.
    source.Visuals = &ProgramVisualCatalogue();
    return source;
}

const std::vector<TSpecificationGroup>& CommandGroupTexts() { return kCommandGroups; }

// Removes the blanks and keeps the case, so "Show Records" becomes "ShowRecords". Paths, method
// names and schema names are built from this, which means two commands must not differ by blanks
// alone.
std::string DocumentName(const TDataCommand& command) {
    TString name = command.Name();
    name.erase(std::remove(name.begin(), name.end(), u' '), name.end());
    return StrToUtf8(name);
}

// Lists the kinds of user that may run a command, where one requirement can admit several.
// cnDesigner alone gives Admin, Designer and Sys; cnSysTechOrAdmin gives Admin, Sys and SysTech;
// cnSysTech gives Sys and SysTech; cnSys gives just Sys. Without any of these the list is empty
// and the member is left out of the document.
TStringList NeededUserKinds(const TDataCommand& command) {
    const THttpCommandNeededSet needed = command.Needed();
    const bool admin =
        needed.Contains(CN::cnAdmin) || needed.Contains(CN::cnSysTechOrAdmin) || needed.Contains(CN::cnDesigner);
    const bool designer = needed.Contains(CN::cnDesigner);
    // Depends on admin, so it has to be worked out after it: whatever admits Admin admits Sys as
    // well.
    const bool sys = admin || needed.Contains(CN::cnSys) || needed.Contains(CN::cnSysTech);
    const bool sysTech = needed.Contains(CN::cnSysTech) || needed.Contains(CN::cnSysTechOrAdmin);
    TStringList kinds;
    if (admin) kinds.emplace_back(u"Admin");
    if (designer) kinds.emplace_back(u"Designer");
    if (sys) kinds.emplace_back(u"Sys");
    if (sysTech) kinds.emplace_back(u"SysTech");
    return kinds;
}

// Selects the parameters that both documents describe and keeps their order. The pointers refer to
// parameters of the command and must not be used after it is gone.
std::vector<const THttpCommandParameter*> DescribedParameters(const TDataCommand& command) {
    std::vector<const THttpCommandParameter*> described;
    for (const THttpCommandParameter* parameter : command.ParametersSortedByNeeded()) {
        const THttpCommandParameterPropertySet properties = parameter->Properties();
        // Obsolete parameters are hidden. Uid is left out because it is no ordinary input: the
        // OpenAPI document describes it as a security scheme. Visual parameters are left out
        // because the builders add one parameter for the whole script, named by
        // VisualScriptParameterName.
        if (StrSame(parameter->Name(), u"Uid") || properties.Contains(PP::ppObsolete) ||
            properties.Contains(PP::ppVisual))
            continue;
        described.push_back(parameter);
    }
    return described;
}

// An empty result means that the command takes no visual script. If both properties are set, the
// query name wins, as it is tested first.
std::string VisualScriptParameterName(const TDataCommand& command) {
    if (command.Properties().Contains(CP::cpVisualQueryParameters)) return "VisualScriptQuery";
    if (command.Properties().Contains(CP::cpVisualDatabaseParameters)) return "VisualScriptDatabase";
    return {};
}

// Written just when true, since a missing "deprecated" means false to readers of these formats.
void WriteDeprecated(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth, bool deprecated) {
    if (deprecated) writer.Value(lines, depth, "deprecated", "true");
}

// Adds what the formats have no member of their own for, as extensions with the "x-" prefix. The
// command kind is always written; version info and user kinds are left out when empty.
void WriteCommandKinds(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                       const TDataCommand& command) {
    const TStringView versionInfo = OrEmpty(command.VersionInfo());
    if (!versionInfo.empty()) writer.Text(lines, depth, "x-version-info", versionInfo);
    writer.Text(lines, depth, "x-command-kind", HttpCommandKindText(command.Kind()));
    writer.TextArray(lines, depth, "x-needed-user-kind", NeededUserKinds(command));
}

// Names the record type of the result. Dynamic fields lead to the general record, even if
// cpNoFields is set too; cpNoFields alone leads to no member; otherwise the type is the command's
// own, such as "ShowRecordsRecord".
void WriteRecordType(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                     const TDataCommand& command, const std::string& documentName) {
    const THttpCommandPropertySet properties = command.Properties();
    if (properties.Contains(CP::cpDynamicFields))
        WriteReference(writer, lines, depth, "x-record-type", "#/components/schemas/GenericRecord");
    else if (!properties.Contains(CP::cpNoFields))
        WriteReference(writer, lines, depth, "x-record-type", "#/components/schemas/" + documentName + "Record");
}

void WriteRecordSchema(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                       const TDataCommand& command, const std::string& documentName) {
    const THttpCommandPropertySet properties = command.Properties();
    // Commands with dynamic fields use the shared "GenericRecord", and those without fields have
    // no record type, so neither gets a schema of its own. The name formed below has to match the
    // one in WriteRecordType.
    if (properties.Contains(CP::cpNoFields) || properties.Contains(CP::cpDynamicFields)) return;
    // Fields is only read here; the command core hands it out for writing alone.
    const THttpCommandFieldList& fields = const_cast<TDataCommand&>(command).Fields();
    if (fields.Count() == 0) return;
    writer.Open(lines, depth, documentName + "Record", '{');
    writer.Open(lines, depth + 1, "required", '[');
    for (size_t i = 0; i < fields.Count(); ++i) writer.Element(lines, depth + 2, JsonString(fields[i].Name()));
    writer.Close(lines, depth + 1, ']');
    writer.Open(lines, depth + 1, "properties", '{');
    for (size_t i = 0; i < fields.Count(); ++i) {
        const THttpCommandField& field = fields[i];
        if (field.Properties().Contains(THttpCommandFieldProperty::fpObsolete)) continue;
        // Field names are escaped as keys here, because they come from the command and not from a
        // fixed text.
        writer.Open(lines, depth + 2, JsonKey(field.Name()), '{');
        WriteDeprecated(writer, lines, depth + 3, field.Properties().Contains(THttpCommandFieldProperty::fpDeprecated));
        writer.Text(lines, depth + 3, "description", OrEmpty(field.Description()));
        const TStringView versionInfo = OrEmpty(field.VersionInfo());
        if (!versionInfo.empty()) writer.Text(lines, depth + 3, "x-version-info", versionInfo);
        writer.Value(lines, depth + 3, "type", JsonFieldType(field.Kind()));
        writer.Close(lines, depth + 2, '}');
    }
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');
}

// Writes the two result schemas that all commands share. "RecordsResult" refers to "Field", which
// WriteFieldSchema writes, and "GenericRecord" is the target of WriteRecordType for dynamic
// fields.
void WriteResultSchemas(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth) {
    writer.Open(lines, depth, "GenericRecord", '{');
    writer.Value(lines, depth + 1, "type", "\"object\"");
    // The field names of such a record are not known in advance, so any member is allowed as long
    // as its value is a number, a string or a boolean.
    writer.Open(lines, depth + 1, "additionalProperties", '{');
    WriteScalarTypes(writer, lines, depth + 2);
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');

    writer.Open(lines, depth, "RecordsResult", '{');
    writer.Value(lines, depth + 1, "type", "\"object\"");
    writer.TextArray(lines, depth + 1, "required", {u"fields", u"records"});
    writer.Text(lines, depth + 1, "description", u"Fields of the result dataset");
    writer.Open(lines, depth + 1, "properties", '{');
    writer.Open(lines, depth + 2, "fields", '{');
    writer.Value(lines, depth + 3, "type", "\"array\"");
    WriteReference(writer, lines, depth + 3, "items", "#/components/schemas/Field");
    writer.Close(lines, depth + 2, '}');
    // A row is an array of plain values and not an object with names, so "records" is an array of
    // arrays. The names and types are found in "fields".
    writer.Open(lines, depth + 2, "records", '{');
    writer.Value(lines, depth + 3, "type", "\"array\"");
    writer.Open(lines, depth + 3, "items", '{');
    writer.Text(lines, depth + 4, "description", u"The rows of the data");
    writer.Value(lines, depth + 4, "type", "\"array\"");
    writer.Open(lines, depth + 4, "items", '{');
    writer.Text(lines, depth + 5, "title", u"RecordValue");
    WriteScalarTypes(writer, lines, depth + 5);
    writer.Close(lines, depth + 4, '}');
    writer.Close(lines, depth + 3, '}');
    writer.Close(lines, depth + 2, '}');
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');
}

// Writes the group schema and the item schema it refers to. Both are written whether or not a
// command takes a visual script, so the references to "VisualScriptGroupParam" have their target
// in each document.
void WriteVisualScriptSchemas(const TSpecificationWriter& writer, TSpecificationLines& lines, int depth,
                              const TSpecificationSource& source) {
    static const TVisualCatalogue kNoVisuals;
    // Without a catalogue an empty one is used. The schemas are then still written, with no
    // documented functions and no names in the list for "Item".
    const TVisualCatalogue& visuals = source.Visuals ? *source.Visuals : kNoVisuals;
    writer.Open(lines, depth, "VisualScriptGroupParam", '{');
    writer.Text(lines, depth + 1, "description",
                u"Visual script parameter that defines the calculation of a group (name of the calculated field).");
    writer.Open(lines, depth + 1, "properties", '{');
    WriteTypedMember(writer, lines, depth + 2, "Group",
                     u"Starts a new group (name of the calculated field) in the visual script.", "\"string\"");
    WriteTypedMember(writer, lines, depth + 2, "Infos", u"User defined informational text about the group.",
                     "\"string\"");
    WriteTypedMember(writer, lines, depth + 2, "Text",
                     u"Visual items in text format (expression tree). E.g. "
                     u"Multiplication(Field(\"Amount\"),Field(\"Price\")).",
                     "\"string\"");
    // Written out by hand because it needs "items" beside the description and the type, which
    // WriteTypedMember does not offer.
    writer.Open(lines, depth + 2, "VisualScriptItems", '{');
    writer.Text(lines, depth + 3, "description", u"Visual items in json format (expression tree).");
    writer.Value(lines, depth + 3, "type", "\"array\"");
    WriteReference(writer, lines, depth + 3, "items", "#/components/schemas/VisualScriptItemParam");
    writer.Close(lines, depth + 2, '}');
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');

    writer.Open(lines, depth, "VisualScriptItemParam", '{');
    writer.Text(lines, depth + 1, "description",
                u"An item returns a fixed value or a calculated value. A calculated value can use several inputs.");
    WriteVisualDocumentation(writer, lines, depth + 1, visuals);
    // Color, X and Y concern just the editor and are optional. Input is required even though an
    // item may return a fixed value.
    writer.TextArray(lines, depth + 1, "required", {u"Id", u"Item", u"Input"});
    writer.Open(lines, depth + 1, "properties", '{');
    WriteTypedMember(writer, lines, depth + 2, "Id",
                     u"Unique ID of the item. It is used by other items to reference the item as input.", "\"string\"");
    writer.Open(lines, depth + 2, "Item", '{');
    writer.Text(lines, depth + 3, "description", u"Starts a new item (name of the function) in the group.");
    writer.Value(lines, depth + 3, "type", "\"string\"");
    writer.Open(lines, depth + 3, "enum", '[');
    // The permitted names come from SortedNames, while the documentation above runs through
    // Functions, so a catalogue has to fill both.
    for (const TString& name : visuals.SortedNames) writer.Element(lines, depth + 4, JsonString(name));
    writer.Close(lines, depth + 3, ']');
    writer.Close(lines, depth + 2, '}');
    writer.Open(lines, depth + 2, "Input", '{');
    writer.Text(lines, depth + 3, "description",
                u"Values from other items (referenced via 'ItemId') needed for the calculations.");
    WriteArrayType(writer, lines, depth + 3, "\"string\"");
    writer.Close(lines, depth + 2, '}');
    WriteTypedMember(writer, lines, depth + 2, "Color", u"Color of the item in the editor.", "\"string\"");
    WriteTypedMember(writer, lines, depth + 2, "X",
                     u"Horizontal position (pixels) of the item in the editor. The default value is '0'.",
                     "\"integer\"");
    WriteTypedMember(writer, lines, depth + 2, "Y",
                     u"Vertical position (pixels) of the item in the editor. The default value is '0'.", "\"integer\"");
    writer.Close(lines, depth + 1, '}');
    writer.Close(lines, depth, '}');
}

// Chooses between the formatted and the compact text by the Accept header. The value is compared
// as a whole with two media types, and any other value leads to the compact text.
bool AcceptsFormattedJson(const THttpServerContext& context) {
    const TString accept = Utf8ToStr(context.RequestHeader("accept"));
    return StrSame(accept, u"application/formatted+json") || StrSame(accept, u"application/field-formatted+json");
}

std::string EndpointUrl(const THttpServerContext& context, THttpCommandEndpoint endpoint) {
    const std::string url = context.RequestUrl();
    std::string scheme;
    std::string authority;
    const size_t schemeEnd = url.find("://");
    if (schemeEnd != std::string::npos) {
        scheme = url.substr(0, schemeEnd);
        const size_t start = schemeEnd + 3;
        // The authority ends at the first slash, question mark or hash. If there is none, it runs
        // to the end of the URL.
        const size_t end = url.find_first_of("/?#", start);
        authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    } else {
        // The request gave no full URL, so host and port are taken from the context. The port is
        // then always written, even a default one.
        authority = StrToUtf8(context.UriHost()) + ":" + std::to_string(context.UriPort());
    }
    // Covers the branch without a scheme and a URL that starts with "://".
    if (scheme.empty()) scheme = "http";
    return scheme + "://" + authority + "/" + StrToUtf8(StrLower(HttpCommandEndpointText(endpoint)));
}

// Builds all four texts once; later calls return without work. It may be called early so that the
// first request need not wait. If a build throws, the lock is released and Built stays false, so
// the next call starts again. The builders must not call back into this function or the Serve
// functions, as the lock cannot be taken twice by one thread.
void BuildSpecifications() {
    TSpecificationCache& cache = Cache();
    const std::lock_guard<std::mutex> guard(cache.Build);
    // Another thread may have finished while this one waited. The lock already orders the memory,
    // so a relaxed read is enough.
    if (cache.Built.load(std::memory_order_relaxed)) return;
    // One source serves all four builds, so the documents describe the same commands.
    const TSpecificationSource source = ProgramSpecificationSource();
    cache.OpenApiText = CutAtPlaceholder(BuildOpenApi(false, source));
    cache.OpenApiFormattedText = CutAtPlaceholder(BuildOpenApi(true, source));
    cache.OpenRpcText = CutAtPlaceholder(BuildOpenRpc(false, source));
    cache.OpenRpcFormattedText = CutAtPlaceholder(BuildOpenRpc(true, source));
    cache.Built.store(true, std::memory_order_release);
}

// Tells the state without starting a build or waiting for one.
bool SpecificationsBuilt() { return Cache().Built.load(std::memory_order_acquire); }

// The endpoint passed on decides the address in the answer, so it has to belong to the same
// document as the two texts.
THttpSharedBody ServeOpenApi(const THttpServerContext& context) {
    const TSpecificationCache& cache = BuiltCache();
    return Served(AcceptsFormattedJson(context) ? cache.OpenApiFormattedText : cache.OpenApiText, context,
                  THttpCommandEndpoint::ceApi);
}

// Works like ServeOpenApi with the OpenRPC texts. The cached parts are shared between requests and
// just the address is made anew.
THttpSharedBody ServeOpenRpc(const THttpServerContext& context) {
    const TSpecificationCache& cache = BuiltCache();
    return Served(AcceptsFormattedJson(context) ? cache.OpenRpcFormattedText : cache.OpenRpcText, context,
                  THttpCommandEndpoint::ceRpc);
}

}  // namespace molvex
