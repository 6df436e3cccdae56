// Writing a large command answer: our JSON writer (array and field-object layouts) and the binary
// stream, against Boost.JSON building and serialising the same records as a value tree, which is
// what a program using that library would do. Ratios against the Boost.JSON baseline of the same
// run are printed at the end.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <cstdio>
#include <map>
#include <string>

#include "BenchReporter.h"
#include "command/DataCommand.h"
#include "foundation/UtilString.h"

namespace molvex {
namespace {

// Every benchmark here turns the same shared rows into a complete answer and records its size as
// "bytes". Three of them run one command class that differs only in its format, while the baseline
// builds a value tree by hand and serialises it. The rows come from a source built once, before
// any timing starts. The reporter then looks up the finished times by benchmark function name, so
// renaming a benchmark means changing its key there too.
constexpr int kRecords = 1000000;

struct TRecordSource {
    std::vector<TString> Names;
    TRecordSource() {
        Names.reserve(kRecords);
        // The accented letters make UTF-8 output longer than the text: "Item 7 été" is 10
        // characters but 12 bytes.
        for (int i = 0; i < kRecords; ++i) Names.push_back(u"Item " + IntToStr(i) + u" \u00E9t\u00E9");
    }
    // Computed on each call rather than stored, so every benchmark bears the same small cost; row
    // 2 gives 0.865.
    static double Value(int i) { return i * 0.37 + 0.125; }
};

const TRecordSource& Source() {
    static TRecordSource source;
    return source;
}

class TBenchCommand : public TDataCommand {
public:
    // The virtual calls in this constructor reach this class's own overrides, so a class derived
    // from it could not supply other fields here.
    explicit TBenchCommand(THttpCommandFormat format) : TDataCommand(nullptr) {
        SetFormat(format);
        SetEndpoint(THttpCommandEndpoint::ceApi);
        LoadParameters();
        LoadFields(*this);
    }
    TString Name() const override { return u"Bench Records"; }
    TString GroupName() const override { return u"Bench"; }
    void LoadParameters() override {}
    void LoadFields(TDataCommand& command) const override {
        command.AddField(u"Name", TFieldKind::fkString);
        command.AddField(u"Count", TFieldKind::fkInteger);
        command.AddField(u"Value", TFieldKind::fkDouble);
    }
    // Values are written row by row in the order LoadFields declares them: name, count, value. A
    // change to one must be made in both.
    void Run() override {
        const TRecordSource& source = Source();
        WriteFieldsPart();
        InitRecords();
        for (int i = 0; i < kRecords; ++i) {
            WriteString(source.Names[static_cast<size_t>(i)]);
            WriteInteger(i);
            WriteDouble(TRecordSource::Value(i));
        }
        WriteRecords(kRecords);
        Statistic().Value(u"Records", int32_t(kRecords));
        Output().Ok();
    }
};

void AnswerInFormat(benchmark::State& state, THttpCommandFormat format) {
    // Builds the names before the timed loop; otherwise the first iteration would pay for a
    // million strings.
    Source();
    size_t bytes = 0;
    for (auto _ : state) {
        TBenchCommand command(format);
        command.Input().Add(u"BenchRecords");
        command.SetInternal(true);
        command.Execute();
        if (format == THttpCommandFormat::cfStream) {
            bytes = command.Stream().Size();
        } else {
            // The JSON text is requested inside the loop so that producing it counts towards the
            // time.
            std::string body = command.JsonAnswer();
            bytes = body.size();
            benchmark::DoNotOptimize(body.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_CompactJson(benchmark::State& state) { AnswerInFormat(state, THttpCommandFormat::cfJson); }
void BM_FieldObjectJson(benchmark::State& state) { AnswerInFormat(state, THttpCommandFormat::cfFieldsJson); }
void BM_Stream(benchmark::State& state) { AnswerInFormat(state, THttpCommandFormat::cfStream); }

void BM_BoostJsonBaseline(benchmark::State& state) {
    const TRecordSource& source = Source();
    size_t bytes = 0;
    for (auto _ : state) {
        boost::json::array records;
        records.reserve(kRecords);
        for (int i = 0; i < kRecords; ++i) {
            boost::json::array record;
            record.reserve(3);
            // The conversion to UTF-8 is part of the baseline's measured work.
            record.emplace_back(StrToUtf8(source.Names[static_cast<size_t>(i)]));
            record.emplace_back(i);
            record.emplace_back(TRecordSource::Value(i));
            // Moved, as are the finished arrays below, so the baseline isn't charged for deep
            // copies.
            records.emplace_back(std::move(record));
        }
        boost::json::object answer;
        boost::json::array fields;
        for (const char* name : {"Name", "Count", "Value"}) fields.push_back(boost::json::object{{"name", name}});
        answer["result"] = boost::json::object{{"fields", std::move(fields)}, {"records", std::move(records)}};
        std::string body = boost::json::serialize(answer);
        bytes = body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_BoostJsonBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompactJson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FieldObjectJson)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Stream)->Unit(benchmark::kMillisecond)->Iterations(5);

// Prints what the console reporter prints, then each benchmark's time as a ratio of the baseline's.
class TRatioReporter : public TFigureReporter {
    void PrintFigures() override {
        const double baseline = Figure("BM_BoostJsonBaseline.time");
        const double compact = Figure("BM_CompactJson.time");
        // A benchmark that was filtered out or failed has the figure 0, so no ratio is printed
        // without these two.
        if (baseline <= 0 || compact <= 0) return;
        std::printf("\nratios (time / time of Boost.JSON baseline):\n");
        // All benchmarks use milliseconds, so the units cancel: 50 against a baseline of 200
        // prints 0.250, and the baseline itself 1.000.
        for (const Run& run : Runs())
            std::printf("  %-40s %.3f\n", run.benchmark_name().c_str(), run.GetAdjustedRealTime() / baseline);
        std::printf("compact JSON / stream: %.2f\n", compact / Figure("BM_Stream.time"));
    }
};

}  // namespace
}  // namespace molvex

int main(int argc, char** argv) { return molvex::RunBenchmarks<molvex::TRatioReporter>(argc, argv); }
