// The object files of scripts: their bytes, what a load makes of missing, older and damaged files.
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
#include "model/scripts/Script.h"
#include "model/scripts/ScriptList.h"
#include "model/scripts/UtilScript.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/FakeHost.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;

// Goes into a THostScope for the parallel pass of the load tests; the serial pass hands the scope
// a null pointer instead. One body of expectations thus checks both ways of loading.
class TParallelScriptHost : public TCommandHost {
public:
    bool Parallel() const override { return true; }
};

// Reads in binary mode, since text mode would turn "\r\n" into "\n" on Windows and spoil the byte
// comparison. A file that can't be opened gives an empty string, so its absence shows up only when
// the caller compares.
std::string ReadScriptBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of an object file written value by value.
std::string ExpectedScriptFile(const fs::path& dir, const std::function<void(TFileWriter&)>& values) {
    // Lies beside the Scripts folder, not in it, and is gone again before the function returns, so
    // a later Load of the same directory does not meet it.
    const fs::path path = dir / "expected.tdat";
    test::WriteObjectFile(path, [&](TFileWriter& writer) {
        values(writer);
        // The closing "End" is added here, so the expectations below list the sections alone.
        writer.WriteString(u"End");
    });
    // The bytes have to be read before the file is removed on the next line.
    std::string bytes = ReadScriptBytes(path);
    fs::remove(path);
    return bytes;
}

class ScriptFileTest : public ::testing::Test {
protected:
    // Db has to be declared first: members are initialised in order of declaration, Planner is
    // created in Db, and Ann needs Planner as her role.
    test::TModelDatabase Db{"ScriptFileTest"};
    TRole& Planner = Db.AddRole(u"Planner");
    TUser& Ann = Db.AddUser(u"Ann", &Planner);

    static TScriptList& Scripts(test::TModelDatabase& db) { return db.Database->Scripts(); }

    // Hands the input lines straight to the list's CreateObject. The output goes into the failure
    // message, so a refused parameter shows its error text there. The script stays in Db's list;
    // the caller gets a reference only.
    TScript& Create(const TStringList& input) {
        auto command = Db.Command(input);
        TScript* script = Scripts(Db).CreateObject(*command);
        EXPECT_NE(script, nullptr) << Lines(command->Output());
        return *script;
    }

    // Returns void because ASSERT_TRUE needs a function without a result. A failed assertion
    // leaves this function only, not the test that called it.
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }

    // The saved database loaded into a database of its own; its output lines in output.
    std::unique_ptr<test::TModelDatabase> Load(std::string& output) const {
        auto copy = std::make_unique<test::TModelDatabase>("ScriptFileCopy");
        // The copy has its own object but is pointed at Db's directory, so it reads what Save
        // wrote there. Call Save first unless the test is about files that don't exist.
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        const bool loaded = copy->Database->LoadFile(*command);
        // Filled before the result is decided, so a failed load hands its error lines to the
        // caller together with the null pointer.
        output = Lines(command->Output());
        return loaded ? std::move(copy) : nullptr;
    }

    // A script file of the given sections, each a writer of its values.
    void WriteScript(const char* file, const std::function<void(TFileWriter&)>& sections) const {
        test::WriteObjectFile(Db.Dir / "Scripts" / file, [&](TFileWriter& writer) {
            sections(writer);
            writer.WriteString(u"End");
        });
    }
};

