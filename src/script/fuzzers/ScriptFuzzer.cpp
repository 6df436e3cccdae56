// Fuzzing entry point of the script engine: arbitrary bytes compiled and run as Pascal and as
// Basic, with a tight budget and a tiny library (an output, a string function, a failing native,
// an object with an indexed property). Built by scripts/fuzz with libFuzzer; the unit tests replay
// every input kept under tests/fuzz/script through the same function.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"

namespace molvex {
namespace {

// A broken invariant ends the run: the fuzzer reports it as a crash.
void Require(bool condition) {
    if (!condition) std::abort();
}

struct TFuzzList {
    TStringList Items;
};

std::shared_ptr<const TScriptLibrary> FuzzLibrary() {
    static const std::shared_ptr<const TScriptLibrary> library = [] {
        auto lib = std::make_shared<TScriptLibrary>();
        lib->AddConstant(u"Answer", TScriptValue(int32_t{42}));
        lib->DefineFunction(u"Out", 1, 0, [](TScriptCall& c) { c.Arg(0).ToStringOrEmpty(); });
        lib->DefineFunction(u"Copy", 3, 1, [](TScriptCall& c) {
            const TString s = c.ArgString(0);
            const int64_t from = c.ArgInt64(1);
            const int64_t count = c.ArgCount() > 2 ? c.ArgInt64(2) : static_cast<int64_t>(s.size());
            if (from < 1 || count <= 0 || from > static_cast<int64_t>(s.size())) return c.Return(TScriptValue(TString()));
            c.Return(TScriptValue(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count))));
        });
        lib->DefineFunction(u"Fail", 1, 0, [](TScriptCall& c) { throw EScriptError(c.ArgString(0)); });
        lib->DefineFunction(u"Swap", 2, 0, [](TScriptCall& c) {
            TScriptValue a = c.Arg(0);
            c.SetArg(0, c.Arg(1));
            c.SetArg(1, std::move(a));
        }, {0, 1});
        TScriptClass& list = lib->DefineClass(u"TFuzzList");
        list.DefineMethod(u"Add", 1, 0, [](TScriptCall& c) {
            auto* self = static_cast<TFuzzList*>(c.Self());
            if (self->Items.size() < 1000) self->Items.push_back(c.ArgString(0));
        });
        list.DefineProperty(
            u"Item", 1,
            [](TScriptCall& c) {
                auto* self = static_cast<TFuzzList*>(c.Self());
                const int32_t i = c.Index(0).ToInteger();
                if (i < 0 || i >= static_cast<int32_t>(self->Items.size())) throw EScriptError(u"List index out of bounds");
                c.Return(TScriptValue(self->Items[static_cast<size_t>(i)]));
            },
            [](TScriptCall& c) {
                auto* self = static_cast<TFuzzList*>(c.Self());
                const int32_t i = c.Index(0).ToInteger();
                if (i < 0 || i >= static_cast<int32_t>(self->Items.size())) throw EScriptError(u"List index out of bounds");
                self->Items[static_cast<size_t>(i)] = c.ArgString(0);
            });
        lib->DeclareRunObject(u"List1", list);
        lib->DeclareRunConstant(u"User");
        return lib;
    }();
    return library;
}

void FuzzRun(TScriptSyntax syntax, const TStringList& lines) {
    auto budget = std::make_shared<TScriptBudget>(std::chrono::steady_clock::now() + std::chrono::milliseconds(50),
                                                  size_t{4} << 20, 200);
    TFuzzList list;
    {
        TScriptEngine engine(FuzzLibrary(), budget, nullptr);
        engine.SetObject(u"List1", &list);
        engine.SetGlobal(u"User", TScriptValue(u"fuzz"));
        TScriptError error;
        const int32_t rows = static_cast<int32_t>(lines.size());
        if (!engine.Compile(syntax, lines, error)) {
            Require(!error.Message.empty());
            Require(error.Row >= 1 && error.Row <= std::max(rows, 1) && error.Column >= 1);
            return;
        }
        if (!engine.Execute(error)) {
            Require(!error.Message.empty());
            Require(error.Row >= 0 && error.Row <= rows);
        }
        Require(budget->Depth() == 0);
    }
    // Every value of the run went back to its budget.
    Require(budget->UsedBytes() == 0);
}

}  // namespace
}  // namespace molvex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace molvex;
    TStringList lines;
    StrSplit(Utf8ToStr(std::string_view(reinterpret_cast<const char*>(data), size)), lines, u"\n", false);
    FuzzRun(TScriptSyntax::ssPascal, lines);
    FuzzRun(TScriptSyntax::ssBasic, lines);
    return 0;
}
