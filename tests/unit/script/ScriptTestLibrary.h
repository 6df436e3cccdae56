/*
 * Builds the native side that the engine tests script against: a library of functions, one class
 * and names filled in for each run, plus a budget of time and memory. The natives reach test state
 * through the call object, the host for printed lines and Self for the list, so a test passes in
 * those objects and inspects them afterwards.
 */
#pragma once

// A small library for the engine's tests: output lines, a string function, natives that fail,
// wait or write back by reference, and an object with an indexed property.

#include <chrono>
#include <memory>
#include <stdexcept>

#include "foundation/UtilString.h"
#include "script/ScriptEngine.h"

namespace molvex::test {

struct TScriptTestList {
    TStringList Items;
};

struct TScriptTestHost {
    TStringList Out;
};

// Every call makes a separate library, and engines share compiled programs only when they are
// given the same one.
inline std::shared_ptr<TScriptLibrary> ScriptTestLibrary() {
    auto lib = std::make_shared<TScriptLibrary>();
    lib->AddConstant(u"Answer", TScriptValue(int32_t{42}));
    lib->DefineFunction(u"Out", 1, 0, [](TScriptCall& c) {
        static_cast<TScriptTestHost*>(c.Host())->Out.push_back(c.Arg(0).ToStringOrEmpty());
    });
    // Positions count from 1 and a start below 1 is raised to 1. Without a third argument the rest
    // is taken: Copy('abcd', 2) gives "bcd".
    lib->DefineFunction(u"Copy", 3, 1, [](TScriptCall& c) {
        const TString s = c.ArgString(0);
        const int64_t from = std::max<int64_t>(c.ArgInt64(1), 1);
        const int64_t count = c.ArgCount() > 2 ? c.ArgInt64(2) : static_cast<int64_t>(s.size());
        // Keeps a negative count or a start past the end away from the unsigned casts below.
        if (from > static_cast<int64_t>(s.size()) || count <= 0) return c.Return(TScriptValue(TString()));
        c.Return(TScriptValue(s.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count))));
    });
    lib->DefineFunction(u"Str", 1, 0, [](TScriptCall& c) { c.Return(TScriptValue(c.ArgString(0))); });
    lib->DefineFunction(u"Fail", 1, 0, [](TScriptCall& c) { throw EScriptError(c.ArgString(0)); });
    // Throws a plain C++ exception, unlike Fail, to show that scripts can catch those too.
    lib->DefineFunction(u"Boom", 0, 0, [](TScriptCall&) { throw std::runtime_error("native failure"); });
    lib->DefineFunction(u"SleepMs", 1, 0, [](TScriptCall& c) { c.Return(TScriptValue(c.Engine().Wait(c.ArgInt64(0)))); });
    lib->DefineFunction(u"Swap", 2, 0, [](TScriptCall& c) {
        // The first value is saved before SetArg overwrites it. The list {0, 1} marks both
        // arguments as by reference.
        TScriptValue a = c.Arg(0);
        c.SetArg(0, c.Arg(1));
        c.SetArg(1, std::move(a));
    }, {0, 1});
    lib->DefineFunction(u"KindOf", 1, 0, [](TScriptCall& c) { c.Return(TScriptValue(ScriptValueKindName(c.Arg(0).Kind()))); });
    TScriptClass& list = lib->DefineClass(u"TTestList");
    list.DefineMethod(u"Add", 1, 0, [](TScriptCall& c) {
        auto* self = static_cast<TScriptTestList*>(c.Self());
        self->Items.push_back(c.ArgString(0));
        c.Return(TScriptValue(static_cast<int32_t>(self->Items.size() - 1)));
    });
    list.DefineMethod(u"Fill", 1, 0, [](TScriptCall& c) { c.SetArg(0, TScriptValue(TString(u"filled"))); })
        .ByReference = {0};
    // The null setter leaves Count without a write side.
    list.DefineProperty(u"Count", 0, [](TScriptCall& c) {
        c.Return(TScriptValue(static_cast<int32_t>(static_cast<TScriptTestList*>(c.Self())->Items.size())));
    }, nullptr);
    list.DefineProperty(
        u"Item", 1,
        [](TScriptCall& c) {
            auto* self = static_cast<TScriptTestList*>(c.Self());
            const int32_t i = c.Index(0).ToInteger();
            if (i < 0 || i >= static_cast<int32_t>(self->Items.size())) throw EScriptError(u"List index out of bounds");
            c.Return(TScriptValue(self->Items[static_cast<size_t>(i)]));
        },
        [](TScriptCall& c) {
            auto* self = static_cast<TScriptTestList*>(c.Self());
            const int32_t i = c.Index(0).ToInteger();
            // Writing never extends the list: with two items only 0 and 1 are accepted.
            if (i < 0 || i >= static_cast<int32_t>(self->Items.size())) throw EScriptError(u"List index out of bounds");
            self->Items[static_cast<size_t>(i)] = c.ArgString(0);
        });
    lib->DeclareRunObject(u"List1", list);
    lib->DeclareRunConstant(u"User");
    return lib;
}

// The deadline is a fixed point in time, counted from this call.
inline std::shared_ptr<TScriptBudget> ScriptTestBudget(int64_t milliseconds = 20000, size_t bytes = 64u << 20) {
    return std::make_shared<TScriptBudget>(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds),
                                           bytes);
}

}  // namespace molvex::test
