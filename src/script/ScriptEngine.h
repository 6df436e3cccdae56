#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "foundation/TypeString.h"
#include "script/ScriptValue.h"

namespace molvex {

// The script engine: Pascal and Basic compiled into one tree, one bytecode and one virtual
// machine. It knows no command, file or clock of the server: everything a script may touch comes
// through the library it is given, whose natives reach the run through the host pointer.

enum class TScriptSyntax { ssBasic, ssPascal };

// Where and why a compile or a run failed. Row and column count from 1.
struct TScriptError {
    TString Message;
    int32_t Row = 0;
    int32_t Column = 0;
};

// Why a run was ended from outside the script. None of these can be caught by try/except or On
// Error: the run ends with "Time limit exceeded.", "Memory limit exceeded." or "Stack overflow.";
// a halt ends it as if it had finished.
enum class TScriptStop : uint8_t { stNone, stHalt, stTime, stMemory, stStack };

// The limits of one run and of every run started inside it, which share them: the wall-clock
// deadline, the bytes of all values and tables, the call depth, and whether anybody still waits
// for the run.
class TScriptBudget {
public:
    TScriptBudget(std::chrono::steady_clock::time_point deadline, size_t maxBytes, int32_t maxDepth = 1000)
        : FDeadline(deadline), FMaxBytes(maxBytes), FMaxDepth(maxDepth) {}
    std::chrono::steady_clock::time_point Deadline() const { return FDeadline; }
    size_t MaxBytes() const { return FMaxBytes; }
    int32_t MaxDepth() const { return FMaxDepth; }
    size_t UsedBytes() const { return FUsedBytes.load(std::memory_order_relaxed); }
    // The bytes that may still be charged.
    size_t FreeBytes() const;
    // Counts bytes a run took (the engine's values, a library object's lines); false when that
    // passes the limit, and the bytes are not counted then.
    bool Charge(size_t bytes);
    void Release(size_t bytes);
    // Whether that many bytes more would stay within the limit; nothing is counted. A native asks
    // before it builds a large result, so a result too large is never made.
    bool Fits(size_t bytes) const { return bytes <= FreeBytes(); }

    // The question whether whoever waits for the run has gone (its client closed the connection):
    // asked now and then while the run goes on, and a yes halts the run and every run inside it.
    void SetAbandonedCheck(std::function<bool()> check);
    // The answer, asked again at most every kAbandonedInterval; once yes, always yes.
    bool Abandoned();
    static constexpr std::chrono::milliseconds kAbandonedInterval{100};
    // The call depth of the run and of the runs inside it, on the run's thread; false when a call
    // would pass MaxDepth (and it is not counted then).
    bool EnterCall() { return ++FDepth <= FMaxDepth || (--FDepth, false); }
    void LeaveCall() { --FDepth; }
    int32_t Depth() const { return FDepth; }

private:
    std::chrono::steady_clock::time_point FDeadline;
    size_t FMaxBytes;
    int32_t FMaxDepth;
    std::atomic<size_t> FUsedBytes{0};
    int32_t FDepth = 0;
    std::function<bool()> FAbandonedCheck;
    std::chrono::steady_clock::time_point FAbandonedAsked;
    bool FAbandoned = false;
};

// While one lives, the string and array payloads made on this thread are charged to the budget
// (and released to it when freed): a run's values, and those its natives make. Scopes nest.
class TScriptMemoryScope {
public:
    explicit TScriptMemoryScope(const std::shared_ptr<TScriptBudget>* budget);
    ~TScriptMemoryScope();
    TScriptMemoryScope(const TScriptMemoryScope&) = delete;
    TScriptMemoryScope& operator=(const TScriptMemoryScope&) = delete;

private:
    const std::shared_ptr<TScriptBudget>* FPrevious;
};

class TScriptEngine;

// What a native sees of one call: the arguments (by-reference ones may be written back), for a
// class member the object it was called on and a property's index arguments, and the result.
// A native reports a failure by throwing EScriptError (the script may catch it) or TScriptLimit.
class TScriptCall {
public:
    TScriptCall(TScriptEngine& engine, std::span<TScriptValue> arguments, void* self = nullptr,
                std::span<const TScriptValue> indexes = {})
        : FEngine(engine), FArguments(arguments), FSelf(self), FIndexes(indexes) {}

