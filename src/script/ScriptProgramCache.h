#pragma once

// Compiled programs shared by the runs of the same text. An entry is found by a SHA-256 digest of
// the library's address, the language and the lines, so a text costs the cache its program and a
// digest, never a copy of itself. The programs kept are bounded in bytes: the least recently used
// goes first, and a program larger than the whole bound is not kept.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "foundation/TypeString.h"
#include "script/ScriptEngine.h"

namespace molvex::script {

class TScriptProgramCache {
public:
    using TKey = std::array<uint8_t, 32>;

    // The bound of the process's cache.
    static constexpr size_t kMaxBytes = size_t{64} << 20;

    explicit TScriptProgramCache(size_t maxBytes) : FMaxBytes(maxBytes) {}
    TScriptProgramCache(const TScriptProgramCache&) = delete;
    TScriptProgramCache& operator=(const TScriptProgramCache&) = delete;

    // The process's cache, shared by every engine.
    static TScriptProgramCache& Programs();

    static TKey Key(const TScriptLibrary* library, TScriptSyntax syntax, const TStringList& lines);
    // The bytes a program holds: its code, the places of its code and its constants.
    static size_t ProgramBytes(const TScriptProgram& program);

    // A program of a library since freed is never taken, even when a new library has its address.
    std::shared_ptr<const TScriptProgram> Find(const TKey& key, const std::shared_ptr<const TScriptLibrary>& library);
    void Add(const TKey& key, const std::shared_ptr<const TScriptLibrary>& library,
             std::shared_ptr<const TScriptProgram> program);

    // The bytes of the programs kept, never above MaxBytes.
    size_t Bytes() const;
    size_t MaxBytes() const { return FMaxBytes; }

private:
    struct TEntry {
        TKey Key;
        std::weak_ptr<const TScriptLibrary> Library;
        std::shared_ptr<const TScriptProgram> Program;
        size_t Bytes = 0;
    };
    struct TKeyHash {
        size_t operator()(const TKey& key) const;
    };
    using TOrder = std::list<TEntry>;

    void Erase(TOrder::iterator entry);

    const size_t FMaxBytes;
    mutable std::mutex FMutex;
    size_t FBytes = 0;
    TOrder FOrder;  // the most recently used first
    std::unordered_map<TKey, TOrder::iterator, TKeyHash> FIndex;
};

}  // namespace molvex::script
