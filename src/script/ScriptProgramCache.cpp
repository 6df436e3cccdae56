/*
 * Keeps compiled programs in a list ordered by use, with a hash index from digest to list
 * position. A caller makes a key from the library, language and lines, asks for the program under
 * it, and adds one compiled elsewhere when nothing is found. One mutex guards the list, the index
 * and the byte total, which change together. Programs are handed out as shared pointers, so one
 * dropped here lives on while a run holds it.
 */
#include "script/ScriptProgramCache.h"

#include <openssl/evp.h>

#include <cstring>
#include <stdexcept>

#include "script/ScriptProgram.h"

namespace molvex::script {

TScriptProgramCache& TScriptProgramCache::Programs() {
    static TScriptProgramCache cache(kMaxBytes);
    return cache;
}

// Each line goes in with its length first, so no two lists of lines give the same bytes.
TScriptProgramCache::TKey TScriptProgramCache::Key(const TScriptLibrary* library, TScriptSyntax syntax,
                                                   const TStringList& lines) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    const auto update = [&](const void* data, size_t size) {
        if (EVP_DigestUpdate(context.get(), data, size) != 1) throw std::runtime_error("SHA-256 failed");
    };
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    // The address goes in as a number, so a key means something only within this process.
    const auto address = reinterpret_cast<uintptr_t>(library);
    update(&address, sizeof address);
    const uint8_t language = syntax == TScriptSyntax::ssPascal ? 'P' : 'B';
    update(&language, sizeof language);
    for (const TString& line : lines) {
        const uint64_t length = line.size();
        update(&length, sizeof length);
        // The size is in bytes: a line of 3 characters adds 8 bytes of length, then 6 of text.
        update(line.data(), line.size() * sizeof(char16_t));
    }
    TKey key;
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), key.data(), &size) != 1 || size != key.size())
        throw std::runtime_error("SHA-256 failed");
    return key;
}

size_t TScriptProgramCache::ProgramBytes(const TScriptProgram& program) {
    size_t bytes = sizeof(TScriptProgram) + program.Funcs.capacity() * sizeof(TFunc) +
                   program.Constants.capacity() * sizeof(TScriptValue) +
                   program.Natives.capacity() * sizeof(const TScriptMethod*);
    for (const TFunc& f : program.Funcs)
        bytes += f.Name.capacity() * sizeof(char16_t) + f.ByRef.capacity() / 8 + f.Code.capacity() * sizeof(TInstr) +
                 f.Positions.capacity() * sizeof(TPos);
    for (const TScriptValue& c : program.Constants) bytes += c.PayloadBytes();
    return bytes;
}

size_t TScriptProgramCache::TKeyHash::operator()(const TKey& key) const {
    // The digest's bytes are already evenly spread, so its first few serve as the hash.
    size_t hash;
    std::memcpy(&hash, key.data(), sizeof hash);
    return hash;
}

std::shared_ptr<const TScriptProgram> TScriptProgramCache::Find(const TKey& key,
                                                                const std::shared_ptr<const TScriptLibrary>& library) {
    std::lock_guard lock(FMutex);
    auto it = FIndex.find(key);
    if (it == FIndex.end()) return nullptr;
    // A freed library locks to null, which differs from the caller's, so the stale entry is
    // dropped.
    if (it->second->Library.lock() != library) {
        Erase(it->second);
        return nullptr;
    }
    // Splicing relinks the node without moving it, so the iterator in FIndex stays valid.
    FOrder.splice(FOrder.begin(), FOrder, it->second);
    return it->second->Program;
}

void TScriptProgramCache::Add(const TKey& key, const std::shared_ptr<const TScriptLibrary>& library,
                              std::shared_ptr<const TScriptProgram> program) {
    // Measured before locking, so the walk over the routines holds up no other thread.
    const size_t bytes = ProgramBytes(*program);
    std::lock_guard lock(FMutex);
    if (auto it = FIndex.find(key); it != FIndex.end()) Erase(it->second);
    if (bytes > FMaxBytes) return;
    FOrder.push_front({key, library, std::move(program), bytes});
    FIndex[key] = FOrder.begin();
    // The total may pass the bound until the loop below trims it: with a bound of 100, adding 50
    // to 60 (oldest) and 30 gives 140, then 80.
    FBytes += bytes;
    while (FBytes > FMaxBytes) Erase(std::prev(FOrder.end()));
}

size_t TScriptProgramCache::Bytes() const {
    std::lock_guard lock(FMutex);
    return FBytes;
}

// The caller holds FMutex. The list node goes last, since its Bytes and Key are read first.
void TScriptProgramCache::Erase(TOrder::iterator entry) {
    FBytes -= entry->Bytes;
    FIndex.erase(entry->Key);
    FOrder.erase(entry);
}

}  // namespace molvex::script
