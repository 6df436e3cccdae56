#include "command/UtilObjectFile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "command/DataCommand.h"
#include "command/Identifier.h"
#include "foundation/FileSystem.h"
#include "foundation/UtilFile.h"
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
};
struct TRecordings {
    std::mutex Lock;
    std::map<std::filesystem::path, std::vector<TRecordedFile>> Files;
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

// The directory whose recording takes the file: its folder's parent.
std::filesystem::path RecordingOf(const TString& file) { return NormalPath(file).parent_path().parent_path(); }

bool Recorded(const TString& file) {
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    return recordings.Files.count(RecordingOf(file)) != 0;
}

void Record(const TString& file, const TObjectFileObject* object) {
    const std::filesystem::path path = NormalPath(file);
    const std::filesystem::path folder = path.parent_path();
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    const auto it = recordings.Files.find(folder.parent_path());
    if (it == recordings.Files.end()) return;
    TRecordedFile recorded{Utf8ToStr((folder.filename() / path.filename()).string()), file, object != nullptr, {}};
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

}  // namespace

TString ObjectFileName(TStringView folder, int32_t number, TStringView ext) {
    return FileToSlash(folder) + u"/" + IntToStr(number) + u"." + TString(ext);
}

TString ListFileName(TStringView folder, TStringView ext) { return FileToSlash(folder) + u"/List." + TString(ext); }

bool SaveObjectFile(THttpCommandStrings& output, TStringView path, const TObjectFileObject* object,
                    const TObjectFileSectionWriter& writeSections) {
    TFileSystem& fileSystem = FileSystem();
    const TString file = FileToSlash(path);
    TString error;
    if (fileSystem.FileExists(file) && !fileSystem.DeleteFile(file, error)) {
        output.Error(u"File not deleted.");
        output.Value(u"File", TStringView(file));
        return false;
    }
    const std::unique_ptr<TWritableFile> stream = fileSystem.NewWritableFile(file, error);
    if (!stream) return Report(output, u"Writing file.", file, object, error);
    TFileWriter writer(*stream);
    writer.WriteInteger(kObjectFileVersion);
    if (writeSections) writeSections(writer);
    writer.WriteString(kEndSection);
    // A save's files are synced all together before its commit, far faster than one by one.
    const bool recorded = Recorded(file);
    if (!writer.Close(!recorded)) return Report(output, u"Writing file.", file, object, writer.Error());
    if (recorded) Record(file, object);
    return true;
}

void StartObjectFileRecording(TStringView directory) {
    TRecordings& recordings = Recordings();
    std::lock_guard lock(recordings.Lock);
    recordings.Files[NormalPath(directory)].clear();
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
    for (const TRecordedFile& file : files) paths.push_back(file.Path);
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