TEST_F(ScriptFileTest, ScriptsComeBackFromFilesOfTheirLayout) {
    // CAPTION2 counts from one and Caption() from zero, so "Pricing" is Caption(1) after the load
    // and the second of the ten strings in the file. BAS is a short form; the file holds the full
    // name "Basic".
    TScript& calc = Create({u"SCRIPT=Calc", u"CAPTION2=Pricing", u"LANGUAGE=BAS", u"DOUBLE=Price,Qty", u"STRING=Note"});
    Create({u"SCRIPT=Empty", u"LANGUAGE=P"});
    calc.SetText({u"Dim a", u"", u"  a = 1"});
    calc.RolePermissions().SetPermission({&Planner}, TPermission::pmRun);
    calc.UserPermissions().SetPermission({&Ann}, TPermission::pmRun);
    Save();

    // The list file holds its own name, the number of scripts, then number and name of each.
    // Numbers start at 1000 in the order of creation, and each one is also the name of the
    // script's own file.
    EXPECT_EQ(ReadScriptBytes(Db.Dir / "Scripts" / "List.tdat"), ExpectedScriptFile(Db.Dir, [](TFileWriter& writer) {
                  writer.WriteString(u"Scripts");
                  writer.WriteInteger(2);
                  writer.WriteInteger(1000);
                  writer.WriteString(u"Calc");
                  writer.WriteInteger(1001);
                  writer.WriteString(u"Empty");
              }));
    EXPECT_EQ(ReadScriptBytes(Db.Dir / "Scripts" / "1000.tdat"), ExpectedScriptFile(Db.Dir, [&](TFileWriter& writer) {
                  writer.WriteString(u"Captions");
                  writer.WriteString(u"");
                  writer.WriteString(u"Pricing");
                  // Ten captions are written whatever is set: one empty, "Pricing", then the eight
                  // of this loop for the indexes 2 to 9.
                  for (int i = 2; i < 10; ++i) writer.WriteString(u"");
                  writer.WriteString(u"Language");
                  writer.WriteString(u"Basic");
                  writer.WriteString(u"DoubleOutputs");
                  writer.WriteInteger(2);
                  writer.WriteString(u"Price");
                  writer.WriteString(u"Qty");
                  writer.WriteString(u"StringOutputs");
                  writer.WriteInteger(1);
                  writer.WriteString(u"Note");
                  writer.WriteString(u"Text");
                  // The text is one string with a line break after each line, the last included.
                  // Three lines give three breaks, and the empty middle line shows as two breaks
                  // in a row.
                  writer.WriteString(u"Dim a\r\n\r\n  a = 1\r\n");
                  writer.WriteString(u"RolePermissions");
                  writer.WriteInteger(1);
                  // A permission entry is the number of the role or user followed by the
                  // permission's name, so a load has to find the role or user by number.
                  writer.WriteInteger(Planner.Number());
                  writer.WriteString(u"Run");
                  writer.WriteString(u"UserPermissions");
                  writer.WriteInteger(1);
                  writer.WriteInteger(Ann.Number());
                  writer.WriteString(u"Run");
              }));
    // An empty script still writes every section, its text as the empty string.
    EXPECT_EQ(ReadScriptBytes(Db.Dir / "Scripts" / "1001.tdat"), ExpectedScriptFile(Db.Dir, [&](TFileWriter& writer) {
                  writer.WriteString(u"Captions");
                  for (int i = 0; i < 10; ++i) writer.WriteString(u"");
                  writer.WriteString(u"Language");
                  writer.WriteString(u"Pascal");
                  writer.WriteString(u"DoubleOutputs");
                  writer.WriteInteger(0);
                  writer.WriteString(u"StringOutputs");
                  writer.WriteInteger(0);
                  writer.WriteString(u"Text");
                  writer.WriteString(u"");
                  writer.WriteString(u"RolePermissions");
                  writer.WriteInteger(0);
                  writer.WriteString(u"UserPermissions");
                  writer.WriteInteger(0);
              }));

    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        // The scope lives until the end of the pass, so the load and its checks run under the
        // chosen host.
        test::THostScope host(parallel ? std::make_shared<TParallelScriptHost>() : nullptr);
        std::string output;
        auto copy = Load(output);
        ASSERT_NE(copy, nullptr) << output;
        ASSERT_EQ(Scripts(*copy).Count(), 2u);
        const TScript& loaded = *Scripts(*copy).FindName(u"calc");
        EXPECT_EQ(loaded.Number(), 1000);
        EXPECT_EQ(loaded.Caption(1), u"Pricing");
        EXPECT_EQ(loaded.Language(), TScriptLanguage::laBasic);
        EXPECT_EQ(loaded.Text(), (TStringList{u"Dim a", u"", u"  a = 1"}));
        EXPECT_EQ(loaded.DoubleOutputs(), (TStringList{u"Price", u"Qty"}));
        EXPECT_EQ(loaded.StringOutputs(), (TStringList{u"Note"}));
        // The rights are asked with the copy's own user and role. Planner and Ann are objects of
        // Db, a different database, and would not match the entries loaded here.
        const TUser* ann = copy->Database->Users().FindUser(u"Ann");
        ASSERT_NE(ann, nullptr);
        EXPECT_EQ(loaded.RolePermissions().RunPermission(ann->Role()), TPermission::pmRun);
        EXPECT_EQ(loaded.UserPermissions().RunPermission(*ann), TPermission::pmRun);
        // The empty string in the file comes back as no lines at all, not as one empty line.
        EXPECT_TRUE(Scripts(*copy).FindName(u"Empty")->Text().empty());
    }
}

