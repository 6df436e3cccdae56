/*
 * Passes a request through the middlewares in the order they were added, then hands it to the data
 * or web front by its local port. A middleware that does not call its continuation ends the
 * request there. The list is read without a lock, so it must be complete before requests are
 * served.
 */
#include "server/HttpModule.h"

#include <utility>

#include "server/HttpWebModule.h"
#include "server/ServerSettings.h"
#include "server/UtilHttp.h"

namespace molvex {

namespace {

constexpr int kStatusNotFound = 404;

// Leading slashes are skipped: "/api/" gives "api", "//a/b" gives "a", and "/" gives an empty
// segment.
TString FirstSegment(TStringView path) {
    size_t start = path.find_first_not_of(u'/');
    if (start == TStringView::npos) return {};
    size_t end = path.find(u'/', start);
    return TString(path.substr(start, end == TStringView::npos ? TStringView::npos : end - start));
}

}  // namespace

// The segment is cut from the member, since the parameter is already moved from; FBaseUri must
// therefore stay declared before FBaseSegment.
THttpModule::THttpModule(TString baseUri, const TServerSettings& settings)
    : FBaseUri(std::move(baseUri)), FBaseSegment(FirstSegment(FBaseUri)), FSettings(settings) {}

void THttpModule::AddMiddleware(std::unique_ptr<THttpServerMiddleware> middleware) {
    // A null is dropped here because RunChain dereferences each entry unchecked.
    if (middleware) FMiddlewares.push_back(std::move(middleware));
}

void THttpModule::HandleRequest(THttpServerContext& context) const { RunChain(context, 0); }

void THttpModule::RunChain(THttpServerContext& context, size_t index) const {
    if (index == FMiddlewares.size()) {
        ProcessRequest(context);
        return;
    }
    FMiddlewares[index]->ProcessRequest(context,
                                        [this, index](THttpServerContext& next) { RunChain(next, index + 1); });
}

void THttpModule::ProcessRequest(THttpServerContext& context) const {
    if (!CheckClientIp(context, FSettings)) return;
    // The port the connection came in on: a Host header naming the other port changes nothing.
    const int port = context.LocalPort();
    if (FSettings.CheckDataServicePort(port)) {
        ProcessDataRequest(context);
    } else if (FSettings.CheckWebServicePort(port)) {
        ProcessWebRequest(context);
    } else {
        context.SetStatusCode(kStatusNotFound);
        context.SendEmpty();
    }
}

void THttpModule::ProcessWebRequest(THttpServerContext& context) const { ServeWebRequest(context, FSettings); }

}  // namespace molvex
