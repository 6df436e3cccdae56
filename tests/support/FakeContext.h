#pragma once

#include <map>
#include <string>

#include "foundation/HttpServerContext.h"
#include "foundation/UtilString.h"

namespace molvex::test {

// An HTTP request and response held in memory.
class TFakeContext : public THttpServerContext {
public:
    std::map<std::string, std::string> Headers;  // lower-case names
    TString Address = u"10.1.2.3";
    TString Host = u"localhost";
    int Port = 8700;
    TString HttpMethod = u"POST";
    int Status = 0;
    std::string ContentType;
    std::string Body;
    bool FailSend = false;

    std::string RequestHeader(std::string_view name) const override {
        std::string key(name);
        for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto it = Headers.find(key);
        return it == Headers.end() ? std::string() : it->second;
    }
    TString ClientAddress() const override { return Address; }
    TString UriHost() const override { return Host; }
    int UriPort() const override { return Port; }
    TString Method() const override { return HttpMethod; }
    void SetStatusCode(int status) override { Status = status; }
    int StatusCode() const override { return Status; }
    bool SendResponse(std::string_view contentType, std::string_view body) override {
        if (FailSend) return false;
        ContentType = contentType;
        Body = HttpMethod == u"HEAD" ? std::string() : std::string(body);
        return true;
    }
};

}  // namespace molvex::test
