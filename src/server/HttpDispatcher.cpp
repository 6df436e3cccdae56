#include "server/HttpDispatcher.h"

#include <utility>

#include "api/registry/UtilApiRequest.h"
#include "command/CommandHost.h"
#include "foundation/UtilString.h"
#include "server/HttpApiModule.h"
#include "server/HttpCookieMiddleware.h"
#include "server/HttpDefaultModule.h"
#include "server/HttpFileModule.h"
#include "server/HttpRpcModule.h"
#include "server/HttpWebModule.h"
#include "server/HttpWellKnownModule.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr int kStatusNotFound = 404;

}  // namespace

THttpDispatcher::THttpDispatcher(const TServerSettings& settings) { AddDataModules(settings); }

void THttpDispatcher::AddDataModules(const TServerSettings& settings) {
    FSettings = &settings;
    // The web port's "/" comes after the data port's, which answers the web port's requests too.
    if (!settings.DataService() && settings.WebService()) AddModule(std::make_unique<THttpWebModule>(u"/", settings));
    if (!settings.DataService()) return;
    if (!settings.WebService() || settings.WebServicePort() != settings.DataServicePort())
        AddModule(std::make_unique<THttpDefaultModule>(u"/", settings));
    AddModule(std::make_unique<THttpApiModule>(u"/api/", settings));
    AddModule(std::make_unique<THttpFileModule>(u"/file/", settings));
    AddModule(std::make_unique<THttpRpcModule>(u"/rpc/", settings));
    AddModule(std::make_unique<THttpWellKnownModule>(u"/.well-known/", settings));
    if (settings.WebService()) AddModule(std::make_unique<THttpWebModule>(u"/", settings));
}

void THttpDispatcher::AddModule(std::unique_ptr<THttpModule> module) {
    if (module) FModules.push_back(std::move(module));
}

// Base paths are one segment deep, so the longest match is the module of the first segment,
// else the module of "/". Segments compare ignoring case, as URL reservations do.
const THttpModule* THttpDispatcher::FindModule(const THttpServerContext& context) const {
    const TStringList segments = context.PathSegments();
    const THttpModule* root = nullptr;
    for (const auto& module : FModules) {
        if (module->BaseSegment().empty()) {
            if (!root) root = module.get();
        } else if (!segments.empty() && StrSameNoTrim(module->BaseSegment(), segments[0])) {
            return module.get();
        }
    }
    return root;
}

void THttpDispatcher::HandleRequest(THttpServerContext& context) const {
    if (const THttpModule* module = FindModule(context)) {
        module->HandleRequest(context);
        return;
    }
    // A refused client learns nothing of which paths exist: 403 here as in every module.
    if (FSettings && !CheckClientIp(context, *FSettings)) return;
    context.SetStatusCode(kStatusNotFound);
    context.SendEmpty();
}

THttpHeaderVerdict THttpDispatcher::CheckHeader(const THttpServerContext& header) const {
    THttpHeaderVerdict verdict;
    if (!FSettings) return verdict;
    // The session as the module will see it: the cookie middleware puts a cookie's in place of
    // the header's.
    TString session;
    if (THttpCookieMiddleware::FindCookieSession(header, *FSettings, session) ==
        THttpCookieMiddleware::TCookieSession::csNone)
        session = RequestSessionId(header);
    if (!session.empty() && CommandHost().HasConnection(session)) return verdict;
    const THttpModule* module = FindModule(header);
    if (!session.empty() && module && module->NeedsSession(header)) {
        verdict.WithoutBody = true;
        return verdict;
    }
    verdict.MaxBodyBytes = static_cast<size_t>(FSettings->DataServiceMaxAnonymousBody());
    return verdict;
}

}  // namespace molvex
