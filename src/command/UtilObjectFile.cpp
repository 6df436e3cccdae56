#include "command/UtilObjectFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "command/UtilCommandParallel.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilParallel.h"
#include "foundation/UtilString.h"

namespace molvex {

namespace {

constexpr std::u16string_view kEndSection = u"End";
// What TFileWriter reports for a failed sync.
constexpr std::u16string_view kWriteError = u"Stream write error";

// The running recordings by directory. The lists write their files deep inside their own code and
// in parallel, and every one of them goes through SaveObjectFile: so the save's record lives here,
// found by the file's path, rather than in every list's save.
struct TRecordedFile {
    TString Entry;
    TString Path;
    bool HasObject = false;
    TObjectFileObject Object;
    // The save found the file it would have written already there, byte for byte, and wrote none:
    // Entry and Path name that file, which the save before made durable.
    bool Kept = false;
};
struct TRecordings {
    std::mutex Lock;
    std::map<std::filesystem::path, std::vector<TRecordedFile>> Files;
    // The .tdat files of each folder of a recording, listed when the save first writes there: only
    // those are read to be compared. Trying to open a file that is not there costs as much, and in a
    // folder whose files are being created it waits for the folder's lock.
    std::map<std::filesystem::path, std::set<std::string>> Existing;
};

TRecordings& Recordings() {
    static TRecordings recordings;
    return recordings;
}

std::filesystem::path NormalPath(TStringView path) {
    std::filesystem::path normal = std::filesystem::path(StrToUtf8(FileToSlash(path))).lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
    return normal;
}

// Whether a recording takes the file (its path made normal): the recording of its folder's parent.
bool Recorded(const std::filesystem::path& path) {
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    return recordings.Files.count(path.parent_path().parent_path()) != 0;
}

// The listings of the folders of a recording's directory; the caller holds the lock.
void ForgetListings(TRecordings& recordings, const std::filesystem::path& directory) {
    for (auto it = recordings.Existing.begin(); it != recordings.Existing.end();)
        it = it->first.parent_path() == directory ? recordings.Existing.erase(it) : std::next(it);
}

// Whether the folder held the file when the recording first looked at the folder.
bool Listed(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    auto it = recordings.Existing.find(folder);
    if (it == recordings.Existing.end()) {
        std::set<std::string> names;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(folder, error);
             !error && entry != std::filesystem::directory_iterator(); entry.increment(error))
            if (entry->path().extension() == ".tdat") names.insert(entry->path().filename().string());
        it = recordings.Existing.emplace(folder, std::move(names)).first;
    }
    return it->second.count(path.filename().string()) != 0;
}

// Takes the file into its recording; path is file made normal.
void Record(const std::filesystem::path& path, const TString& file, const TObjectFileObject* object,
            bool kept = false) {
    const std::filesystem::path folder = path.parent_path();
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    const auto it = recordings.Files.find(folder.parent_path());
    if (it == recordings.Files.end()) return;
    TRecordedFile recorded{
        Utf8ToStr((folder.filename() / path.filename()).string()), file, object != nullptr, {}, kept};
    if (object != nullptr) recorded.Object = *object;
    it->second.push_back(std::move(recorded));
}

bool Report(THttpCommandStrings& output, TStringView text, const TString& path, const TObjectFileObject* object,
            TStringView message) {
    output.Error(text);
    output.Value(u"File", TStringView(path));
    if (object != nullptr) {
        output.Value(u"Number", object->Number);
        output.Value(u"Name", TStringView(object->Name));
    }
    output.Value(u"Message", message);
    return false;
}

// The file replacing an old one of the same name; no file when the old one cannot be deleted or
// the new one cannot be created, with the error lines written.
std::unique_ptr<TWritableFile> NewObjectFile(THttpCommandStrings& output, const TString& file,
                                             const TObjectFileObject* object) {
    TFileSystem& fileSystem = FileSystem();
    TString error;
    bool exists = false;
    std::unique_ptr<TWritableFile> stream = fileSystem.NewExclusiveFile(file, exists, error);
    if (!stream && exists) {
        if (!fileSystem.DeleteFile(file, error)) {
            output.Error(u"File not deleted.");
            output.Value(u"File", TStringView(file));
            return nullptr;
        }
        stream = fileSystem.NewWritableFile(file, error);
    }
    if (!stream) Report(output, u"Writing file.", file, object, error);
    return stream;
}

// Set on the threads of a parallel save: a writer among several hands each file's data to the
// disk as it closes it, while the others go on creating theirs, and the save's one sync finds less
// left to wait for. A lone writer would only wait for that itself.
thread_local bool tStartWriteback = false;

constexpr std::u16string_view kTempExt = u".temp";
constexpr std::u16string_view kTdatExt = u".tdat";
// A recorded file up to this size is made in memory first, to be compared with the one it
// replaces; a larger one is written as it is made.
constexpr size_t kKeepLimit = size_t{1} << 20;

// Collects a recorded file's bytes in memory; past kKeepLimit it creates the file after all and
// goes on writing there. Creating it reports its own errors (SpillFailed).
class TKeepingFile : public TWritableFile {
public:
    TKeepingFile(THttpCommandStrings& output, const TString& file, const TObjectFileObject* object)
        : FOutput(output), FFile(file), FObject(object) {}

