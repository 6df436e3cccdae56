/*
 * Checks that object files come back as they were saved and that failures on the way reach the
 * command's output as error lines. Tests typically save a TThing through WriteThing, then load it
 * through ThingReader or compare raw bytes. Faults come from a fault file system that a scope
 * installs for the code under test; saving and then simulating a crash shows which files were
 * synced. Later tests cover recordings, which put off the syncs until SyncRecordedObjectFiles, and
 * SaveObjectFiles, which runs many saves in parallel or in order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "command/UtilObjectFile.h"
#include "foundation/UtilString.h"
#include "support/FaultFileSystem.h"
#include "support/TempDir.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using TFileCommand = test::TTestDataCommand;

// A small kind: a "Captions" section with a count and that many texts, and a "Values" section
// with an integer, a 64-bit integer, a double and a boolean.
struct TThing {
    TStringList Captions;
    int32_t Count = 0;
    int64_t Big = 0;
    double Ratio = 0;
    bool Flag = false;
};

// The order of these writes is the format ThingReader expects, so a change here needs the same
// change there. The version ahead of the sections and the End mark after them are added by
// SaveObjectFile.
void WriteThing(TFileWriter& writer, const TThing& thing) {
    writer.WriteString(u"Captions");
    writer.WriteInteger(static_cast<int32_t>(thing.Captions.size()));
    for (const TString& caption : thing.Captions) writer.WriteString(caption);
    writer.WriteString(u"Values");
    writer.WriteInteger(thing.Count);
    writer.WriteInteger(thing.Big);
    writer.WriteDouble(thing.Ratio);
    writer.WriteBoolean(thing.Flag);
}

// Reads the sections into thing and records each section it was given, with the version.
TObjectFileSectionReader ThingReader(TThing& thing, std::vector<std::string>& seen) {
    // Both captures are references, so thing and seen must outlive the returned reader. Answering
    // false, as for an unknown section, fails the load with "Invalid property value".
    return [&thing, &seen](TFileReader& reader, int32_t version, const TString& section) {
        seen.push_back(StrToUtf8(section) + "@" + std::to_string(version));
        if (section == u"Captions") {
            int32_t count = 0;
            if (!reader.ReadInteger(count)) return false;
            // Stopping at the first failed read keeps a count larger than the file's content from
            // looping on. Captions read before the failure stay in thing.
            for (int32_t i = 0; i < count && !reader.Failed(); ++i) {
                TString caption;
                if (reader.ReadString(caption)) thing.Captions.push_back(caption);
            }
            return !reader.Failed();
        }
        if (section == u"Values") {
            // The chain stops at the first failed read: a file cut inside Ratio leaves Count and
            // Big loaded and Flag at its default false.
            return reader.ReadInteger(thing.Count) && reader.ReadInt64(thing.Big) && reader.ReadDouble(thing.Ratio) &&
                   reader.ReadBoolean(thing.Flag);
        }
        return false;
    };
}

class ObjectFileTest : public ::testing::Test {
protected:
    // googletest builds a new fixture for each test, so each one starts with its own directory and
    // an empty command output.
    void SetUp() override { FDir = test::MakeTempDir("objectfile"); }
    void TearDown() override { fs::remove_all(FDir); }

    TString Folder() const { return Utf8ToStr(FDir.string()); }
    TString File(const std::string& name) const { return Folder() + u"/" + Utf8ToStr(name); }
    // Reads straight from the disk, past an installed fault file system, so armed read faults do
    // not touch the check. A file that cannot be opened gives an empty string.
    std::string Content(const TString& path) const {
        std::ifstream in(StrToUtf8(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Put(const TString& path, const std::string& bytes) const {
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the next step looks at it.
        std::ofstream(StrToUtf8(path), std::ios::binary | std::ios::trunc) << bytes;
    }
    // With a null object the error report has no Number and Name lines.
    bool Save(const TString& path, const TThing& thing, const TObjectFileObject* object = nullptr) {
        return SaveObjectFile(FCommand.Output(), path, object, [&](TFileWriter& writer) { WriteThing(writer, thing); });
    }

    fs::path FDir;
    // Lines gather here over the whole test, so tests that check the report of a further run give
    // that run a command of its own.
    TFileCommand FCommand;
    // The values reach past the smaller encodings: a text with a non-ASCII letter, one longer than
    // 255 characters, a count above 32767 and an integer above 32 bits. 0.25 is exact in binary,
    // so the loaded double can be compared with ==.
    const TThing FSample{{u"Sales", u"caf\u00E9", TString(300, u'r')}, 40000, int64_t(1) << 40, 0.25, true};
    const TObjectFileObject FObject{1002, u"Revenue"};
};

TEST_F(ObjectFileTest, NamesOfObjectAndListFiles) {
    EXPECT_EQ(ObjectFileName(u"db/Variables", 1002, u"temp"), u"db/Variables/1002.temp");
    // A backslash in the folder comes out as a slash, so names built from either form are equal.
    EXPECT_EQ(ObjectFileName(u"db\\Tables", 7, u"tdat"), u"db/Tables/7.tdat");
    EXPECT_EQ(ListFileName(u"db/Variables", u"tdat"), u"db/Variables/List.tdat");
}

TEST_F(ObjectFileTest, ASavedFileLoadsSectionBySection) {
    const TString path = ListFileName(Folder(), u"temp");
    Put(path, std::string(100, 'x'));  // an old file is replaced, not overwritten in place
    ASSERT_TRUE(Save(path, FSample));
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
    const std::string bytes = Content(path);
    // Two bytes for version 20 (0x14), then 0x06, the length 8 and the 8 letters make 12 bytes.
    // The literal is split because a hex escape takes every hex digit that follows, and the C of
    // Captions is one.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\x02\x14\x06\x08"
                                               "Captions"));
    EXPECT_EQ(bytes.substr(bytes.size() - 5), std::string("\x06\x03"
                                                          "End"));

    TThing loaded;
    std::vector<std::string> seen;
    // A backslash path is taken as well.
    ASSERT_TRUE(LoadObjectFile(FCommand.Output(), FileToBackslash(path), nullptr, ThingReader(loaded, seen)));
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
    // Only the two data sections reach the section reader; the End mark stops the load without a
    // call.
    EXPECT_THAT(seen, ElementsAre("Captions@20", "Values@20"));
    EXPECT_EQ(loaded.Captions, FSample.Captions);
    EXPECT_EQ(loaded.Count, FSample.Count);
    EXPECT_EQ(loaded.Big, FSample.Big);
    EXPECT_EQ(loaded.Ratio, FSample.Ratio);
    EXPECT_EQ(loaded.Flag, FSample.Flag);
}

TEST_F(ObjectFileTest, AMissingFileLoadsAsNothing) {
    TThing loaded;
    std::vector<std::string> seen;
    // True with no section read and no error line: a missing file counts as empty, unlike one that
    // exists but cannot be opened.
    EXPECT_TRUE(LoadObjectFile(FCommand.Output(), ListFileName(Folder(), u"tdat"), nullptr, ThingReader(loaded, seen)));
    EXPECT_THAT(seen, IsEmpty());
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
}

TEST_F(ObjectFileTest, AFileCutInsideAValueReportsAReadErrorAndKeepsWhatWasRead) {
    const TString path = ObjectFileName(Folder(), 1002, u"tdat");
    ASSERT_TRUE(Save(path, FSample));
    const std::string bytes = Content(path);
    // The last 12 bytes are the 5-byte End mark, the flag and the tail of the double, so Captions,
    // Count and Big are still whole.
    Put(path, bytes.substr(0, bytes.size() - 12));  // inside the Values section's double
    TThing loaded;
    std::vector<std::string> seen;
    EXPECT_FALSE(LoadObjectFile(FCommand.Output(), path, &FObject, ThingReader(loaded, seen)));
    EXPECT_THAT(FCommand.Output().Lines(), ElementsAre(u"Error: Reading file.", u"File=" + path, u"Number=1002",
                                                       u"Name=Revenue", u"Message=Stream read error"));
    EXPECT_EQ(loaded.Captions, FSample.Captions);
    EXPECT_EQ(loaded.Count, 40000);
}

TEST_F(ObjectFileTest, BadContentIsAnInvalidPropertyValue) {
    struct TCase {
        const char* Label;
        std::string Bytes;
        std::string Message;
    };
    // Each row breaks the load at another step. Bytes that are present but do not fit, such as
    // 0x09 where the caption count belongs, give a property error; a file that ends where more
    // must follow gives a read error.
    const TCase cases[] = {
        {"version not an integer",
         std::string("\x06\x02"
                     "20\x06\x03"
                     "End"),
         "Invalid property value"},
        {"section name not a text", std::string("\x02\x14\x02\x05"), "Invalid property value"},
        {"unknown section",
         std::string("\x02\x14\x06\x05"
                     "Other\x06\x03"
                     "End"),
         "Invalid property value"},
        {"value of another kind",
         std::string("\x02\x14\x06\x08"
                     "Captions\x09\x06\x03"
                     "End"),
         "Invalid property value"},
        {"no End", std::string("\x02\x14", 2), "Stream read error"},
        {"empty file", std::string(), "Stream read error"},
    };
    const TString path = ListFileName(Folder(), u"tdat");
    for (const TCase& c : cases) {
        Put(path, c.Bytes);
        // A fresh command for each row, as the lines of earlier rows would otherwise add up.
        TFileCommand command;
        TThing loaded;
        std::vector<std::string> seen;
        EXPECT_FALSE(LoadObjectFile(command.Output(), path, nullptr, ThingReader(loaded, seen))) << c.Label;
        EXPECT_THAT(command.Output().Lines(),
                    ElementsAre(u"Error: Reading file.", u"File=" + path, u"Message=" + Utf8ToStr(c.Message)))
            << c.Label;
    }
}

// A section reader that overlooks a failed read still fails the load.
TEST_F(ObjectFileTest, AFailedReadFailsTheLoadEvenWhenTheSectionReaderSaysTrue) {
    const TString path = ListFileName(Folder(), u"tdat");
    Put(path, std::string("\x02\x14\x06\x06"
                          "Values\x09\x06\x03"
                          "End"));
    // Shows that the section reader was entered, so the error comes from the read inside it and
    // not from the version or the section name.
    bool reached = false;
    EXPECT_FALSE(LoadObjectFile(FCommand.Output(), path, nullptr, [&](TFileReader& reader, int32_t, const TString&) {
        int32_t value = 0;
        // The result is dropped on purpose. The byte after Values is 0x09, not an integer, and the
        // reader remembers the failure after the callback has answered true.
        reader.ReadInteger(value);
        reached = true;
        return true;
    }));
    EXPECT_TRUE(reached);
    EXPECT_THAT(FCommand.Output().Lines(),
                ElementsAre(u"Error: Reading file.", u"File=" + path, u"Message=Invalid property value"));
}

TEST_F(ObjectFileTest, AFileThatCannotBeOpenedIsAReadingError) {
    const TString path = File("List.tdat");
    // A directory with the file's name exists but cannot be opened as a file, which keeps this
    // case apart from the missing file.
    fs::create_directory(StrToUtf8(path));
    TThing loaded;
    std::vector<std::string> seen;
    EXPECT_FALSE(LoadObjectFile(FCommand.Output(), path, &FObject, ThingReader(loaded, seen)));
    EXPECT_THAT(FCommand.Output().Lines(),
                ElementsAre(u"Error: Reading file.", u"File=" + path, u"Number=1002", u"Name=Revenue",
                            u"Message=Cannot open file \"" + path + u"\". Is a directory"));

    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    const TString file = File("1002.tdat");
    ASSERT_TRUE(Save(file, FSample));
    // Armed only after the save, so that a good file is there and the read itself is what fails.
    fault->SetFailRead(true);
    TFileCommand command;
    EXPECT_FALSE(LoadObjectFile(command.Output(), file, nullptr, ThingReader(loaded, seen)));
    EXPECT_THAT(command.Output().Lines(),
                ElementsAre(u"Error: Reading file.", u"File=" + file, u"Message=Stream read error"));
}

TEST_F(ObjectFileTest, AnOldFileThatCannotBeDeletedStopsTheSave) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    const TString path = ObjectFileName(Folder(), 1002, u"temp");
    Put(path, "old");
    fault->SetFailDelete(true);
    EXPECT_FALSE(Save(path, FSample, &FObject));
    // The report stops at the File line: Number and Name are left out here although an object was
    // passed.
    EXPECT_THAT(FCommand.Output().Lines(), ElementsAre(u"Error: File not deleted.", u"File=" + path));
    // The old bytes are still there because the delete comes before the new file is written.
    EXPECT_EQ(Content(path), "old");
}

// Whatever goes wrong on the way to the disk, the save answers false with "Writing file.".
TEST_F(ObjectFileTest, NoFailedWriteIsReportedAsSuccess) {
    using F = test::TFaultFileSystem&;
    const TString path = ObjectFileName(Folder(), 1002, u"temp");
    const TString writeError = u"Message=Stream write error";
    struct TCase {
        const char* Label;
        // Arms one fault on the file system made for this row.
        std::function<void(test::TFaultFileSystem&)> Arm;
        TString Message;
        // Counts the syncs that succeeded, so a failed sync leaves it at 0. It is 1 for the failed
        // close because the sync comes before the close.
        int Syncs;
    };
    const TCase cases[] = {
        {"cannot create", [](F f) { f.SetFailCreate(true); },
         u"Message=Cannot create file \"" + path + u"\". Permission denied", 0},
        {"disk full at once", [](F f) { f.SetSpaceLeft(0); }, writeError, 0},
        {"short write in the middle", [](F f) { f.SetSpaceLeft(40000); }, writeError, 0},
        {"one byte short", [](F f) { f.SetSpaceLeft(96065); }, writeError, 0},
        {"second write fails", [](F f) { f.FailAppend(2); }, writeError, 0},
        {"sync fails", [](F f) { f.SetFailSync(true); }, writeError, 0},
        {"close fails", [](F f) { f.SetFailClose(true); }, writeError, 1},
    };
    TThing big = FSample;
    // Three captions of 32000 bytes make 96000, and the other values and marks add 66. A limit of
    // 96065 therefore fails on the last byte alone, and one of 40000 fails partway through.
    big.Captions.assign(3, TString(32000, u'b'));  // a file of 96066 bytes, written in three appends
    for (const TCase& c : cases) {
        // A new fault file system for each row, so neither an armed fault nor the sync count
        // carries over to the next.
        auto fault = std::make_shared<test::TFaultFileSystem>();
        test::TFileSystemScope scope(fault);
        c.Arm(*fault);
        TFileCommand command;
        EXPECT_FALSE(SaveObjectFile(command.Output(), path, &FObject, [&](TFileWriter& w) { WriteThing(w, big); }))
            << c.Label;
        EXPECT_THAT(command.Output().Lines(),
                    ElementsAre(u"Error: Writing file.", u"File=" + path, u"Number=1002", u"Name=Revenue", c.Message))
            << c.Label;
        EXPECT_EQ(fault->SyncCount(), c.Syncs) << c.Label;
        // What a failed save leaves behind survives a crash only where it was synced.
        fault->SimulateCrash();
        EXPECT_EQ(fs::exists(StrToUtf8(path)), c.Syncs > 0) << c.Label;
    }
}

// A save's files are closed unsynced and made durable together; a failure of that sync is the
// error a sync at the file's close gives, and makes none of them durable.
TEST_F(ObjectFileTest, ARecordingSyncsItsFilesTogetherWithTheErrorOfASyncAtClose) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    fs::create_directory(FDir / "Texts");
    const TString object = Folder() + u"/Texts/1002.temp";
    const TString list = Folder() + u"/Texts/List.temp";
    // Not in a subdirectory of the recorded directory: synced on its own, as always.
    const TString outside = File("Elsewhere.temp");
    // The ASSERT macros return from this lambda only, which must therefore return void; a failure
    // in it is recorded but does not end the test.
    const auto saveAll = [&] {
        const int syncs = fault->SyncCount();
        StartObjectFileRecording(Folder());
        ASSERT_TRUE(Save(object, FSample, &FObject));
        ASSERT_TRUE(Save(list, FSample));
        ASSERT_TRUE(Save(outside, FSample));
        // The one sync belongs to the file outside. The two files under Texts have been closed but
        // not yet synced.
        EXPECT_EQ(fault->SyncCount(), syncs + 1);
    };

    saveAll();
    fault->SetFailSyncOf(u"1002.temp");
    EXPECT_FALSE(SyncRecordedObjectFiles(FCommand.Output(), Folder()));
    // The sync call is given no object, so the recording must have kept the number and name from
    // the save for this report.
    EXPECT_THAT(FCommand.Output().Lines(), ElementsAre(u"Error: Writing file.", u"File=" + object, u"Number=1002",
                                                       u"Name=Revenue", u"Message=Stream write error"));
    // Paths are relative to the recorded directory and come in the order of the saves. The failed
    // sync has not dropped them from the recording.
    EXPECT_THAT(StopObjectFileRecording(Folder()), ElementsAre(u"Texts/1002.temp", u"Texts/List.temp"));
    fault->SimulateCrash();
    EXPECT_FALSE(fs::exists(StrToUtf8(object)));
    EXPECT_FALSE(fs::exists(StrToUtf8(list)));
    EXPECT_TRUE(fs::exists(StrToUtf8(outside)));

    fault->SetFailSyncOf(u"");
    // Takes the bytes after the save but before the sync and the crash, to compare with what is on
    // the disk at the end.
    const std::string expected = [&] {
        saveAll();
        return Content(object);
    }();
    TFileCommand command;
    const int syncs = fault->SyncCount();
    EXPECT_TRUE(SyncRecordedObjectFiles(command.Output(), Folder()));
    EXPECT_THAT(command.Output().Lines(), IsEmpty());
    // One sync for each recorded file; the file outside was synced when it was saved and is not
    // synced again.
    EXPECT_EQ(fault->SyncCount(), syncs + 2);
    StopObjectFileRecording(Folder());
    fault->SimulateCrash();
    EXPECT_EQ(Content(object), expected);
    // The list file has the same bytes as the object file: both hold FSample, and the object's
    // number and name go into error reports, not into the file.
    EXPECT_EQ(Content(list), expected);
}

// Saved by a few pool threads, the files are the ones SaveObjectFile writes one by one, an old one
// replaced, each taken by a recording. A file whose .tdat holds its bytes already is kept and not
// written, unless it is too large to be compared in memory.
TEST_F(ObjectFileTest, ObjectFilesSavedInParallelAreTheOnesSavedOneByOne) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    fs::create_directory(FDir / "Texts");
    fs::create_directory(FDir / "Alone");
    constexpr size_t kCount = 100;
    const auto path = [&](size_t index, TStringView ext) {
        return ObjectFileName(Folder() + u"/Texts", static_cast<int32_t>(index), ext);
    };
    // Depends on the index alone and only reads FSample, so the pool threads can call it at the
    // same time and a later call gives the same content.
    const auto thing = [&](size_t index) {
        TThing made = FSample;
        made.Count = static_cast<int32_t>(index);
        // Some files larger than a writer's buffer, two larger than a megabyte.
        if (index % 40 == 7) made.Captions.push_back(TString(70000, u'x'));
        if (index == 8 || index == 9) made.Captions.push_back(TString(1100000, u'y'));
        return made;
    };
    // The odd ones changed since the last save.
    const auto changed = [](size_t index) { return index % 2 == 1; };
    // Odd indexes get a .tdat made from index + 1000, so at least Count differs from what is saved
    // later: file 3 holds 1003 and the new one holds 3. Even ones already hold the final bytes.
    for (size_t i = 0; i < kCount; ++i) ASSERT_TRUE(Save(path(i, u"tdat"), thing(changed(i) ? i + 1000 : i)));
    // A leftover .temp on a changed index, which the save must replace.
    Put(path(3, u"temp"), "old");
    // What a save outside a recording writes.
    for (size_t i = 0; i < kCount; ++i)
        ASSERT_TRUE(Save(ObjectFileName(Folder() + u"/Alone", static_cast<int32_t>(i), u"tdat"), thing(i)));

    StartObjectFileRecording(Folder());
    const int syncs = fault->SyncCount();
    // The callback may run on several threads at once, so it writes its errors to the report it is
    // handed and not to the shared command output.
    ASSERT_TRUE(SaveObjectFiles(FCommand.Output(), kCount, true, [&](size_t index, THttpCommandStrings& report) {
        const TObjectFileObject object{static_cast<int32_t>(index), u"Thing"};
        return SaveObjectFile(report, path(index, u"temp"), &object,
                              [&](TFileWriter& writer) { WriteThing(writer, thing(index)); });
    }));
    // Within a recording no file is synced by the save itself, neither written nor kept ones.
    EXPECT_EQ(fault->SyncCount(), syncs);
    TStringList recorded = StopObjectFileRecording(Folder());
    // The order of the recording depends on which thread finishes first, so both lists are sorted
    // before they are compared.
    std::sort(recorded.begin(), recorded.end());
    TStringList expected;
    for (size_t i = 0; i < kCount; ++i) {
        // Index 8 is unchanged but larger than a megabyte, so it is written again without a
        // comparison. Index 9 is as large but odd, and so counts as changed anyway.
        const bool written = changed(i) || i == 8;
        // Kept files are recorded too, under their .tdat name, so the recording lists all 100
        // objects whether written or not.
        expected.push_back(u"Texts/" + IntToStr(static_cast<int32_t>(i)) + (written ? u".temp" : u".tdat"));
        const std::string alone = Content(ObjectFileName(Folder() + u"/Alone", static_cast<int32_t>(i), u"tdat"));
        EXPECT_EQ(Content(path(i, written ? u"temp" : u"tdat")), alone) << i;
        // A kept file must leave no .temp behind.
        EXPECT_EQ(fs::exists(StrToUtf8(path(i, u"temp"))), written) << i;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(recorded, expected);
    EXPECT_THAT(FCommand.Output().Lines(), IsEmpty());
}

// Every object is attempted; the failures are reported in index order, whichever failed first, and
// the others' files are written. In order the first failure stops the run.
TEST_F(ObjectFileTest, ObjectFilesThatFailAreReportedInIndexOrder) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    constexpr size_t kCount = 80;
    const auto path = [&](size_t index) { return ObjectFileName(Folder(), static_cast<int32_t>(index), u"temp"); };
    fault->SetFailCreateOf(u"/70.temp");
    for (const bool parallel : {true, false}) {
        SCOPED_TRACE(parallel ? "parallel" : "in order");
        // Clears what the round before left, so the existence checks below speak of this round
        // only. Removing a file that is not there is no error.
        for (size_t i = 0; i < kCount; ++i) fs::remove(StrToUtf8(path(i)));
        TFileCommand command;
        EXPECT_FALSE(
            SaveObjectFiles(command.Output(), kCount, parallel, [&](size_t index, THttpCommandStrings& report) {
                const TObjectFileObject object{static_cast<int32_t>(index), u"Thing"};
                return SaveObjectFile(report, path(index), &object, [&](TFileWriter& writer) {
                    // The writes after Fail do not clear it: the save still answers false and
                    // reports this message.
                    if (index == 33) writer.Fail(u"Invalid formula.");
                    WriteThing(writer, FSample);
                });
            }));
        const TString cannotCreate = u"Message=Cannot create file \"" + path(70) + u"\". Permission denied";
        if (parallel) {
            EXPECT_THAT(command.Output().Lines(),
                        ElementsAre(u"Error: Writing file.", u"File=" + path(33), u"Number=33", u"Name=Thing",
                                    u"Message=Invalid formula.", u"Error: Writing file.", u"File=" + path(70),
                                    u"Number=70", u"Name=Thing", cannotCreate));
        } else {
            // The run ends at 33, so 70 is not attempted and its create error does not appear.
            EXPECT_THAT(command.Output().Lines(),
                        ElementsAre(u"Error: Writing file.", u"File=" + path(33), u"Number=33", u"Name=Thing",
                                    u"Message=Invalid formula."));
        }
        // What the failed writer of 33 left is no file a commit takes.
        for (size_t i = 0; i < kCount; ++i)
            if (i != 33) {
                // In parallel all files but 70 exist; in order only 0 to 32 do, as the run stopped
                // at 33.
                EXPECT_EQ(fs::exists(StrToUtf8(path(i))), parallel ? i != 70 : i < 33) << i;
            }
    }
}

TEST_F(ObjectFileTest, ASectionWriterCanStopTheSaveWithItsOwnMessage) {
    const TString path = ListFileName(Folder(), u"temp");
    // The text given to Fail becomes the Message line in place of a stream error, although the
    // disk itself had no fault.
    EXPECT_FALSE(SaveObjectFile(FCommand.Output(), path, nullptr, [](TFileWriter& w) { w.Fail(u"Invalid formula."); }));
    EXPECT_THAT(FCommand.Output().Lines(),
                ElementsAre(u"Error: Writing file.", u"File=" + path, u"Message=Invalid formula."));
}

TEST_F(ObjectFileTest, ASavedFileSurvivesACrashAndAnUnsyncedOneDoesNot) {
    auto fault = std::make_shared<test::TFaultFileSystem>();
    test::TFileSystemScope scope(fault);
    const TString saved = ObjectFileName(Folder(), 1000, u"tdat");
    const TString unsynced = ObjectFileName(Folder(), 1001, u"tdat");
    ASSERT_TRUE(Save(saved, FSample));
    {
        TString error;
        // Writes the second file by hand, with the same content and a proper close but without the
        // sync that SaveObjectFile makes.
        std::unique_ptr<TWritableFile> file = FileSystem().NewWritableFile(unsynced, error);
        TFileWriter writer(*file);
        WriteThing(writer, FSample);
        // The writer buffers, so it must hand its bytes to the file before the file is closed.
        ASSERT_TRUE(writer.Flush());
        ASSERT_TRUE(file->Close(error));
    }
    // The file is there before the crash, so its absence afterwards can only come from the missing
    // sync.
    ASSERT_TRUE(fs::exists(StrToUtf8(unsynced)));
    fault->SimulateCrash();
    EXPECT_FALSE(fs::exists(StrToUtf8(unsynced)));
    TThing loaded;
    std::vector<std::string> seen;
    // Loading the saved file, rather than only finding it, shows that its content survived as well
    // as its name.
    ASSERT_TRUE(LoadObjectFile(FCommand.Output(), saved, nullptr, ThingReader(loaded, seen)));
    EXPECT_EQ(loaded.Captions, FSample.Captions);
    EXPECT_EQ(loaded.Flag, true);
}

}  // namespace
}  // namespace molvex
