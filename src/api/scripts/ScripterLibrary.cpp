#include "api/scripts/ScripterLibrary.h"

#include "api/scripts/ScriptNatives.h"
#include "api/scripts/Scripter.h"
#include "command/DataCommand.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilProcess.h"
#include "foundation/UtilString.h"
#include "security/FilePermissionList.h"
#include "security/SecurityDatabase.h"
#include "security/UtilFileArea.h"

namespace molvex {

namespace {

std::shared_ptr<const TScriptLibrary> BuildLibrary() {
    auto library = std::make_shared<TScriptLibrary>();
    library->AddConstant(u"DoubleQuote", TScriptValue(TString(u"\"")));
    library->AddConstant(u"NewLine", TScriptValue(TString(u"\n")));
    library->AddConstant(u"PathDelim", TScriptValue(TString(u"/")));
    library->AddConstant(u"Quote", TScriptValue(TString(u"'")));
    library->AddConstant(u"SystemPlatform", TScriptValue(GetPlatformName()));
    library->AddConstant(u"Tab", TScriptValue(TString(u"\t")));

    DefineTextNatives(*library);
    DefineDatabaseNatives(*library);
    DefineDateNatives(*library);
    DefineFileNatives(*library);
    DefineOutputNatives(*library);
    DefineMathNatives(*library);
    DefineSystemNatives(*library);
    const TScriptClass& commandClass = DefineCommandClass(*library);
    const TScriptClass& stringsClass = DefineStringsClass(*library);

    for (const char16_t* name : {u"ClientUserAgent", u"ClientUserAgentHash", u"ClientIp", u"ClientIpHash",
                                 u"ServerHost", u"ServerPort", u"User"})
        library->DeclareRunConstant(name);
    for (int i = 1; i <= TScripter::kObjects; ++i) library->DeclareRunObject(u"Command" + IntToStr(i), commandClass);
    for (int i = 1; i <= TScripter::kObjects; ++i) library->DeclareRunObject(u"Strings" + IntToStr(i), stringsClass);
    return library;
}

}  // namespace

const std::shared_ptr<const TScriptLibrary>& ScripterLibrary() {
    static const std::shared_ptr<const TScriptLibrary> library = BuildLibrary();
    return library;
}

TScripter& ScripterOf(TScriptCall& call) { return *static_cast<TScripter*>(call.Host()); }

bool ScriptFilePath(TScripter& scripter, TStringView name, TString& path, bool allowRoot) {
    path.clear();
    TDataCommand* command = scripter.DataCommand();
    if (command == nullptr || !command->Database()) return false;
    TCommandDatabase* database = command->Database().get();
    THttpCommandStrings refused;
    if (!FileAreaPath(refused, database, name, path, u"File", allowRoot)) return false;
    // The entry of the name as given and that of the file it leads to: a link inside the area
    // must not open a restricted file under a second name.
    if (auto* security = dynamic_cast<TSecurityDatabase*>(database)) {
        const TFilePermissionList& permissions = security->FilePermissions();
        const TCommandUser* user = command->User().get();
        if (!permissions.HasPermission(user, FileAreaKey(name)) ||
            !permissions.HasPermission(user, FileAreaRealKey(database, name))) {
            path.clear();
            return false;
        }
    }
    return true;
}

}  // namespace molvex
