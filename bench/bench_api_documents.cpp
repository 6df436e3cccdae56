// The four API description texts (compact and formatted OpenAPI and OpenRPC) built from every
// registered command and visual function, as the server start builds them once: goal 50 ms for all
// four. The first build of a process also reads the visual function catalogue; it is measured
// apart. Each build is checked to describe every registered command once in both documents.
// Serving a copy with the request's address is measured too: it is the whole cost of a request
// beyond HTTP, which bench/api_documents.sh measures against nginx.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "api/description/ApiSpecification.h"
#include "api/description/RpcSpecification.h"
#include "api/description/UtilSpecification.h"

namespace molvex {
namespace {

constexpr double kBudgetMs = 50;

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// False, with the run marked failed, unless each document describes every listed command once.
bool CheckTexts(benchmark::State& state, const std::string texts[4], size_t commands) {
    for (int i = 0; i < 2; ++i) {
        if (texts[i].rfind("{", 0) != 0 || Count(texts[i], "\"operationId\":") != commands ||
            Count(texts[i], "\"openapi\":") != 1) {
            state.SkipWithError("an OpenAPI text does not describe every command once");
            return false;
        }
        if (Count(texts[2 + i], "\"paramStructure\":") != commands || Count(texts[2 + i], "\"openrpc\":") != 1) {
            state.SkipWithError("an OpenRPC text does not describe every command once");
            return false;
        }
    }
    return true;
}

void BuildFour(std::string texts[4]) {
    const TSpecificationSource source = ProgramSpecificationSource();
    texts[0] = BuildOpenApi(false, source);
    texts[1] = BuildOpenApi(true, source);
    texts[2] = BuildOpenRpc(false, source);
    texts[3] = BuildOpenRpc(true, source);
}

void SetCounters(benchmark::State& state, const std::string texts[4], size_t commands) {
    state.counters["commands"] = static_cast<double>(commands);
    state.counters["openapi_bytes"] = static_cast<double>(texts[0].size());
    state.counters["openapi_formatted_bytes"] = static_cast<double>(texts[1].size());
    state.counters["openrpc_bytes"] = static_cast<double>(texts[2].size());
    state.counters["openrpc_formatted_bytes"] = static_cast<double>(texts[3].size());
}

void BM_FirstBuild(benchmark::State& state) {
    std::string texts[4];
    TDataCommandInfoArray commands;
    GetDataCommandInfos(commands);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BuildFour(texts);
        state.counters["first_build_ms"] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    if (CheckTexts(state, texts, commands.size())) SetCounters(state, texts, commands.size());
}
BENCHMARK(BM_FirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BuildFourTexts(benchmark::State& state) {
    std::string texts[4];
    TDataCommandInfoArray commands;
    GetDataCommandInfos(commands);
    double best = 1e300;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        BuildFour(texts);
        best =
            std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(texts);
    }
    if (!CheckTexts(state, texts, commands.size())) return;
    SetCounters(state, texts, commands.size());
    state.counters["best_ms"] = best;
    state.counters["best_of_budget"] = best / kBudgetMs;
}
BENCHMARK(BM_BuildFourTexts)->Iterations(20)->Unit(benchmark::kMillisecond);

// What a request reads of the context: its address and accept header.
class TBenchContext : public THttpServerContext {
public:
    std::string RequestHeader(std::string_view) const override { return {}; }
    TString ClientAddress() const override { return u"127.0.0.1"; }
    TString UriHost() const override { return u"127.0.0.1"; }
    int UriPort() const override { return 8700; }
    TString Method() const override { return u"GET"; }
    std::vector<std::pair<std::string, std::string>> RequestHeaders() const override { return {}; }
    std::string RequestUrl() const override { return "http://127.0.0.1:8700/.well-known/OpenApi.Json"; }
    std::string StatusReason() const override { return "OK"; }
    std::string RequestPath() const override { return "/.well-known/OpenApi.Json"; }
    std::string_view RequestBody() const override { return {}; }
    void SetStatusCode(int) override {}
    int StatusCode() const override { return 200; }
    bool SendResponse(std::string_view, std::string_view) override { return true; }
};

void BM_ServeOpenApi(benchmark::State& state) {
    BuildSpecifications();
    TBenchContext context;
    size_t bytes = 0;
    for (auto _ : state) {
        const THttpSharedBody served = ServeOpenApi(context);
        bytes = 0;
        for (const auto& part : served) bytes += part->size();
        benchmark::DoNotOptimize(served.data());
    }
    if (SharedBodyText(ServeOpenApi(context)).find("\"url\":\"http://127.0.0.1:8700/api\"") == std::string::npos) {
        state.SkipWithError("the served copy has no address");
        return;
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ServeOpenApi)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace molvex

BENCHMARK_MAIN();
