/*
 * A database of texts is saved to disk, loaded into a second database that points at the same
 * directory, and compared with what went in. The saved files are also compared byte for byte with
 * files the tests write value by value, so a changed layout fails here even if loading still
 * accepts it. Other tests rewrite, remove or damage files between save and load to see which gaps
 * are tolerated and which end the load. Loads that depend on it run under both a serial and a
 * parallel host. Each test first creates its texts, then saves, then touches the files, because a
 * later save could overwrite the changes.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "command/CommandHost.h"
#include "foundation/FileWriter.h"
#include "foundation/UtilString.h"
#include "model/texts/Text.h"
#include "model/texts/TextList.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

// Installed through THostScope to make the host answer that it is parallel; the serial passes hand
// the scope a null host instead.
class TParallelHost : public TCommandHost {
public:
    bool Parallel() const override { return true; }
};

// Binary mode keeps the \r\n pairs as they are on disk on any platform. A file that cannot be
// opened gives an empty string, which then fails the comparison.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of an object file written value by value.
std::string Expected(const fs::path& dir, const std::function<void(TFileWriter&)>& values) {
    // The expected bytes come from the same TFileWriter, so a comparison checks the values and
    // their order rather than the encoding. The closing "End" is added here and callers leave it
    // out.
    const fs::path path = dir / "expected.tdat";
    test::WriteObjectFile(path, [&](TFileWriter& writer) {
        values(writer);
        writer.WriteString(u"End");
    });
    std::string bytes = ReadBytes(path);
    // The helper file lies in the database directory that is loaded later, so it must not stay
    // behind.
    fs::remove(path);
    return bytes;
}

class TextFileTest : public ::testing::Test {
protected:
    // Db has to be declared before Planner and Ann, which are references initialized from it in
    // declaration order.
    test::TModelDatabase Db{"TextFileTest"};
    TRole& Planner = Db.AddRole(u"Planner");
    TUser& Ann = Db.AddUser(u"Ann", &Planner);

    TTextList& Texts(test::TModelDatabase& db) const { return db.Database->Texts(); }

    TText& Create(const TStringList& input) {
        auto command = Db.Command(input);
        TText* text = Texts(Db).CreateObject(*command);
        EXPECT_NE(text, nullptr) << Lines(command->Output());
        return *text;
    }

    // ASSERT_TRUE returns from the function it stands in, so this helper has to return void.
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }

    // The saved database loaded into a database of its own; its output lines in output.
    std::unique_ptr<test::TModelDatabase> Load(std::string& output) const {
        auto copy = std::make_unique<test::TModelDatabase>("TextFileCopy");
        // The copy gives up its own directory for the one Db was saved to; without this it would
        // not see the files under test.
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        const bool loaded = copy->Database->LoadFile(*command);
        // Taken before the return, since a failed load discards the copy and the caller has only
        // this text to explain it.
        output = Lines(command->Output());
        // The move must be written out: copy is an operand of a conditional expression here, so
        // the return does not move it by itself.
        return loaded ? std::move(copy) : nullptr;
    }
};

TEST_F(TextFileTest, TextsComeBackFromFilesOfTheirLayout) {
    TText& notes = Create({u"TEXT=Notes", u"CAPTION1=Memo"});
    Create({u"TEXT=Empty"});
    {
        auto command = Db.Command({});
        // The empty middle line must survive, while the blanks after "b" are expected to be gone
        // from both the file and the loaded lines.
        Texts(Db).SetText({.Text = u"Notes", .Lines = {u"a", u"", u"b  "}}, *command);
        ASSERT_EQ(Lines(command->Output()), "OK");
    }
    notes.RolePermissions().SetPermission({&Planner}, TPermission::pmWrite);
    notes.UserPermissions().SetPermission({&Ann}, TPermission::pmRead);
    Save();

    // The list file holds its name, the count, and then a number and name for each text; numbering
    // starts at 1000.
    EXPECT_EQ(ReadBytes(Db.Dir / "Texts" / "List.tdat"), Expected(Db.Dir, [](TFileWriter& writer) {
                  writer.WriteString(u"Texts");
                  writer.WriteInteger(2);
                  writer.WriteInteger(1000);
                  writer.WriteString(u"Notes");
                  writer.WriteInteger(1001);
                  writer.WriteString(u"Empty");
              }));
    EXPECT_EQ(ReadBytes(Db.Dir / "Texts" / "1000.tdat"), Expected(Db.Dir, [&](TFileWriter& writer) {
                  writer.WriteString(u"Captions");
                  writer.WriteString(u"Memo");
                  // Ten captions are written whether set or not: "Memo" and these nine empty ones.
                  for (int i = 1; i < 10; ++i) writer.WriteString(u"");
                  writer.WriteString(u"Text");
                  // Each line ends with \r\n, the last included, so the three lines a, empty and b
                  // give "a\r\n\r\nb\r\n".
                  writer.WriteString(u"a\r\n\r\nb\r\n");
                  writer.WriteString(u"RolePermissions");
                  writer.WriteInteger(1);
                  writer.WriteInteger(Planner.Number());
                  writer.WriteString(u"Write");
                  writer.WriteString(u"UserPermissions");
                  writer.WriteInteger(1);
                  writer.WriteInteger(Ann.Number());
                  writer.WriteString(u"Read");
              }));

    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        test::THostScope host(parallel ? std::make_shared<TParallelHost>() : nullptr);
        std::string output;
        auto copy = Load(output);
        ASSERT_NE(copy, nullptr) << output;
        ASSERT_EQ(Texts(*copy).Count(), 2u);
        // Saved as "Notes" and looked up as "notes": names are found ignoring case.
        const TText& loaded = *Texts(*copy).FindName(u"notes");
        EXPECT_EQ(loaded.Number(), 1000);
        EXPECT_EQ(loaded.Caption(0), u"Memo");
        EXPECT_EQ(loaded.Lines(), (TStringList{u"a", u"", u"b"}));
        // The copy has users and roles of its own, so its permissions are asked with its own Ann
        // and her role, not with the fixture's objects.
        const TUser* ann = copy->Database->Users().FindUser(u"Ann");
        ASSERT_NE(ann, nullptr);
        ASSERT_EQ(loaded.RolePermissions().Count(), 1u);
        EXPECT_EQ(loaded.RolePermissions().ReadWritePermission(ann->Role()), TPermission::pmWrite);
        EXPECT_EQ(loaded.UserPermissions().ReadWritePermission(*ann), TPermission::pmRead);
        // Ann has Read herself and Write through her role; the combined answer is the higher one,
        // Write.
        EXPECT_EQ(loaded.Permission(ann), TPermission::pmWrite);
        EXPECT_TRUE(Texts(*copy).FindName(u"Empty")->Lines().empty());
    }
}

// Entries of roles and users that are gone, and permissions that are no right, are dropped at load;
// a listed text without a file of its own is empty; a database without a list file has no texts.
TEST_F(TextFileTest, StaleEntriesAndMissingFilesLoadAsNothing) {
    std::string output;
    // Nothing has been saved yet, so this load meets a directory without a list file.
    auto none = Load(output);
    ASSERT_NE(none, nullptr) << output;
    EXPECT_EQ(Texts(*none).Count(), 0u);

    Create({u"TEXT=Notes"});
    Create({u"TEXT=Bare"});
    Save();
    // Bare was created second and so has number 1001; its entry in the list file stays.
    fs::remove(Db.Dir / "Texts" / "1001.tdat");
    test::WriteObjectFile(Db.Dir / "Texts" / "1000.tdat", [&](TFileWriter& writer) {
        // A section name the loader does not know must be skipped without losing the sections
        // after it.
        writer.WriteString(u"Unknown");
        writer.WriteString(u"RolePermissions");
        // Of the three entries only Planner's remains: 4711 and Planner's number plus one belong
        // to no role.
        writer.WriteInteger(3);
        writer.WriteInteger(4711);
        writer.WriteString(u"Write");
        writer.WriteInteger(Planner.Number());
        // Blanks and case are ignored in a permission, so this loads as pmRead.
        writer.WriteString(u" read ");
        writer.WriteInteger(Planner.Number() + 1);
        writer.WriteString(u"Write");
        writer.WriteString(u"UserPermissions");
        writer.WriteInteger(2);
        writer.WriteInteger(Ann.Number());
        // Ann exists, but "None" grants nothing, and 4712 is no user, so no user permission is
        // left.
        writer.WriteString(u"None");
        writer.WriteInteger(4712);
        writer.WriteString(u"Read");
        writer.WriteString(u"End");
    });
    auto copy = Load(output);
    ASSERT_NE(copy, nullptr) << output;
    const TText& notes = *Texts(*copy).FindName(u"Notes");
    ASSERT_EQ(notes.RolePermissions().Count(), 1u);
    EXPECT_EQ(notes.RolePermissions()[0].Role->Name(), u"Planner");
    EXPECT_EQ(notes.RolePermissions()[0].Permission, TPermission::pmRead);
    EXPECT_EQ(notes.UserPermissions().Count(), 0u);
    const TText& bare = *Texts(*copy).FindName(u"Bare");
    EXPECT_TRUE(bare.Lines().empty());
    EXPECT_EQ(bare.Caption(0), u"");
}

TEST_F(TextFileTest, DamagedFilesFailTheLoadWithTheirNames) {
    // The texts get the numbers 1000 to 1002; the first and last are damaged below and T2 stays
    // intact between them.
    for (const char16_t* name : {u"T1", u"T2", u"T3"}) Create({TString(u"TEXT=") + name});
    Save();
    for (const char* file : {"1000.tdat", "1002.tdat"})
        test::WriteObjectFile(Db.Dir / "Texts" / file, [](TFileWriter& writer) {
            writer.WriteString(u"RolePermissions");
            // Two entries are announced and the file stops there, without entries or "End".
            writer.WriteInteger(2);
        });
    // Serially the first damaged text ends the load; in parallel every text is read and the
    // reports of the damaged ones come whole.
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        test::THostScope host(parallel ? std::make_shared<TParallelHost>() : nullptr);
        std::string output;
        EXPECT_EQ(Load(output), nullptr);
        EXPECT_TRUE(output.starts_with("Error: Reading file.|File=")) << output;
        EXPECT_NE(output.find("/Texts/1000.tdat|Number=1000|Name=T1|Message="), std::string::npos) << output;
        // One check serves both passes: the second damaged file must be named in parallel and must
        // be absent serially.
        EXPECT_EQ(output.find("1002.tdat") != std::string::npos, parallel) << output;
    }

    // A damaged list file: the error names it, and no text's own file is read.
    std::ofstream(Db.Dir / "Texts" / "List.tdat", std::ios::binary | std::ios::trunc) << "\x14garbage";
    std::string output;
    EXPECT_EQ(Load(output), nullptr);
    EXPECT_TRUE(output.starts_with("Error: Reading file.|File=")) << output;
    EXPECT_NE(output.find("/Texts/List.tdat|Message="), std::string::npos) << output;
    // 1000.tdat is still damaged from above, so reading it would have put its name into the
    // output.
    EXPECT_EQ(output.find("1000.tdat"), std::string::npos) << output;
}

}  // namespace
}  // namespace molvex