    TScriptEngine& Engine() const { return FEngine; }
    // The run's host object (the server's side of the run), as given to the engine.
    void* Host() const;
    // The instance of the object a member was called on; nullptr for a global function.
    void* Self() const { return FSelf; }

    int32_t ArgCount() const { return static_cast<int32_t>(FArguments.size()); }
    const TScriptValue& Arg(int32_t index) const { return FArguments[index]; }
    TString ArgString(int32_t index) const { return FArguments[index].ToString(); }
    int32_t ArgInteger(int32_t index) const { return FArguments[index].ToInteger(); }
    int64_t ArgInt64(int32_t index) const { return FArguments[index].ToInt64(); }
    double ArgFloat(int32_t index) const { return FArguments[index].ToDouble(); }
    double ArgDateTime(int32_t index) const { return FArguments[index].ToDateTime(); }
    bool ArgBoolean(int32_t index) const { return FArguments[index].ToBoolean(); }
    // Writes a by-reference argument back into the script's variable.
    void SetArg(int32_t index, TScriptValue value) { FArguments[index] = std::move(value); }

    int32_t IndexCount() const { return static_cast<int32_t>(FIndexes.size()); }
    const TScriptValue& Index(int32_t index) const { return FIndexes[index]; }

    void Return(TScriptValue value) { FResult = std::move(value); }
    TScriptValue& Result() { return FResult; }

private:
    TScriptEngine& FEngine;
    std::span<TScriptValue> FArguments;
    void* FSelf;
    std::span<const TScriptValue> FIndexes;
    TScriptValue FResult;
};

// Thrown by a native (or the engine) to end the run for a limit; not catchable by the script.
struct TScriptLimit {
    TScriptStop Stop;
};

using TScriptNative = void (*)(TScriptCall& call);

struct TScriptMethod {
    TString Name;
    int32_t MaxArgs = 0;
    int32_t OptionalArgs = 0;  // how many of the last arguments may be left out
    std::vector<int32_t> ByReference;  // argument positions from 0
    TScriptNative Native = nullptr;
};

struct TScriptProperty {
    TString Name;
    int32_t IndexCount = 0;  // 1 for an indexed property, as Strings1.Line[3]
    TScriptNative Getter = nullptr;  // the index arguments in Indexes; returns the value
    TScriptNative Setter = nullptr;  // the assigned value as argument 0; nullptr: read-only
};

// A class of objects a script can call members of; scripts cannot create objects.
class TScriptClass {
public:
    explicit TScriptClass(TString name) : FName(std::move(name)) {}
    const TString& Name() const { return FName; }
    TScriptMethod& DefineMethod(TString name, int32_t maxArgs, int32_t optionalArgs, TScriptNative native);
    TScriptProperty& DefineProperty(TString name, int32_t indexCount, TScriptNative getter, TScriptNative setter);
    // Members by name, ignoring case; nullptr when none.
    const TScriptMethod* FindMethod(TStringView name) const;
    const TScriptProperty* FindProperty(TStringView name) const;
    const std::vector<TScriptMethod>& Methods() const { return FMethods; }
    const std::vector<TScriptProperty>& Properties() const { return FProperties; }

private:
    TString FName;
    std::vector<TScriptMethod> FMethods;
    std::vector<TScriptProperty> FProperties;
};

// Everything a script can name beyond its language: constants, functions, classes, and the
// globals each run fills in (its own constants such as User, its objects such as Command1).
// Built once, then only read, by every run at the same time. Names ignore case.
class TScriptLibrary {
public:
    void AddConstant(TString name, TScriptValue value);
    TScriptMethod& DefineFunction(TString name, int32_t maxArgs, int32_t optionalArgs, TScriptNative native,
                                  std::vector<int32_t> byReference = {});
    TScriptClass& DefineClass(TString name);
    // A constant whose value each run sets (TScriptEngine::SetGlobal); reading an unset one gives
    // Empty.
    void DeclareRunConstant(TString name);
    // An object each run provides (TScriptEngine::SetObject), of a class defined here.
    void DeclareRunObject(TString name, const TScriptClass& objectClass);