// A database without a list file has no scripts; a listed script without its own file is an
// empty Pascal script; "Permissions" is the users' section of older files; a language name is
// read trimmed and ignoring case, anything but Basic being Pascal; unknown sections are passed.
TEST_F(ScriptFileTest, MissingOlderAndForeignFilesLoadAsFarAsTheyGo) {
    std::string output;
    // Loaded before the first Save, when no list file has been written; the load still has to
    // succeed.
    auto none = Load(output);
    ASSERT_NE(none, nullptr) << output;
    EXPECT_EQ(Scripts(*none).Count(), 0u);

    // All five are created as Basic with an output, in the order of the numbers 1000 to 1004. A
    // Pascal language or an empty output list after the load can therefore only come from the
    // changed files.
    for (const char16_t* name : {u"Bare", u"Old", u"Pas", u"Xyz", u"Bas"})
        Create({TString(u"SCRIPT=") + name, u"LANGUAGE=BASIC", u"DOUBLE=x"});
    Save();
    // The list file still names Bare, so the load knows the script but finds no contents for it.
    fs::remove(Db.Dir / "Scripts" / "1000.tdat");
    WriteScript("1001.tdat", [&](TFileWriter& writer) {
        writer.WriteString(u"Unknown");
        writer.WriteString(u"Permissions");
        writer.WriteInteger(1);
        writer.WriteInteger(Ann.Number());
        // Lower case on purpose: it has to load as pmRun just like the "Run" that a save writes.
        writer.WriteString(u"run");
    });
    const std::pair<const char*, const char16_t*> languages[] = {
        {"1002.tdat", u"pascal "}, {"1003.tdat", u"xyz"}, {"1004.tdat", u" basic"}};
    for (const auto& [file, language] : languages)
        WriteScript(file, [&](TFileWriter& writer) {
            writer.WriteString(u"Language");
            writer.WriteString(language);
        });

    auto copy = Load(output);
    ASSERT_NE(copy, nullptr) << output;
    const TScript& bare = *Scripts(*copy).FindName(u"Bare");
    EXPECT_EQ(bare.Language(), TScriptLanguage::laPascal);
    EXPECT_TRUE(bare.DoubleOutputs().empty());
    // The counts are unsigned, so a sum of zero means that both are zero.
    EXPECT_EQ(bare.RolePermissions().Count() + bare.UserPermissions().Count(), 0u);
    const TScript& old = *Scripts(*copy).FindName(u"Old");
    // An assertion rather than an expectation, because the next lines index the first entry.
    ASSERT_EQ(old.UserPermissions().Count(), 1u);
    EXPECT_EQ(old.UserPermissions()[0].User->Name(), u"Ann");
    EXPECT_EQ(old.UserPermissions()[0].Permission, TPermission::pmRun);
    EXPECT_EQ(Scripts(*copy).FindName(u"Pas")->Language(), TScriptLanguage::laPascal);
    EXPECT_EQ(Scripts(*copy).FindName(u"Xyz")->Language(), TScriptLanguage::laPascal);
    EXPECT_EQ(Scripts(*copy).FindName(u"Bas")->Language(), TScriptLanguage::laBasic);
}