    bool Append(std::string_view data, TString& error) override {
        if (!FStream && FBytes.size() + data.size() <= kKeepLimit) {
            FBytes.append(data);
            return true;
        }
        if (!FStream) {
            FStream = NewObjectFile(FOutput, FFile, FObject);
            if (!FStream) {
                FSpillFailed = true;
                error = TString(kWriteError);
                return false;
            }
            if (!FStream->Append(FBytes, error)) return false;
            FBytes.clear();
        }
        return FStream->Append(data, error);
    }
    bool Sync(TString& error) override { return !FStream || FStream->Sync(error); }
    bool Close(TString& error) override {
        if (!FStream) return true;
        if (tStartWriteback) FStream->StartWriteback();
        return FStream->Close(error);
    }

    bool Spilled() const { return FStream != nullptr; }
    bool SpillFailed() const { return FSpillFailed; }
    const std::string& Bytes() const { return FBytes; }

private:
    THttpCommandStrings& FOutput;
    const TString& FFile;
    const TObjectFileObject* FObject;
    std::string FBytes;
    std::unique_ptr<TWritableFile> FStream;
    bool FSpillFailed = false;
};

// Whether the file holds exactly these bytes. Any failure to read it says no: the save writes the
// file then.
bool SameBytes(const TString& file, const std::string& bytes) {
    TString error;
    const std::unique_ptr<TReadableFile> stream = FileSystem().NewReadableFile(file, error);
    if (!stream) return false;
    thread_local std::string buffer;
    buffer.resize(std::min(bytes.size() + 1, size_t{65536}));
    size_t offset = 0;
    for (;;) {
        size_t got = 0;
        if (!stream->Read(buffer.data(), buffer.size(), got, error)) return false;
        if (got == 0) return offset == bytes.size();
        if (got > bytes.size() - offset || std::memcmp(buffer.data(), bytes.data() + offset, got) != 0) return false;
        offset += got;
    }
}

bool WriteWhole(THttpCommandStrings& output, const TString& file, const TObjectFileObject* object,
                const std::string& bytes) {
    const std::unique_ptr<TWritableFile> stream = NewObjectFile(output, file, object);
    if (!stream) return false;
    TString error;
    const bool appended = stream->Append(bytes, error);
    if (appended && tStartWriteback) stream->StartWriteback();
    // The descriptor goes in any case.
    const bool closed = stream->Close(error);
    if (!appended || !closed) return Report(output, u"Writing file.", file, object, kWriteError);
    return true;
}

// The version, the sections and "End".
void WriteObjectFile(TFileWriter& writer, const TObjectFileSectionWriter& writeSections) {
    writer.WriteInteger(kObjectFileVersion);
    if (writeSections) writeSections(writer);
    writer.WriteString(kEndSection);
}

// A save's files are synced all together before its commit, far faster than one by one. A file
// that would come out as the one the last save left is not written again: its object has not
// changed, and replacing a file costs far more than reading it (where the disk discards the blocks
// a file frees, the rename waits for that).
bool SaveRecordedFile(THttpCommandStrings& output, const TString& file, const std::filesystem::path& path,
                      const TObjectFileObject* object, const TObjectFileSectionWriter& writeSections) {
    TKeepingFile keeping(output, file, object);
    TFileWriter writer(keeping);
    WriteObjectFile(writer, writeSections);
    if (!writer.Close(false)) {
        if (keeping.SpillFailed()) return false;
        return Report(output, u"Writing file.", file, object, writer.Error());
    }
    if (!keeping.Spilled()) {
        const TString final = file.substr(0, file.size() - kTempExt.size()) + TString(kTdatExt);
        std::filesystem::path finalPath = path;
        finalPath.replace_extension(".tdat");
        if (Listed(finalPath) && SameBytes(final, keeping.Bytes())) {
            Record(finalPath, final, object, true);
            return true;
        }
        if (!WriteWhole(output, file, object, keeping.Bytes())) return false;
    }
    Record(path, file, object);
    return true;
}

// A parallel save's objects go to a few writers in parts of this many. Each thread that creates a
// file in a folder holds the folder's lock for a while: a few of them keep it busy, the whole pool
// waits on it.
constexpr size_t kObjectsPerPart = 32;
constexpr size_t kWriters = 4;

}  // namespace

TString ObjectFileName(TStringView folder, int32_t number, TStringView ext) {
    return FileToSlash(folder) + u"/" + IntToStr(number) + u"." + TString(ext);
}

TString ListFileName(TStringView folder, TStringView ext) { return FileToSlash(folder) + u"/List." + TString(ext); }