    struct TConstant {
        TString Name;
        TScriptValue Value;
    };
    struct TRunObject {
        TString Name;
        const TScriptClass* Class = nullptr;
    };
    const std::vector<TConstant>& Constants() const { return FConstants; }
    const std::vector<TScriptMethod>& Functions() const { return FFunctions; }
    const std::vector<std::unique_ptr<TScriptClass>>& Classes() const { return FClasses; }
    const std::vector<TString>& RunConstants() const { return FRunConstants; }
    const std::vector<TRunObject>& RunObjects() const { return FRunObjects; }

private:
    std::vector<TConstant> FConstants;
    std::vector<TScriptMethod> FFunctions;
    std::vector<std::unique_ptr<TScriptClass>> FClasses;
    std::vector<TString> FRunConstants;
    std::vector<TRunObject> FRunObjects;
};

class TScriptProgram;  // compiled code: immutable, shared by the runs of the same text

// One run: compile (or take a compiled program of the same text), bind the run's globals, execute.
// All calls but Halt and Halted come from the run's own thread. An engine made while another
// executes on the thread (a script that runs a script) belongs to that run: halting it halts this
// one too, from its compile to its end.
class TScriptEngine {
public:
    TScriptEngine(std::shared_ptr<const TScriptLibrary> library, std::shared_ptr<TScriptBudget> budget,
                  void* host);
    ~TScriptEngine();
    TScriptEngine(const TScriptEngine&) = delete;
    TScriptEngine& operator=(const TScriptEngine&) = delete;

    void* Host() const { return FHost; }
    TScriptBudget& Budget() const { return *FBudget; }
    const std::shared_ptr<TScriptBudget>& SharedBudget() const { return FBudget; }

    void SetGlobal(TStringView name, TScriptValue value);
    void SetObject(TStringView name, void* instance);
    // Makes the instance of a run object that has none at the script's first use of it; index is
    // the object's place among the library's RunObjects. A run that provides many objects and
    // uses few makes only those.
    using TObjectMaker = void* (*)(void* host, size_t index);
    void SetObjectMaker(TObjectMaker maker) { FObjectMaker = maker; }

    // Compiles the lines; false with the error (message, row, column). An empty text compiles to
    // a program that does nothing. A long compile ends at a halt (false, Halted()) and at the time
    // limit (false, "Time limit exceeded.").
    bool Compile(TScriptSyntax syntax, const TStringList& lines, TScriptError& error);
    // Runs the compiled program from its main block. True when it finished or was halted; false
    // with the error for a run-time error the script did not catch, or a limit (Stop() says which).
    bool Execute(TScriptError& error);
    TScriptStop Stop() const { return FStop.load(); }
    // The compiled program; runs of the same text (and library) share one from a bounded cache.
    std::shared_ptr<const TScriptProgram> Program() const;

    // From any thread: the run and the runs inside it stop before their next statement; a native
    // that is running finishes first, and a Wait in progress returns at once.
    void Halt();
    bool Halted() const { return FStop.load() == TScriptStop::stHalt; }
    // While it compiles or executes.
    bool Running() const { return FRunning.load(); }
    // Blocks the run up to that many milliseconds; returns early at a halt or at the deadline.
    // Negative waits return at once. False when a halt ended it; at the run's deadline it throws
    // TScriptLimit (the time limit), which a native calling it lets pass.
    bool Wait(int64_t milliseconds);
    // Why the run must end now: stHalt for a halt (of this run, of the run it belongs to, or
    // because its client has gone, which halts the run first), stTime past the deadline; stNone
    // while it may go on.
    TScriptStop StopReason();
    // For a native that can take long (a command, a file, a long text), before it starts: throws
    // TScriptLimit with the StopReason when there is one. The native lets it pass.
    void CheckStop();
    // Before a native builds a result of that many bytes: throws TScriptLimit (the memory limit)
    // when it would not fit into what the run may still take.
    void CheckFits(size_t bytes) const;

private:
    struct TState;
    // The outermost run this one belongs to (itself when it belongs to none).
    TScriptEngine& Root();
    std::shared_ptr<const TScriptLibrary> FLibrary;
    std::shared_ptr<TScriptBudget> FBudget;
    void* FHost;
    TObjectMaker FObjectMaker = nullptr;
    std::atomic<TScriptStop> FStop{TScriptStop::stNone};
    std::atomic<bool> FRunning{false};
    std::unique_ptr<TState> FState;
    // The run executing on this thread when this engine was made; it outlives this one.
    TScriptEngine* FParent = nullptr;
};

inline void* TScriptCall::Host() const { return FEngine.Host(); }

}  // namespace molvex
