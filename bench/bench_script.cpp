// The script engine's loops for bench/script_compare.sh: one program compiled and run, its answer
// and its time printed. Length, Copy and Trunc are defined here with the library's meaning (the
// server's library is a layer above the engine), as natives are called by any script.
//
//   bench_script pascal|basic A|B
//
// Prints "<answer> <milliseconds>"; the time covers compile and run.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"

using namespace molvex;

namespace {

const char* const kPascalA =
    "var i: Integer; s: Double;\n"
    "begin\n"
    "  s := 0;\n"
    "  for i := 1 to 10000000 do\n"
    "    s := s + i * 0.5;\n"
    "  Report(s);\n"
    "end.";

const char* const kPascalB =
    "var i, n: Integer; S: string;\n"
    "begin\n"
    "  S := 'abcdefgh';\n"
    "  n := 0;\n"
    "  for i := 1 to 1000000 do\n"
    "    n := n + Length(Copy(S, 2, 3)) + Trunc(i / 3);\n"
    "  Report(n);\n"
    "end.";

const char* const kBasicA =
    "Dim i As Integer, s As Double\n"
    "s = 0\n"
    "For i = 1 To 10000000\n"
    "  s = s + i * 0.5\n"
    "Next\n"
    "Report s";

const char* const kBasicB =
    "Dim i As Integer, n As Integer, S As String\n"
    "S = \"abcdefgh\"\n"
    "n = 0\n"
    "For i = 1 To 1000000\n"
    "  n = n + Length(Copy(S, 2, 3)) + Trunc(i / 3)\n"
    "Next\n"
    "Report n";

TString gReport;

std::shared_ptr<TScriptLibrary> BenchLibrary() {
    auto lib = std::make_shared<TScriptLibrary>();
    lib->DefineFunction(u"Report", 1, 0, [](TScriptCall& c) { gReport = c.ArgString(0); });
    // Length of a text in UTF-16 units.
    lib->DefineFunction(u"Length", 1, 0, [](TScriptCall& c) {
        const TScriptValue& v = c.Arg(0);
        const size_t n = v.IsString() ? v.RawString().size() : v.ToString().size();
        c.Return(TScriptValue(static_cast<int32_t>(n)));
    });
    // Copy(S, Index, Count): Count units from Index (from 1); out of range gives less or ''.
    lib->DefineFunction(u"Copy", 3, 0, [](TScriptCall& c) {
        const TScriptValue& v = c.Arg(0);
        const TString text = v.IsString() ? TString() : v.ToString();
        const TString& s = v.IsString() ? v.RawString() : text;
        int64_t from = c.ArgInt64(1), count = c.ArgInt64(2);
        if (from < 1) from = 1;
        if (count <= 0 || from > static_cast<int64_t>(s.size())) return c.Return(TScriptValue(TString()));
        c.Return(TScriptValue(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count))));
    });
    // Trunc: toward zero, as a 64-bit integer.
    lib->DefineFunction(u"Trunc", 1, 0, [](TScriptCall& c) {
        const double d = std::trunc(c.ArgFloat(0));
        if (!(std::fabs(d) < 9.2e18)) throw EScriptError(u"Invalid floating point operation.");
        const int64_t v = static_cast<int64_t>(d);
        if (v >= INT32_MIN && v <= INT32_MAX) c.Return(TScriptValue(static_cast<int32_t>(v)));
        else c.Return(TScriptValue(v));
    });
    return lib;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_script pascal|basic A|B\n");
        return 2;
    }
    const bool pascal = std::strcmp(argv[1], "pascal") == 0;
    const bool a = std::strcmp(argv[2], "A") == 0;
    const char* text = pascal ? (a ? kPascalA : kPascalB) : (a ? kBasicA : kBasicB);
    TStringList lines;
    StrSplit(Str(text), lines, u"\n", false);
    auto library = BenchLibrary();
    auto budget = std::make_shared<TScriptBudget>(std::chrono::steady_clock::now() + std::chrono::hours(1), size_t{1} << 30);
    const auto start = std::chrono::steady_clock::now();
    TScriptEngine engine(library, budget, nullptr);
    TScriptError error;
    if (!engine.Compile(pascal ? TScriptSyntax::ssPascal : TScriptSyntax::ssBasic, lines, error) ||
        !engine.Execute(error)) {
        std::fprintf(stderr, "error: %s at %d:%d\n", StrToUtf8(error.Message).c_str(), error.Row, error.Column);
        return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s %.1f\n", StrToUtf8(gReport).c_str(), ms);
    return 0;
}
