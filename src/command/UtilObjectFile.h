#pragma once

#include <cstdint>
#include <functional>

#include "foundation/FileReader.h"
#include "foundation/FileWriter.h"
#include "foundation/TypeString.h"

namespace molvex {

class THttpCommandStrings;
class TIdentifier;

// The format version written at the start of every object file.
constexpr int32_t kObjectFileVersion = 20;

// The object that a per-object file belongs to, named in the error lines of a failed save or
// load. List files pass none.
struct TObjectFileObject {
    int32_t Number = 0;
    TString Name;
};

// <folder>/<number>.<ext> and <folder>/List.<ext>; ext without the dot ("temp", "tdat").
TString ObjectFileName(TStringView folder, int32_t number, TStringView ext);
TString ListFileName(TStringView folder, TStringView ext);

// Writes the values of a kind's sections: each a section name (WriteString) and its values.
// A writer may stop the save with its own message through TFileWriter::Fail.
using TObjectFileSectionWriter = std::function<void(TFileWriter& writer)>;
// Reads the values of the named section; false stops the load. The reader's error becomes the
// message when it has one, else "Invalid property value" (an unknown section, for instance).
using TObjectFileSectionReader = std::function<bool(TFileReader& reader, int32_t version, const TString& section)>;

// Replaces the file by the version, the sections and "End", and answers true only once all of it
// is synced to disk (for a file a recording takes, once SyncRecordedObjectFiles answered true). An old file that cannot
// be deleted is "File not deleted." with File=; any later failure is "Writing file." with File=, for an object Number=
// and Name=, and Message=.
bool SaveObjectFile(THttpCommandStrings& output, TStringView path, const TObjectFileObject* object,
                    const TObjectFileSectionWriter& writeSections);

// Runs save(index, report) for every index below count, each saving its object's files through
// SaveObjectFile, as ForEachIndexReported runs work: in order it stops at the first failure, which
// reports into output itself; in parallel every index is attempted and, when any failed, the
// reports reach output in index order, the first report's error line as the output's error. In
// parallel a few pool threads save, not all of them: threads creating files in one folder wait on
// each other for the folder's lock, so that the whole pool saves slower than a few.
bool SaveObjectFiles(THttpCommandStrings& output, size_t count, bool parallel,
                     const std::function<bool(size_t index, THttpCommandStrings& report)>& save);

// A save's commit names exactly the object files the save wrote, not whatever a directory holds.
// While a recording of a directory runs, SaveObjectFile adds every file it wrote whole directly
// into a subdirectory of it, from whichever thread a list writes on. A <name>.temp file whose
// bytes the <name>.tdat beside it already holds is not written: the recording takes that .tdat
// as kept. Stop ends the recording and gives the files as <subdirectory>/<name>, in the order
// they were written or kept.
// A file the recording takes is closed without a sync: SyncRecordedObjectFiles makes all of them
// durable together, and a save calls it before it commits. When that fails, the error is the one a
// sync at the file's close would have given ("Writing file." for that file).
void StartObjectFileRecording(TStringView directory);
bool SyncRecordedObjectFiles(THttpCommandStrings& output, TStringView directory);
TStringList StopObjectFileRecording(TStringView directory);

// Reads the version and then section after section up to "End". A file that does not exist
// loads as nothing, with true. A failure is "Reading file." with File=, for an object Number=
// and Name=, and Message=; what was read before it stays loaded.
bool LoadObjectFile(THttpCommandStrings& output, TStringView path, const TObjectFileObject* object,
                    const TObjectFileSectionReader& readSection);

// The file of a named object with captions (a dimension, table, tree, subtree, formula or
// distribution): its number and name go into the error lines, and its "Captions" section, the ten
// captions, comes before the sections of its kind; loading reads that section into the object and
// hands every other one to readSection.
bool SaveCaptionedFile(THttpCommandStrings& output, TStringView path, const TIdentifier& object,
                       const TObjectFileSectionWriter& writeSections);
bool LoadCaptionedFile(THttpCommandStrings& output, TStringView path, TIdentifier& object,
                       const TObjectFileSectionReader& readSection);

}  // namespace molvex
