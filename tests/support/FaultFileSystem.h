#pragma once

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"

namespace molvex::test {

// A file system for tests: it passes every call on to the operating system's and can make each
// kind of call fail on purpose. It also keeps track of what has been made durable, so that
// SimulateCrash can forget the rest as a power loss would:
// - a file written through it keeps its bytes up to its last Sync; one never synced disappears;
// - a rename is undone unless its directory was synced after it;
// - a deletion counts as durable at once (for a save, the harsher assumption).
// Files written before it was installed, or through other means, count as durable. Close every
// file before SimulateCrash; the file system must outlive the files it hands out.
class TFaultFileSystem : public TFileSystem {
public:
    // A full disk: from now on appends take only this many bytes in all; the append that crosses
    // the limit writes what still fits (a short write) and fails with ENOSPC.
    void SetSpaceLeft(int64_t bytes) {
        std::lock_guard lock(FMutex);
        FSpaceLeft = bytes;
    }
    // The nth append from now (1: the next one) fails with EIO and writes nothing.
    void FailAppend(int nth) {
        std::lock_guard lock(FMutex);
        FFailAppendAt = FAppendCount + nth;
    }
    void SetFailCreate(bool fail) { Set(FFailCreate, fail); }
    // Creating a file whose path holds this text fails (empty: none), so one file of many fails.
    void SetFailCreateOf(TString part) { Set(FFailCreateOf, std::move(part)); }
    void SetFailSync(bool fail) { Set(FFailSync, fail); }
    // Syncing a file whose path holds this text fails (empty: none), by Sync or by SyncFiles.
    void SetFailSyncOf(TString part) { Set(FFailSyncOf, std::move(part)); }
    // The descriptor is released all the same, as close(2) does on Linux.
    void SetFailClose(bool fail) { Set(FFailClose, fail); }
    void SetFailOpen(bool fail) { Set(FFailOpen, fail); }
    void SetFailRead(bool fail) { Set(FFailRead, fail); }
    void SetFailDelete(bool fail) { Set(FFailDelete, fail); }
    void SetFailRename(bool fail) { Set(FFailRename, fail); }
    void SetFailSyncDirectory(bool fail) { Set(FFailSyncDirectory, fail); }
    // Sync and SyncDirectory record what they make durable without asking the disk. Enough for
    // SimulateCrash and for a process that is killed (the operating system keeps its cache), and
    // far faster for tests that write thousands of files.
    void SetSimulatedSync(bool simulated) { Set(FSimulatedSync, simulated); }

    int AppendCount() const { return Get(FAppendCount); }
    int SyncCount() const { return Get(FSyncCount); }
    int SyncDirectoryCount() const { return Get(FSyncDirectoryCount); }

    // Drops what a crash would lose (see above) and forgets all tracking.
    void SimulateCrash() {
        std::lock_guard lock(FMutex);
        namespace fs = std::filesystem;
        for (auto it = FRenames.rbegin(); it != FRenames.rend(); ++it) {
            std::error_code error;
            fs::rename(it->To, it->From, error);
            MoveState(it->To, it->From);
            if (it->OldTo) {
                std::ofstream(it->To, std::ios::binary | std::ios::trunc) << *it->OldTo;
                if (it->OldToState) FFiles[it->To] = *it->OldToState;
            }
        }
        FRenames.clear();
        for (const auto& [path, state] : FFiles) {
            std::error_code error;
            if (!state.Synced) {
                fs::remove(path, error);
            } else {
                fs::resize_file(path, state.SyncedSize, error);
            }
        }
        FFiles.clear();
    }

    std::unique_ptr<TWritableFile> NewWritableFile(TStringView path, TString& error) override {
        const TString failCreateOf = Get(FFailCreateOf);
        if (Get(FFailCreate) || (!failCreateOf.empty() && path.find(failCreateOf) != TStringView::npos)) {
            error = u"Cannot create file \"" + FileToSlash(path) + u"\". " + ErrorText(EACCES);
            return nullptr;
        }
        std::unique_ptr<TWritableFile> file = Base().NewWritableFile(path, error);
        if (!file) return nullptr;
        const std::string key = Key(path);
        {
            std::lock_guard lock(FMutex);
            FFiles[key] = TFileState{};
        }
        return std::make_unique<TWritable>(*this, key, std::move(file));
    }

