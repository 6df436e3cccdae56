/*
 * Declares three log commands and pairs each with the function that runs it. One command answers
 * with a yes or no for each log kind, one with the log directory, and one only reports success. A
 * run that shows data writes the fields part, opens the records, writes its values in the order of
 * the fields in its declaration, and closes with the record count.
 */
#include <iterator>
#include <utility>

#include "api/commands/CommandDeclarations.h"
#include "api/commands/Global/Log/LogCommands.h"
#include "command/DataCommand.h"
#include "foundation/LogSettings.h"

namespace molvex {

namespace {

using K = THttpCommandKind;

// Shared by the two show commands; the comment command asks for cnUid alone.
constexpr THttpCommandNeededSet kLogShowNeeded{THttpCommandNeeded::cnSysTech, THttpCommandNeeded::cnUid};

// The comment reaches the log with the command's input, in the entry the command core writes
// for every command.
void RunComment(TDataCommand& command) { command.Output().Ok(); }

void RunShowLog(TDataCommand& command) {
    command.Guarded(u"6C9F18F7-7A5D-4448-99ED-51A04DBBD5B2", [&] {
        // The order here is the order of the records in the answer. Being static, the table is
        // usable in the lambda without a capture.
        static constexpr std::pair<const char16_t*, K> kKinds[] = {{u"System", K::ckSystem}, {u"Connect", K::ckConnect},
                                                                   {u"Read", K::ckRead},     {u"Write", K::ckWrite},
                                                                   {u"Error", K::ckError},   {u"Web", K::ckWeb}};
        // Taken once before the loop, so all records describe the same state of the settings.
        const THttpCommandKindSet logged = LogSettings().LogKinds();
        command.WriteFieldsPart();
        command.InitRecords();
        for (const auto& [name, kind] : kKinds) {
            command.WriteString(name);
            command.WriteBoolean(logged.Contains(kind));
        }
        // The loop skips no entry, so the table size is the record count: six pairs give 6, and a
        // new pair raises it by itself.
        command.EndRecords(static_cast<int32_t>(std::size(kKinds)));
    });
}

void RunShowLogDirectory(TDataCommand& command) {
    command.Guarded(u"C9FB9548-07F7-4FAD-BFB5-E3E7467A06A9", [&] {
        command.WriteFieldsPart();
        command.InitRecords();
        command.WriteString(LogSettings().LogDirectory());
        // One record is written even if the directory text is empty, so the count is fixed.
        command.EndRecords(1);
    });
}

}  // namespace

const TCommandDeclaration& CommentDeclaration() {
    // Built on the first call and kept until the program ends, so callers may hold the returned
    // reference.
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(K::ckRead, {THttpCommandNeeded::cnUid}), u"Comment", kLogGroup,
        u"86EB2AFA-FA38-4DAC-BDD2-BD74AE7C4984",
        u"Writes a comment into the database log file if the corresponding log is activated.",
        {{u"Comment", THttpCommandParameterKind::pkText, {}, nullptr, nullptr, u"Text of the comment."}}, RunComment);
    return declaration;
}

const TCommandDeclaration& ShowLogDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(K::ckSystem, kLogShowNeeded, {THttpCommandProperty::cpNoParameters}), u"Show Log", kLogGroup,
        u"E25E8A95-27C9-4088-80DA-14B493C54D75", u"Shows the log settings.", {},
        {{u"Kind", TFieldKind::fkString, {}, u"Kind of the log: Connect, Error, File, Read, Request, System or Write."},
         {u"Log", TFieldKind::fkBoolean, {}, u"If 'True' the log kind is active."}},
        RunShowLog);
    return declaration;
}

const TCommandDeclaration& ShowLogDirectoryDeclaration() {
    static const TCommandDeclaration declaration = CommandDeclaration(
        ServerAccess(K::ckSystem, kLogShowNeeded, {THttpCommandProperty::cpNoParameters}), u"Show Log Directory",
        kLogGroup, u"E9907769-E605-4149-865E-5DD9C0D81A3C", u"Shows the log directory.", {},
        {{u"Directory", TFieldKind::fkString, {}, u"Directory of the log file on the server."}}, RunShowLogDirectory);
    return declaration;
}

}  // namespace molvex