bool SaveObjectFile(THttpCommandStrings& output, TStringView path, const TObjectFileObject* object,
                    const TObjectFileSectionWriter& writeSections) {
    const TString file = FileToSlash(path);
    const std::filesystem::path normal = NormalPath(file);
    const bool recorded = Recorded(normal);
    if (recorded && file.ends_with(kTempExt)) return SaveRecordedFile(output, file, normal, object, writeSections);
    const std::unique_ptr<TWritableFile> stream = NewObjectFile(output, file, object);
    if (!stream) return false;
    TFileWriter writer(*stream);
    WriteObjectFile(writer, writeSections);
    if (!writer.Close(!recorded)) return Report(output, u"Writing file.", file, object, writer.Error());
    if (recorded) Record(normal, file, object);
    return true;
}

bool SaveObjectFiles(THttpCommandStrings& output, size_t count, bool parallel,
                     const std::function<bool(size_t index, THttpCommandStrings& report)>& save) {
    if (!parallel) return ForEachIndex(output, count, false, save);
    std::vector<THttpCommandStrings> reports(count);
    std::atomic<size_t> next = 0;
    std::atomic<bool> done = true;
    const size_t parts = (count + kObjectsPerPart - 1) / kObjectsPerPart;
    ForEachPart(std::min(kWriters, parts), [&](size_t) {
        struct TWriteback {
            TWriteback() { tStartWriteback = true; }
            ~TWriteback() { tStartWriteback = false; }
        } writeback;
        for (size_t part = next++; part < parts; part = next++)
            for (size_t i = part * kObjectsPerPart; i < std::min(count, (part + 1) * kObjectsPerPart); ++i)
                if (!save(i, reports[i])) done = false;
    });
    if (done) return true;
    AddReports(output, reports);
    return false;
}

void StartObjectFileRecording(TStringView directory) {
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    const std::filesystem::path path = NormalPath(directory);
    recordings.Files[path].clear();
    ForgetListings(recordings, path);
}

bool SyncRecordedObjectFiles(THttpCommandStrings& output, TStringView directory) {
    std::vector<TRecordedFile> files;
    {
        TRecordings& recordings = Recordings();
        std::lock_guard lock(recordings.Lock);
        if (const auto it = recordings.Files.find(NormalPath(directory)); it != recordings.Files.end())
            files = it->second;
    }
    if (files.empty()) return true;
    TStringList paths;
    paths.reserve(files.size());
    for (const TRecordedFile& file : files)
        if (!file.Kept) paths.push_back(file.Path);
    if (paths.empty()) return true;
    TString failed, error;
    if (FileSystem().SyncFiles(paths, failed, error)) return true;
    const TRecordedFile* culprit = &files.front();
    for (const TRecordedFile& file : files)
        if (file.Path == failed) culprit = &file;
    // As a sync at the file's close would have failed.
    return Report(output, u"Writing file.", culprit->Path, culprit->HasObject ? &culprit->Object : nullptr,
                  kWriteError);
}

TStringList StopObjectFileRecording(TStringView directory) {
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    TStringList files;
    if (const auto it = recordings.Files.find(NormalPath(directory)); it != recordings.Files.end()) {
        for (TRecordedFile& file : it->second) files.push_back(std::move(file.Entry));
        ForgetListings(recordings, it->first);
        recordings.Files.erase(it);
    }
    return files;
}

bool LoadObjectFile(THttpCommandStrings& output, TStringView path, const TObjectFileObject* object,
                    const TObjectFileSectionReader& readSection) {
    TFileSystem& fileSystem = FileSystem();
    const TString file = FileToSlash(path);
    if (!fileSystem.FileExists(file)) return true;
    TString error;
    const std::unique_ptr<TReadableFile> stream = fileSystem.NewReadableFile(file, error);
    if (!stream) return Report(output, u"Reading file.", file, object, error);
    TFileReader reader(*stream);
    const auto failed = [&]() {
        if (!reader.Failed()) reader.Fail(u"Invalid property value");
        return Report(output, u"Reading file.", file, object, reader.Error());
    };
    int32_t version = 0;
    if (!reader.ReadInteger(version)) return failed();
    TString section;
    for (;;) {
        if (!reader.ReadString(section)) return failed();
        if (section == kEndSection) return true;
        // A section reader that ignored a failed read must not pass for a good load.
        if (!readSection || !readSection(reader, version, section) || reader.Failed()) return failed();
    }
}

bool SaveCaptionedFile(THttpCommandStrings& output, TStringView path, const TIdentifier& object,
                       const TObjectFileSectionWriter& writeSections) {
    const TObjectFileObject named{object.Number(), object.Name()};
    return SaveObjectFile(output, path, &named, [&](TFileWriter& writer) {
        writer.WriteString(u"Captions");
        for (size_t c = 0; c < 10; ++c) writer.WriteString(object.Caption(c));
        writeSections(writer);
    });
}

bool LoadCaptionedFile(THttpCommandStrings& output, TStringView path, TIdentifier& object,
                       const TObjectFileSectionReader& readSection) {
    const TObjectFileObject named{object.Number(), object.Name()};
    return LoadObjectFile(output, path, &named, [&](TFileReader& reader, int32_t version, const TString& section) {
        if (section != u"Captions") return readSection(reader, version, section);
        TCaptionArray captions;
        for (TString& caption : captions) reader.ReadString(caption);
        object.SetCaptions(captions);
        return !reader.Failed();
    });
}

}  // namespace molvex