    std::unique_ptr<TReadableFile> NewReadableFile(TStringView path, TString& error) override {
        if (Get(FFailOpen)) {
            error = u"Cannot open file \"" + FileToSlash(path) + u"\". " + ErrorText(EACCES);
            return nullptr;
        }
        std::unique_ptr<TReadableFile> file = Base().NewReadableFile(path, error);
        if (!file) return nullptr;
        return std::make_unique<TReadable>(*this, std::move(file));
    }

    bool FileExists(TStringView path) override { return Base().FileExists(path); }

    bool DeleteFile(TStringView path, TString& error) override {
        if (Get(FFailDelete)) {
            error = ErrorText(EACCES);
            return false;
        }
        if (!Base().DeleteFile(path, error)) return false;
        std::lock_guard lock(FMutex);
        FFiles.erase(Key(path));
        return true;
    }

    bool RenameFile(TStringView from, TStringView to, TString& error) override {
        if (Get(FFailRename)) {
            error = ErrorText(EIO);
            return false;
        }
        const std::string fromKey = Key(from), toKey = Key(to);
        TRename rename{fromKey, toKey, Directory(toKey), std::nullopt, std::nullopt};
        std::error_code exists;
        if (std::filesystem::is_regular_file(toKey, exists)) {
            std::ifstream old(toKey, std::ios::binary);
            rename.OldTo = std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>());
        }
        if (!Base().RenameFile(from, to, error)) return false;
        std::lock_guard lock(FMutex);
        if (auto it = FFiles.find(toKey); it != FFiles.end()) {
            rename.OldToState = it->second;
            FFiles.erase(it);
        }
        MoveState(fromKey, toKey);
        FRenames.push_back(std::move(rename));
        return true;
    }

    bool SyncDirectory(TStringView directory, TString& error) override {
        if (Get(FFailSyncDirectory)) {
            error = ErrorText(EIO);
            return false;
        }
        if (!Get(FSimulatedSync) && !Base().SyncDirectory(directory, error)) return false;
        std::lock_guard lock(FMutex);
        ++FSyncDirectoryCount;
        const std::string key = Key(directory);
        std::erase_if(FRenames, [&](const TRename& rename) { return rename.Directory == key; });
        return true;
    }

    // Each file counts as one sync; its bytes as they are now become durable.
    bool SyncFiles(const TStringList& paths, TString& failed, TString& error) override {
        for (const TString& path : paths) {
            if (!FailsSync(Key(path))) continue;
            failed = FileToSlash(path);
            error = ErrorText(EIO);
            return false;
        }
        if (!Get(FSimulatedSync) && !Base().SyncFiles(paths, failed, error)) return false;
        std::lock_guard lock(FMutex);
        for (const TString& path : paths) {
            ++FSyncCount;
            const std::string key = Key(path);
            std::error_code sizeError;
            const uintmax_t size = std::filesystem::file_size(key, sizeError);
            if (auto it = FFiles.find(key); it != FFiles.end() && !sizeError) it->second = TFileState{true, size};
        }
        return true;
    }

private:
    struct TFileState {
        bool Synced = false;
        uint64_t SyncedSize = 0;
    };
    struct TRename {
        std::string From, To, Directory;
        std::optional<std::string> OldTo;
        std::optional<TFileState> OldToState;
    };

    class TWritable : public TWritableFile {
    public:
        TWritable(TFaultFileSystem& owner, std::string key, std::unique_ptr<TWritableFile> file)
            : FOwner(owner), FKey(std::move(key)), FFile(std::move(file)) {}

        bool Append(std::string_view data, TString& error) override {
            size_t allowed = data.size();
            int failure = 0;
            {
                std::lock_guard lock(FOwner.FMutex);
                if (++FOwner.FAppendCount == FOwner.FFailAppendAt) {
                    allowed = 0;
                    failure = EIO;
                } else if (FOwner.FSpaceLeft && static_cast<uint64_t>(*FOwner.FSpaceLeft) < data.size()) {
                    allowed = static_cast<size_t>(*FOwner.FSpaceLeft);
                    failure = ENOSPC;
                }
                if (FOwner.FSpaceLeft) *FOwner.FSpaceLeft -= static_cast<int64_t>(allowed);
            }
            if (allowed > 0 && !FFile->Append(data.substr(0, allowed), error)) return false;
            FSize += allowed;
            if (failure != 0) {
                error = ErrorText(failure);
                return false;
            }
            return true;
        }