TEST_F(ScriptFileTest, DamagedFilesFailTheLoadWithTheirNames) {
    // The numbers are 1000 for S1, 1001 for S2 and 1002 for S3. S1 keeps its good file, so the
    // load gets past one script before it meets the damage.
    for (const char16_t* name : {u"S1", u"S2", u"S3"}) Create({TString(u"SCRIPT=") + name, u"LANGUAGE=P"});
    Save();
    for (const char* file : {"1001.tdat", "1002.tdat"})
        test::WriteObjectFile(Db.Dir / "Scripts" / file, [](TFileWriter& writer) {
            writer.WriteString(u"DoubleOutputs");
            // The count promises three names, but none follow and there is no "End".
            writer.WriteInteger(3);
        });
    // In turn the first damaged script ends the load; in parallel every script is read and each
    // damaged one is reported.
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "parallel" : "serial");
        test::THostScope host(parallel ? std::make_shared<TParallelScriptHost>() : nullptr);
        std::string output;
        EXPECT_EQ(Load(output), nullptr);
        EXPECT_TRUE(output.starts_with("Error: Reading file.|File=")) << output;
        EXPECT_NE(output.find("/Scripts/1001.tdat|Number=1001|Name=S2|Message="), std::string::npos) << output;
        // One comparison serves both passes: the second damaged file must be named in the parallel
        // pass and must not be named in the serial one.
        EXPECT_EQ(output.find("/Scripts/1002.tdat|Number=1002|Name=S3") != std::string::npos, parallel) << output;
    }

    // The escape ends after 14 because g is no hex digit, so the file starts with the byte 0x14
    // and the word follows. The damaged script files stay in place for the check below.
    std::ofstream(Db.Dir / "Scripts" / "List.tdat", std::ios::binary | std::ios::trunc) << "\x14garbage";
    std::string output;
    EXPECT_EQ(Load(output), nullptr);
    EXPECT_NE(output.find("/Scripts/List.tdat|Message="), std::string::npos) << output;
    // With an unreadable list no script is known, so the damaged script files must not be reached
    // or reported.
    EXPECT_EQ(output.find("1001.tdat"), std::string::npos) << output;
}

// Sets the two readers of a language side by side. ScriptLanguageFromName trims, ignores case and
// falls back to Pascal; ParseScriptLanguage takes a fixed set of words and answers the rest with
// an error. "Bas" is Pascal to the first, while "BAS" is Basic to the second.
TEST(ScriptLanguage, NamesAndTheLanguageParameter) {
    EXPECT_EQ(ScriptLanguageName(TScriptLanguage::laBasic), u"Basic");
    EXPECT_EQ(ScriptLanguageName(TScriptLanguage::laPascal), u"Pascal");
    for (const char16_t* name : {u" basic ", u"BASIC"})
        EXPECT_EQ(ScriptLanguageFromName(name), TScriptLanguage::laBasic) << StrToUtf8(name);
    for (const char16_t* name : {u"Pascal", u"", u"Bas", u"xyz"})
        EXPECT_EQ(ScriptLanguageFromName(name), TScriptLanguage::laPascal) << StrToUtf8(name);

    struct TCase {
        const char16_t* Value;
        bool Ok;
        TScriptLanguage Language;
    };
    // The core has upper-cased the value: a lower-case word is not one of the words.
    const TCase cases[] = {{u"B", true, TScriptLanguage::laBasic},       {u"BAS", true, TScriptLanguage::laBasic},
                           {u"BASIC", true, TScriptLanguage::laBasic},   {u"P", true, TScriptLanguage::laPascal},
                           {u"PAS", true, TScriptLanguage::laPascal},    {u"PASCAL", true, TScriptLanguage::laPascal},
                           {u"BASICX", false, TScriptLanguage::laBasic}, {u"basic", false, TScriptLanguage::laBasic},
                           {u"", false, TScriptLanguage::laBasic}};
    for (const TCase& c : cases) {
        THttpCommandStrings output;
        // Starts as laBasic, which is also what the refused rows expect: a failed parse has to
        // leave the variable as it was. The Pascal rows show that a good value does change it.
        TScriptLanguage language = TScriptLanguage::laBasic;
        EXPECT_EQ(ParseScriptLanguage(output, c.Value, language), c.Ok) << StrToUtf8(c.Value);
        EXPECT_EQ(language, c.Language) << StrToUtf8(c.Value);
        if (!c.Ok) {
            // The value is repeated as given, so the empty one gives a line that ends in
            // "Language=".
            EXPECT_EQ(Lines(output), "Error: Invalid language.|Language=" + StrToUtf8(c.Value));
        }
    }
}

}  // namespace
}  // namespace molvex
