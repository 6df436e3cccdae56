#include "api/commands/Database/Connection/ConnectionCommands.h"
#include "foundation/DataCommand.h"
#include "foundation/UtilString.h"
#include "server/ConnectionList.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpServer.h"

namespace molvex {

namespace {

// Expires the session cookie when the request carried the cookie of the session just deleted.
void ExpireCookie(TDataCommand& command, const TString& uid) {
    THttpServerContext* context = command.Context();
    if (!context || !command.Database()) return;
    const TString cookies = StrTrim(Utf8ToStr(context->RequestHeader("Cookie")));
    if (cookies.empty()) return;
    const TString cookieName = kSessionCookiePrefix + command.Database()->DatabaseName();
    const TServerSettings& settings = HttpServer().Settings();
    const TString csrf = StrTrim(Utf8ToStr(context->RequestHeader(StrToUtf8(settings.CsrfClientHeader()))));
    TStringList entries;
    StrSplit(cookies, entries, u";", true);
    for (const TString& entry : entries) {
        const size_t equal = entry.find(u'=');
        if (equal == TString::npos || entry.substr(0, equal) != cookieName) continue;
        if (entry.substr(equal + 1) + csrf != uid) continue;
        const char* sameSite = context->HasData("Cors") ? "None" : "Strict";
        context->SetResponseHeader("Access-Control-Allow-Credentials", "true");
        context->SetResponseHeader(
            "Set-Cookie",
            StrToUtf8(cookieName) + "=deleted; HttpOnly; Max-Age=0; Path=/; SameSite=" + sameSite + "; Secure");
        return;
    }
}

void RunDisconnect(TDataCommand& command) {
    const TString uid = command.Input().ValueByName(u"Uid");
    ConnectionList().DeleteConnection(uid);
    ExpireCookie(command, uid);
    command.Output().Ok();
    // The session is gone: the log entry and the rest of the request must not touch it. The
    // database and the user stay the command's.
    auto database = command.Database();
    auto user = command.User();
    command.ClearSession();
    command.SetDatabase(database);
    command.SetUser(user);
}

}  // namespace

const TCommandDeclaration& DisconnectDeclaration() {
    using P = THttpCommandProperty;
    static const TCommandDeclaration declaration{
        .Name = u"Disconnect",
        .Group = u"Database/Connection",
        .Id = u"E7F23A96-0B4C-4D81-A5E2-3B9C6D1F8A74",
        .Lock = TDatabaseLock::dlNone,
        .Kind = THttpCommandKind::ckConnect,
        .Needed = {THttpCommandNeeded::cnUid},
        .Properties = {P::cpCloseConnection, P::cpNoFields, P::cpNoParameters},
        .Description = u"Disconnects the active connection.",
        .Run = RunDisconnect,
    };
    return declaration;
}

}  // namespace molvex