        bool Sync(TString& error) override {
            if (FOwner.FailsSync(FKey)) {
                error = ErrorText(EIO);
                return false;
            }
            if (!FOwner.Get(FOwner.FSimulatedSync) && !FFile->Sync(error)) return false;
            std::lock_guard lock(FOwner.FMutex);
            ++FOwner.FSyncCount;
            if (auto it = FOwner.FFiles.find(FKey); it != FOwner.FFiles.end()) it->second = TFileState{true, FSize};
            return true;
        }

        bool Close(TString& error) override {
            const bool closed = FFile->Close(error);
            if (closed && FOwner.Get(FOwner.FFailClose)) {
                error = ErrorText(EIO);
                return false;
            }
            return closed;
        }

    private:
        TFaultFileSystem& FOwner;
        std::string FKey;
        std::unique_ptr<TWritableFile> FFile;
        uint64_t FSize = 0;
    };

    class TReadable : public TReadableFile {
    public:
        TReadable(TFaultFileSystem& owner, std::unique_ptr<TReadableFile> file)
            : FOwner(owner), FFile(std::move(file)) {}

        bool Read(char* buffer, size_t size, size_t& got, TString& error) override {
            got = 0;
            if (FOwner.Get(FOwner.FFailRead)) {
                error = ErrorText(EIO);
                return false;
            }
            return FFile->Read(buffer, size, got, error);
        }

    private:
        TFaultFileSystem& FOwner;
        std::unique_ptr<TReadableFile> FFile;
    };

    static TFileSystem& Base() { return PosixFileSystem(); }
    static TString ErrorText(int error) { return Utf8ToStr(std::generic_category().message(error)); }
    static std::string Key(TStringView path) {
        std::filesystem::path p = std::filesystem::path(StrToUtf8(FileToSlash(path))).lexically_normal();
        if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
        return p.string();
    }
    static std::string Directory(const std::string& key) { return std::filesystem::path(key).parent_path().string(); }

    bool FailsSync(const std::string& key) const {
        std::lock_guard lock(FMutex);
        return FFailSync || (!FFailSyncOf.empty() && key.find(StrToUtf8(FFailSyncOf)) != std::string::npos);
    }
    template <typename T>
    void Set(T& field, T value) {
        std::lock_guard lock(FMutex);
        field = value;
    }
    template <typename T>
    T Get(const T& field) const {
        std::lock_guard lock(FMutex);
        return field;
    }
    // Callers hold the mutex.
    void MoveState(const std::string& from, const std::string& to) {
        if (auto it = FFiles.find(from); it != FFiles.end()) {
            FFiles[to] = it->second;
            FFiles.erase(from);
        }
    }

    mutable std::mutex FMutex;
    std::map<std::string, TFileState> FFiles;
    std::vector<TRename> FRenames;
    std::optional<int64_t> FSpaceLeft;
    int FAppendCount = 0;
    int FFailAppendAt = -1;
    int FSyncCount = 0;
    int FSyncDirectoryCount = 0;
    bool FFailCreate = false;
    TString FFailCreateOf;
    bool FFailSync = false;
    TString FFailSyncOf;
    bool FFailClose = false;
    bool FFailOpen = false;
    bool FFailRead = false;
    bool FFailDelete = false;
    bool FFailRename = false;
    bool FFailSyncDirectory = false;
    bool FSimulatedSync = false;
};

// Installs a file system for the scope and restores the operating system's afterwards.
class TFileSystemScope {
public:
    explicit TFileSystemScope(std::shared_ptr<TFileSystem> fileSystem) { SetFileSystem(std::move(fileSystem)); }
    ~TFileSystemScope() { SetFileSystem(nullptr); }
    TFileSystemScope(const TFileSystemScope&) = delete;
    TFileSystemScope& operator=(const TFileSystemScope&) = delete;
};

}  // namespace molvex::test
