/*
 * Declares a test command that answers one string or nothing, without touching the database
 * itself.
 */
#include "api/registry/CommandRegistry.h"
#include "command/DataCommand.h"

namespace molvex {

namespace {

// Answers a fixed record chosen by Do, through the whole command path.
void RunTest(TDataCommand& command) {
    const TString value = command.Text(u"Do");
    command.WriteFieldsPart();
    command.InitRecords();
    int32_t records = 0;
    // Do 2 writes Do2 and counts one record. With another value, such as 4, the count stays 0 and
    // the answer has its fields part but no record.
    if (value == u"1" || value == u"2" || value == u"3") {
        command.WriteString(u"Do" + value);
        records = 1;
    }
    command.EndRecords(records);
}

}  // namespace

const TCommandDeclaration& TestCommandDeclaration() {
    using PP = THttpCommandParameterProperty;
    // Passing kDatabaseCommandNeeded replaces the admin default of SystemWriteAccess; the write
    // lock remains.
    static const TCommandDeclaration declaration = CommandDeclaration(
        SystemWriteAccess(kDatabaseCommandNeeded), u"Test", u"", u"6F2A8C41-3D5B-4E97-A0C8-1B7E9D2F4A63", u"Test",
        {{u"Do", THttpCommandParameterKind::pkString, {PP::ppNeeded, PP::ppUnique}, nullptr, nullptr, u"Test number."}},
        std::vector<TFieldDeclaration>{{u"Test", TFieldKind::fkString, {}, u"Test result."}}, RunTest);
    return declaration;
}

}  // namespace molvex
