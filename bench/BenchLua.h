#pragma once

// Lua 5.4 and LuaJIT side by side in one benchmark program: each from its Debian shared library
// (liblua5.4-dev, libluajit-5.1-dev), opened at run time with its own symbols.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace molvex::bench {

// The part of Lua's C API this program calls, taken from a shared library opened with its own
// symbols (RTLD_LOCAL), so that Lua 5.4 and LuaJIT, which export the same names, can both be used.
// lua_Number is a double in both builds.
struct TLua {
    using TState = void;
    std::string Name;
    void* Library = nullptr;
    TState* (*NewState)() = nullptr;
    void (*Close)(TState*) = nullptr;
    int (*LoadString)(TState*, const char*) = nullptr;
    void (*PushNumber)(TState*, double) = nullptr;
    void (*PushValue)(TState*, int) = nullptr;
    void (*SetTop)(TState*, int) = nullptr;
    const char* (*ToLString)(TState*, int, size_t*) = nullptr;
    // Lua 5.4's lua_pushlstring answers the string it made, LuaJIT's nothing; it is never read here.
    void (*PushLString)(TState*, const char*, size_t) = nullptr;
    // The standard libraries (string among them), which a new state lacks.
    void (*OpenLibs)(TState*) = nullptr;
    // Lua 5.4 names these lua_callk, lua_pcallk and lua_tonumberx; LuaJIT lua_call, lua_pcall and
    // lua_tonumber.
    void (*CallK)(TState*, int, int, intptr_t, void*) = nullptr;
    void (*Call51)(TState*, int, int) = nullptr;
    int (*PCallK)(TState*, int, int, int, intptr_t, void*) = nullptr;
    int (*PCall51)(TState*, int, int, int) = nullptr;
    double (*ToNumberX)(TState*, int, int*) = nullptr;
    double (*ToNumber51)(TState*, int) = nullptr;

    bool Open(const char* library, std::string name) {
        Name = std::move(name);
        Library = ::dlopen(library, RTLD_NOW | RTLD_LOCAL);
        if (Library == nullptr) return false;
        const auto find = [this](auto& pointer, const char* symbol) {
            pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(::dlsym(Library, symbol));
        };
        find(NewState, "luaL_newstate");
        find(Close, "lua_close");
        find(LoadString, "luaL_loadstring");
        find(PushNumber, "lua_pushnumber");
        find(PushValue, "lua_pushvalue");
        find(SetTop, "lua_settop");
        find(ToLString, "lua_tolstring");
        find(PushLString, "lua_pushlstring");
        find(OpenLibs, "luaL_openlibs");
        find(CallK, "lua_callk");
        find(Call51, "lua_call");
        find(PCallK, "lua_pcallk");
        find(PCall51, "lua_pcall");
        find(ToNumberX, "lua_tonumberx");
        find(ToNumber51, "lua_tonumber");
        return NewState && Close && LoadString && PushNumber && PushValue && SetTop && ToLString && PushLString &&
               OpenLibs && (CallK || Call51) && (PCallK || PCall51) && (ToNumberX || ToNumber51);
    }
    void Call(TState* state, int arguments, int results) const {
        if (CallK)
            CallK(state, arguments, results, 0, nullptr);
        else
            Call51(state, arguments, results);
    }
    int PCall(TState* state, int arguments, int results) const {
        return PCallK ? PCallK(state, arguments, results, 0, 0, nullptr) : PCall51(state, arguments, results, 0);
    }
    double ToNumber(TState* state, int index) const {
        return ToNumberX ? ToNumberX(state, index, nullptr) : ToNumber51(state, index);
    }
};

}  // namespace molvex::bench
