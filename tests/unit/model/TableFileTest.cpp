/*
 * Checks the bytes that tables write to disk and what a second database reads back from them.
 * Expected files are built value by value with the same TFileWriter and compared as whole byte
 * strings, while loaded tables are compared through Dump, a text of their records. Tests of
 * damaged, older or foreign input first Save a valid database, then overwrite its storage file and
 * Load the directory into a copy. File names rest on creation order: the first table of a database
 * gets 1000, the next 1001. Two tests point the log settings at a temporary directory around a
 * load and reset them before asserting. The last tests cover the tab-separated text export.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "api/commands/Table/TableRuns.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileWriter.h"
#include "foundation/LogSettings.h"
#include "foundation/TextExport.h"
#include "foundation/UtilString.h"
#include "model/dimensions/Dimension.h"
#include "model/dimensions/DimensionList.h"
#include "model/dimensions/ItemList.h"
#include "model/tables/Table.h"
#include "model/tables/TableList.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableVisual.h"
#include "model/tables/UtilTableText.h"
#include "security/Role.h"
#include "security/User.h"
#include "support/ModelDatabase.h"

namespace molvex {
namespace {

namespace fs = std::filesystem;
using test::Lines;
using P = TPermission;

// Log settings that name a directory of the test's own and the system kind alone, so that whatever
// a load logs there can be read back and searched. The tests pass the directory with a closing
// slash.
class TSystemLogSettings : public TLogSettings {
public:
    explicit TSystemLogSettings(TString directory) : FDirectory(std::move(directory)) {}
    TString LogDirectory() const override { return FDirectory; }
    THttpCommandKindSet LogKinds() const override { return {THttpCommandKind::ckSystem}; }

private:
    TString FDirectory;
};

// Reads in binary mode, so that line ends and control bytes arrive unchanged on each platform. A
// file that cannot be opened gives an empty string, which then fails the comparison with the
// expected bytes.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The bytes of an object file written value by value.
std::string Expected(const fs::path& dir, const std::function<void(TFileWriter&)>& values) {
    // The file stands in the database's own directory for a moment and is removed once read, so a
    // later load of that directory does not meet it.
    const fs::path path = dir / "expected.tdat";
    test::WriteObjectFile(path, [&](TFileWriter& writer) {
        values(writer);
        // The closing keyword is added here, so the callers' lambdas stop at their last value.
        // Tests that call WriteObjectFile directly write it themselves.
        writer.WriteString(u"End");
    });
    std::string bytes = ReadBytes(path);
    fs::remove(path);
    return bytes;
}

// Gives each test a database of its own with two small dimensions, Region (North, South) and
// Product (Apples, Pears). As googletest builds a new fixture for each test, table numbers start
// again at 1000 each time, which the fixed file names depend on.
class TableFileTest : public ::testing::Test {
protected:
    // Must stay the first member: Region and Product are initialised through it, in order of
    // declaration, and refer to dimensions that it holds.
    test::TModelDatabase Db{"TableFileTest"};
    TDimension& Region = Db.AddDimension(u"Region", u"North,South");
    TDimension& Product = Db.AddDimension(u"Product", u"Apples,Pears");

    TTableList& Tables() const { return Db.Database->Tables(); }
    // Runs the create command on input such as TABLE=Sales and then finds the table by the name in
    // that same command. The command's output goes into the failure message, so a refused creation
    // shows its reason.
    TTable& Create(test::TModelDatabase& db, TStringList input) {
        auto command = db.Command(std::move(input));
        RunCreateTable(*db.Database, *command);
        auto* table = static_cast<TTable*>(db.Database->Tables().FindNameHashIdentifier(command->Text(u"Table")));
        EXPECT_NE(table, nullptr) << Lines(command->Output());
        return *table;
    }
    // Turns an item's name into its number, which is what record keys and storage files hold. The
    // name must exist in the dimension.
    int32_t Item(const TDimension& dimension, const char16_t* name) const {
        return dimension.Items().FindNameHashIdentifier(name)->Number();
    }
    // Sets one record. The items are one number per dimension, in the order the table was created
    // with; the values are pairs of field index and value. A Double left out of a new record reads
    // as 0, as the save and load test shows with Price.
    static void Write(TTable& table, std::vector<int32_t> items, std::vector<TStorageDouble> doubles,
                      std::vector<TStorageString> strings = {}) {
        bool isNew = false;
        table.Storage().SetTableRecord(items, doubles, strings, false, isNew);
    }
    // Returns void because ASSERT_TRUE needs that. The assertion leaves the function it stands in,
    // so a failed save ends this helper and not the calling test.
    void Save() {
        auto command = Db.Command({});
        ASSERT_TRUE(Db.Database->SaveFile(*command)) << Lines(command->Output());
    }
    // A new database over the directory of the first, loaded; output holds what the load wrote.
    std::unique_ptr<test::TModelDatabase> Load(bool& loaded, std::string& output) {
        // The copy starts out with a temporary directory of its own and is pointed at the first
        // database's before the load. From then on it also saves there, which the test of
        // identical bytes relies on. The result is handed back unasserted, since some tests expect
        // the load to fail.
        auto copy = std::make_unique<test::TModelDatabase>("TableFileCopy");
        copy->Database->SetDirectory(Utf8ToStr(Db.Dir.string()));
        auto command = copy->Command({});
        loaded = copy->Database->LoadFile(*command);
        output = Lines(command->Output());
        return copy;
    }
    // Every record of a table as text, in key order.
    static std::string Dump(test::TModelDatabase& db, const TTable& table) {
        // Each value is closed by a comma and each record by a semicolon, items first, then
        // Doubles, then Strings: North,Apples,1.25,-3,note,; for a table of two dimensions, two
        // Doubles and one String.
        const TTableStorage& storage = table.Storage();
        std::string text;
        // The first callback accepts whatever it is asked about, so that no part of the tree is
        // skipped.
        storage.Walk([](int32_t, int32_t) { return true; },
                     [&](const int32_t* items, uint32_t position) {
                         for (int32_t level = 0; level < storage.DimensionsCount(); ++level) {
                             // The storage knows dimensions and items by number alone. Their names
                             // come from the database passed in, which must be the one that owns
                             // the table; using names makes the dumps of two databases comparable.
                             const auto* dimension = static_cast<const TDimension*>(
                                 db.Dimensions().FindIdentifier(storage.Dimension(level).Number));
                             text += StrToUtf8(dimension->Items().FindIdentifier(items[level])->Name()) + ",";
                         }
                         for (int32_t f = 0; f < storage.DoublesCount(); ++f)
                             text += StrToUtf8(FloatToStr(storage.DoubleValue(position, f))) + ",";
                         for (int32_t f = 0; f < storage.StringsCount(); ++f)
                             text += StrToUtf8(storage.StringValue(position, f)) + ",";
                         text += ";";
                     });
        return text;
    }
};

// The storage file holds the structure and then the record tree: a node per item of each upper
// level with its child count, a leaf per record with its values and derivation count.
TEST_F(TableFileTest, StorageFileBytes) {
    TTable& table = Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Product"});
    // Added to the storage directly, to give the field a calculation other than the one the create
    // command sets: the file then says Sum here, where the second table's fields say Set.
    table.Storage().AddDouble(u"Amount", TValueCalc::vcSum);
    // The storage is saved on its own, without the database's save around it, so the test makes
    // the directory itself. The number passed to SaveFile names the file, which here ends in .temp
    // and not in the .tdat that a database save leaves.
    fs::create_directories(Db.Dir / "Storages");
    auto command = Db.Command({});
    ASSERT_TRUE(table.Storage().SaveFile(command->Output(), 1000)) << Lines(command->Output());
    const fs::path file = Db.Dir / "Storages" / "1000.temp";
    EXPECT_EQ(ReadBytes(file), Expected(Db.Dir, [&](TFileWriter& w) {
                  w.WriteString(u"Dimensions");
                  w.WriteInteger(2);
                  w.WriteInteger(Region.Number());
                  w.WriteInteger(Product.Number());
                  w.WriteString(u"Doubles");
                  w.WriteInteger(1);
                  w.WriteString(u"Amount");
                  w.WriteString(u"Sum");
                  w.WriteString(u"Strings");
                  w.WriteInteger(0);
                  w.WriteString(u"Records");
                  w.WriteInteger(1);
                  // No top-level nodes: a table without records still writes its Records section,
                  // with a count of zero.
                  w.WriteInteger(0);
                  w.WriteString(u"Visual");
                  w.WriteInteger(0);
              }));

    TTable& notes = Create(Db, {u"TABLE=Notes", u"DIMENSION=Region,Product", u"DOUBLE=Amount", u"STRING=Note"});
    const int32_t north = Item(Region, u"North"), south = Item(Region, u"South");
    const int32_t apples = Item(Product, u"Apples"), pears = Item(Product, u"Pears");
    // Written in the reverse of key order on purpose. The file must list North before South, and
    // Apples before Pears under North.
    Write(notes, {south, pears}, {{0, 3}}, {{0, u"s"}});
    Write(notes, {north, pears}, {{0, 2}}, {{0, u"np"}});
    Write(notes, {north, apples}, {{0, 1.5}}, {{0, u""}});
    ASSERT_TRUE(notes.Storage().SaveFile(command->Output(), 1001)) << Lines(command->Output());
    EXPECT_EQ(
        ReadBytes(Db.Dir / "Storages" / "1001.temp"), Expected(Db.Dir, [&](TFileWriter& w) {
            w.WriteString(u"Dimensions");
            w.WriteInteger(2);
            w.WriteInteger(Region.Number());
            w.WriteInteger(Product.Number());
            w.WriteString(u"Doubles");
            w.WriteInteger(1);
            w.WriteString(u"Amount");
            w.WriteString(u"Set");
            w.WriteString(u"Strings");
            w.WriteInteger(1);
            w.WriteString(u"Note");
            w.WriteString(u"Set");
            w.WriteString(u"Records");
            w.WriteInteger(1);
            // Two nodes at the top level, North and South. Each is followed by its own number of
            // children: two products for North, one for South.
            w.WriteInteger(2);
            w.WriteInteger(north);
            w.WriteInteger(2);
            for (const auto& [item, amount, note] : {std::tuple{apples, 1.5, u""}, std::tuple{pears, 2.0, u"np"}}) {
                w.WriteInteger(item);
                w.WriteDouble(amount);
                w.WriteString(note);
                // The derivation count, passed as a 64-bit value because such counts may exceed 32
                // bits; a later test stores numbers shifted left by 33.
                w.WriteInteger(int64_t{0});
            }
            w.WriteInteger(south);
            w.WriteInteger(1);
            w.WriteInteger(pears);
            w.WriteDouble(3.0);
            w.WriteString(u"s");
            w.WriteInteger(int64_t{0});
            w.WriteString(u"Visual");
            w.WriteInteger(0);
        }));
}

// The list file names the tables; each table's own file holds its captions and permissions.
TEST_F(TableFileTest, ListAndObjectFileBytes) {
    TRole& readers = Db.AddRole(u"Readers");
    TTable& sales = Create(Db, {u"TABLE=Sales", u"CAPTION2=Umsatz", u"DIMENSION=Region"});
    Create(Db, {u"TABLE=Costs", u"DIMENSION=Product"});
    sales.RolePermissions().SetPermission({&readers}, P::pmRead);
    Save();
    EXPECT_EQ(ReadBytes(Db.Dir / "Tables" / "List.tdat"), Expected(Db.Dir, [](TFileWriter& w) {
                  w.WriteString(u"Tables");
                  w.WriteInteger(2);
                  // Numbers follow the order of creation, starting at 1000. The same number names
                  // the table's own file below.
                  w.WriteInteger(1000);
                  w.WriteString(u"Sales");
                  w.WriteInteger(1001);
                  w.WriteString(u"Costs");
              }));
    EXPECT_EQ(ReadBytes(Db.Dir / "Tables" / "1000.tdat"), Expected(Db.Dir, [&](TFileWriter& w) {
                  w.WriteString(u"Captions");
                  // Ten captions are written whether set or not. CAPTION2 lands at index 1 because
                  // the command counts from one and the file's loop from zero; the other nine are
                  // empty.
                  for (int i = 0; i < 10; ++i) w.WriteString(i == 1 ? u"Umsatz" : u"");
                  w.WriteString(u"RolePermissions");
                  // One entry, as the role's number and the permission as a word. The user
                  // permissions below show the empty form, a bare count of zero.
                  w.WriteInteger(1);
                  w.WriteInteger(readers.Number());
                  w.WriteString(u"Read");
                  w.WriteString(u"UserPermissions");
                  w.WriteInteger(0);
              }));
}

// Save, unload and load: every table, field, record and permission comes back.
TEST_F(TableFileTest, SaveAndLoadBringEveryTableBack) {
    TRole& readers = Db.AddRole(u"Readers");
    TUser& ann = Db.AddUser(u"Ann", &readers);
    TTable& sales = Create(
        Db, {u"TABLE=Sales", u"CAPTION1=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount,Price", u"STRING=Note"});
    Create(Db, {u"TABLE=Empty", u"DIMENSION=Product", u"DOUBLE=X"});
    // The third table, so it takes number 1002. It is deleted before the save, which leaves that
    // number free for the table created at the end of the test.
    TTable& gone = Create(Db, {u"TABLE=Gone", u"DIMENSION=Region"});
    sales.RolePermissions().SetPermission({&readers}, P::pmRead);
    sales.UserPermissions().SetPermission({&ann}, P::pmWrite);
    Write(sales, {Item(Region, u"North"), Item(Product, u"Apples")}, {{0, 1.25}, {1, -3}}, {{0, u"tab\there"}});
    // Price is left out, so that the test also covers a Double never set: it must come back as 0.
    Write(sales, {Item(Region, u"South"), Item(Product, u"Pears")}, {{0, 1e20}}, {{0, u"x"}});
    auto drop = Db.Command({u"TABLE=Gone"});
    RunDeleteTable(*Db.Database, *drop);
    ASSERT_EQ(Tables().Count(), 2u);
    static_cast<void>(gone);
    // Taken before the save, so that the loaded table is held against the state in memory and not
    // against what the file says.
    const std::string records = Dump(Db, sales);
    Save();

    bool loaded;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    TTableList& tables = copy->Database->Tables();
    ASSERT_EQ(tables.Count(), 2u);
    const TTable& back = tables.Table(0);
    EXPECT_EQ(back.Name(), u"Sales");
    EXPECT_EQ(back.Caption(0), u"Sales");
    EXPECT_EQ(tables.Table(1).Name(), u"Empty");
    EXPECT_EQ(tables.Table(1).Storage().DoublesCount(), 1);
    ASSERT_EQ(back.Storage().DimensionsCount(), 2);
    EXPECT_EQ(back.Storage().Doubles()[1].Name, u"Price");
    EXPECT_EQ(back.Storage().Strings()[0].Name, u"Note");
    EXPECT_EQ(back.Storage().Count(), 2);
    EXPECT_EQ(Dump(*copy, back), records);
    // Comparing two dumps would not notice a mistake that both share, so the text is also checked
    // against a literal.
    EXPECT_EQ(records, "North,Apples,1.25,-3,tab\there,;South,Pears,1E20,0,x,;");
    // Looked up by name in the copy, because readers and ann are objects of the first database and
    // the loaded table's permissions belong to the second.
    const auto* role = static_cast<const TRole*>(copy->Database->Roles().FindNameHashIdentifier(u"Readers"));
    const auto* user = static_cast<const TUser*>(copy->Database->Users().FindNameHashIdentifier(u"Ann"));
    EXPECT_EQ(back.RolePermissions().ReadWritePermission(role), P::pmRead);
    EXPECT_EQ(back.UserPermissions().ReadWritePermission(*user), P::pmWrite);
    // A table created after the load takes the lowest free number again.
    TTable& next = Create(*copy, {u"TABLE=Next", u"DIMENSION=Region"});
    EXPECT_EQ(next.Number(), 1002);
}

// A storage file that names an item no longer in its dimension loads the rest, and the system
// log tells which records were dropped; a damaged one fails the load with its lines.
TEST_F(TableFileTest, DroppedItemsAndDamagedFiles) {
    TTable& sales = Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount"});
    Write(sales, {Item(Region, u"North"), Item(Product, u"Apples")}, {{0, 1}});
    Write(sales, {Item(Region, u"South"), Item(Product, u"Apples")}, {{0, 2}});
    Write(sales, {Item(Region, u"South"), Item(Product, u"Pears")}, {{0, 3}});
    Save();
    const int32_t south = Item(Region, u"South");
    // The storage file as it was before the item went, as a file saved apart from its dimension's
    // would stand.
    const fs::path storage = Db.Dir / "Storages" / "1000.tdat";
    // Keeps the bytes with all three records while South still exists. They are put back after the
    // second save, which has already written Region without South.
    const std::string before = ReadBytes(storage);
    // Deleting the item takes its records out of the table in memory at once: two of the three lie
    // under South, so one is left.
    Region.Items().DeleteItems(TIdentifierArray{Region.Items().FindIdentifier(south)});
    ASSERT_EQ(sales.Storage().Count(), 1);
    Save();
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the load opens it.
    std::ofstream(storage, std::ios::binary | std::ios::trunc) << before;

    const fs::path logs = test::MakeTempDir("TableFileLog");
    SetLogSettings(std::make_shared<TSystemLogSettings>(Utf8ToStr(logs.string()) + u"/"));
    bool loaded;
    std::string output;
    auto copy = Load(loaded, output);
    // Reset before the first assertion on the load, as a failing ASSERT_TRUE leaves the test at
    // once and would keep the settings in force for the tests after it.
    SetLogSettings(nullptr);
    ASSERT_TRUE(loaded) << output;
    EXPECT_EQ(Dump(*copy, copy->Database->Tables().Table(0)), "North,Apples,1,;");
    std::string log;
    // Reads whatever files the directory holds, so that the test does not depend on how the log
    // names them.
    for (const auto& entry : fs::directory_iterator(logs)) log += ReadBytes(entry.path());
    fs::remove_all(logs);
    EXPECT_NE(log.find("Warning: Records dropped."), std::string::npos) << log;
    EXPECT_NE(log.find("Table=Sales"), std::string::npos);
    EXPECT_NE(log.find("Item=" + std::to_string(south)), std::string::npos);
    // South had two records, Apples and Pears, and the warning gives their number together with
    // the item's.
    EXPECT_NE(log.find("Records=2"), std::string::npos);

    // Cut short, the storage file fails the load as a whole, with its lines.
    const std::string bytes = ReadBytes(storage);
    // Cuts near the end, in the middle and within the first bytes. Each is taken from the full
    // content kept above, not from the file the previous pass left.
    for (const size_t keep : {bytes.size() - 5, bytes.size() / 2, size_t{3}}) {
        std::ofstream(storage, std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
        copy = Load(loaded, output);
        EXPECT_FALSE(loaded);
        // Searching backwards from position 0 can match just at the start, so this asks whether
        // the output begins with the text. What follows Message= is left open, as it may differ
        // with the place of the cut.
        EXPECT_EQ(output.rfind("Error: Reading file.|File=" + storage.string() + "|Number=1000|Name=Sales|Message=", 0),
                  0u)
            << output;
    }
}

// A visual section that cannot be read costs the table its calculated fields, not its records: the
// table loads with an empty visual and the system log names it. A file without the section loads as
// a table without visual; one of version 5 has no item colours.
TEST_F(TableFileTest, UnreadableVisualSectionsAreDropped) {
    Create(Db, {u"TABLE=Sales", u"DIMENSION=Region", u"DOUBLE=Amount,Total"});
    Save();
    const int32_t north = Item(Region, u"North"), south = Item(Region, u"South");
    const fs::path storage = Db.Dir / "Storages" / "1000.tdat";
    // One group on Total of one item, spoilt where a case says.
    struct TSection {
        const char16_t* Keyword = u"Number";
        // Index 1 is Total. The table has two Doubles, so 2 is the first index beyond them.
        int32_t Field = 1;
        bool Linked = true;
        bool BadValue = false;
        bool Cut = false;
        double Value = 7;
    };
    // Replaces the whole storage file, so no case sees what an earlier one wrote. A null section
    // leaves out the Visual part altogether, and the version goes to WriteObjectFile as the file's
    // own.
    const auto write = [&](const TSection* section, int32_t version) {
        test::WriteObjectFile(
            storage,
            [&](TFileWriter& w) {
                w.WriteString(u"Dimensions");
                w.WriteInteger(1);
                w.WriteInteger(Region.Number());
                w.WriteString(u"Doubles");
                w.WriteInteger(2);
                for (const char16_t* name : {u"Amount", u"Total"}) {
                    w.WriteString(name);
                    w.WriteString(u"Set");
                }
                w.WriteString(u"Strings");
                w.WriteInteger(0);
                w.WriteString(u"Records");
                w.WriteInteger(1);
                w.WriteInteger(2);
                // Total is saved as 5 and 6 while the visual's item holds 7, so a load that
                // calculated the field would show up in the dump.
                for (const auto& [item, amount, total] : {std::tuple{north, 1.0, 5.0}, std::tuple{south, 2.0, 6.0}}) {
                    w.WriteInteger(item);
                    w.WriteDouble(amount);
                    w.WriteDouble(total);
                    w.WriteInteger(int64_t{0});
                }
                if (section) {
                    w.WriteString(u"Visual");
                    w.WriteInteger(1);
                    w.WriteString(u"");
                    w.WriteString(u"Double");
                    w.WriteInteger(section->Field);
                    w.WriteInteger(1);
                    w.WriteString(section->Keyword);
                    w.WriteString(u"n");
                    // The colour must be missing from a version 5 file, or the values after it
                    // would be read one place off.
                    if (version > 5) w.WriteString(u"Red");
                    w.WriteInteger(10);
                    w.WriteInteger(20);
                    // Leaves the lambda before the item's value and before the closing keyword, so
                    // the file ends inside the visual section.
                    if (section->Cut) return;
                    if (section->BadValue)
                        w.WriteString(u"seven");
                    else if (!section->Linked) {
                        // Two strings stand where a Number has its value. Neither matches the id
                        // of the group's single item, n, so there is nothing for them to link to.
                        w.WriteString(u"x");
                        w.WriteString(u"y");
                    } else
                        w.WriteDouble(section->Value);
                }
                w.WriteString(u"End");
            },
            version);
    };
    const TSection whole, unknown{.Keyword = u"Numeral"}, beyond{.Field = 2},
        unlinked{.Keyword = u"Addition", .Linked = false}, damaged{.BadValue = true}, cut{.Cut = true},
        infinite{.Value = std::numeric_limits<double>::infinity()},
        nan{.Value = std::numeric_limits<double>::quiet_NaN()};
    // Kept says whether the visual survives the load, and Color is compared for those cases alone.
    // The same whole section serves versions 5 and current, which differ in the colour expected.
    const struct {
        std::string Name;
        const TSection* Section;
        int32_t Version;
        bool Kept;
        std::string Color;
    } cases[] = {
        {"whole", &whole, kObjectFileVersion, true, "Red"},
        {"version 5", &whole, 5, true, ""},
        {"no section", nullptr, kObjectFileVersion, false, ""},
        {"unknown keyword", &unknown, kObjectFileVersion, false, ""},
        {"field beyond the storage's", &beyond, kObjectFileVersion, false, ""},
        {"group that does not link", &unlinked, kObjectFileVersion, false, ""},
        {"damaged value", &damaged, kObjectFileVersion, false, ""},
        // A number no Double that a visual stores may hold: the visual would write it.
        {"infinite number", &infinite, kObjectFileVersion, false, ""},
        {"number that is none", &nan, kObjectFileVersion, false, ""},
        {"cut short", &cut, kObjectFileVersion, false, ""},
    };
    for (const auto& c : cases) {
        write(c.Section, c.Version);
        // A new directory for each case, so that a warning logged by an earlier one cannot satisfy
        // the search.
        const fs::path logs = test::MakeTempDir("TableFileLog");
        SetLogSettings(std::make_shared<TSystemLogSettings>(Utf8ToStr(logs.string()) + u"/"));
        bool loaded;
        std::string output;
        auto copy = Load(loaded, output);
        SetLogSettings(nullptr);
        std::string log;
        for (const auto& entry : fs::directory_iterator(logs)) log += ReadBytes(entry.path());
        fs::remove_all(logs);

        ASSERT_TRUE(loaded) << c.Name << ": " << output;
        const TTableStorage& back = copy->Database->Tables().Table(0).Storage();
        // The saved values stand: loading computes nothing.
        EXPECT_EQ(Dump(*copy, copy->Database->Tables().Table(0)), "North,1,5,;South,2,6,;") << c.Name;
        EXPECT_EQ(back.HasVisual(), c.Kept) << c.Name;
        // A file without the section has nothing to drop. The next check works both ways: a
        // warning is required here and forbidden in the other cases.
        const bool dropped = c.Section && !c.Kept;
        EXPECT_EQ(log.find("Warning: Visual dropped.") != std::string::npos, dropped) << c.Name << ": " << log;
        if (dropped) {
            EXPECT_NE(log.find("Table=Sales"), std::string::npos) << c.Name << ": " << log;
        }
        // The checks below reach into the visual, which exists just for the kept cases.
        if (!c.Kept) continue;
        const TVisualItem& item = static_cast<const TTableStorageVisual*>(back.Visual())->Visual().Group(0).Item(0);
        EXPECT_EQ(StrToUtf8(item.Color()), c.Color) << c.Name;
        EXPECT_EQ(item.X(), 10);
        EXPECT_EQ(item.Id(), u"n");
    }
}

// A storage file's records come back with the values they were saved with, whatever their fields'
// kinds. Records out of key order (a file written elsewhere) load too; the same record twice is a
// damaged file.
TEST_F(TableFileTest, RecordsLoadAsSavedInAnyOrder) {
    Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount", u"STRING=Note"});
    Save();
    const int32_t north = Item(Region, u"North"), south = Item(Region, u"South");
    const int32_t apples = Item(Product, u"Apples"), pears = Item(Product, u"Pears");
    const fs::path storage = Db.Dir / "Storages" / "1000.tdat";
    // Writes a storage file from a list of regions, each with its products, in exactly the order
    // given. Neither order nor duplicates are checked, which is what lets the test build files
    // that a save would not produce.
    const auto writeFile = [&](const std::vector<std::tuple<int32_t, std::vector<int32_t>>>& tree) {
        test::WriteObjectFile(storage, [&](TFileWriter& w) {
            w.WriteString(u"Dimensions");
            w.WriteInteger(2);
            w.WriteInteger(Region.Number());
            w.WriteInteger(Product.Number());
            w.WriteString(u"Doubles");
            w.WriteInteger(1);
            w.WriteString(u"Amount");
            // The file marks Amount as Count although the table was created with a plain field.
            // The dump must still give the stored 5 and 3 and not a number of records.
            w.WriteString(u"Count");
            w.WriteString(u"Strings");
            w.WriteInteger(1);
            w.WriteString(u"Note");
            w.WriteString(u"Set");
            w.WriteString(u"Records");
            w.WriteInteger(1);
            w.WriteInteger(static_cast<int32_t>(tree.size()));
            for (const auto& [region, products] : tree) {
                w.WriteInteger(region);
                w.WriteInteger(static_cast<int32_t>(products.size()));
                for (const int32_t product : products) {
                    w.WriteInteger(product);
                    w.WriteDouble(product == apples ? 5 : 3);
                    w.WriteString(product == apples ? u"a" : u"p");
                    // Records under South get 7 and the others 0, so a count attached to the wrong
                    // record after sorting would be noticed.
                    w.WriteInteger(int64_t{region == south ? 7 : 0});
                }
            }
            w.WriteString(u"End");
        });
    };
    // South comes before North, and Pears before Apples. The dump below must nevertheless be in
    // key order.
    writeFile({{south, {pears, apples}}, {north, {apples}}});
    bool loaded;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    const TTableStorage& back = copy->Database->Tables().Table(0).Storage();
    EXPECT_EQ(Dump(*copy, copy->Database->Tables().Table(0)), "North,Apples,5,a,;South,Apples,5,a,;South,Pears,3,p,;");
    EXPECT_EQ(back.DerivationCount(back.GetRecord(std::vector<int32_t>{south, apples})), 7);
    EXPECT_EQ(back.DerivationCount(back.GetRecord(std::vector<int32_t>{north, apples})), 0);

    // North appears as two separate nodes, and Pears under both, so the record North,Pears occurs
    // twice. South stands between them, so comparing neighbouring nodes alone would not find it.
    writeFile({{north, {apples, pears}}, {south, {pears}}, {north, {pears}}});
    copy = Load(loaded, output);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(output.rfind("Error: Reading file.|File=" + storage.string() + "|Number=1000|Name=Sales|Message=", 0), 0u)
        << output;
}

// Saved, loaded and saved again, a table of many records (more than the streams' buffers hold, with
// Strings and derivation counts) gives the same file.
TEST_F(TableFileTest, ALoadedTableSavesTheSameBytes) {
    // Items I0 to I1499, enough to take the storage file beyond one stream buffer.
    TStringList names;
    for (int i = 0; i < 1500; ++i) names.push_back(u"I" + IntToStr(i));
    TString list;
    for (const TString& name : names) list += (list.empty() ? u"" : u",") + name;
    TDimension& items = Db.AddDimension(u"Items", list);
    TTable& sales = Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Items", u"DOUBLE=Amount,Price", u"STRING=Note"});
    // Switched on before the loop sets any counts.
    sales.Storage().KeepDerivationCounts(true);
    // North gets a record for each of the 1500 items and South for each third one, 500 more, so
    // the two nodes differ in size and the table has 2000 records.
    for (const char16_t* region : {u"North", u"South"})
        for (int i = 0; i < 1500; i += region[0] == u'N' ? 1 : 3) {
            const std::vector<int32_t> key = {Item(Region, region), Item(items, names[static_cast<size_t>(i)].c_str())};
            // For i = 2 this writes 2000.5, -2e9 and né2. Each fourth note is empty, and the
            // accented letter brings in text beyond ASCII.
            Write(sales, key, {{0, i * 1000.25}, {1, -i * 1e9}}, {{0, i % 4 == 0 ? u"" : u"né" + IntToStr(i)}});
            // Each fifth count needs more than 32 bits, for example 5 << 33 = 42949672960, so a
            // count cut to 32 bits on the way would change the file.
            sales.Storage().SetDerivationCount(sales.Storage().GetRecord(key), i % 5 == 0 ? int64_t{i} << 33 : i);
        }
    const std::string records = Dump(Db, sales);
    Save();
    const fs::path file = Db.Dir / "Storages" / "1000.tdat";
    const std::string bytes = ReadBytes(file);
    // Guards the purpose of the test: a file that fits into one buffer would not show a value
    // split across two fills.
    ASSERT_GT(bytes.size(), kFileStreamBufferSize);

    bool loaded;
    std::string output;
    auto copy = Load(loaded, output);
    ASSERT_TRUE(loaded) << output;
    EXPECT_EQ(Dump(*copy, copy->Database->Tables().Table(0)), records);
    auto command = copy->Command({});
    // The copy works in the first database's directory, so this save goes to the same path that
    // bytes was read from.
    ASSERT_TRUE(copy->Database->SaveFile(*command)) << Lines(command->Output());
    // Compared inside EXPECT_TRUE, so that a failure does not print two files of this size.
    EXPECT_TRUE(ReadBytes(file) == bytes);
}

// The text copy: a header of dimensions and fields, one line per record in key order, items in
// brackets when asked, Strings escaped so that every record stays one line.
TEST_F(TableFileTest, TextExport) {
    // A carriage return followed by a line feed becomes a single &#10;, as does a line feed alone.
    // A lone carriage return keeps its own code, &#13;.
    EXPECT_EQ(TableTextString(u"a\tb\r\nc\nd\re"), u"a&#9;b&#10;c&#10;d&#13;e");
    TTable& sales = Create(Db, {u"TABLE=Sales", u"DIMENSION=Region,Product", u"DOUBLE=Amount", u"STRING=Note"});
    // South is written first, yet the export must list North first.
    Write(sales, {Item(Region, u"South"), Item(Product, u"Pears")}, {{0, 0.1}}, {{0, u"x\ty"}});
    Write(sales, {Item(Region, u"North"), Item(Product, u"Apples")}, {{0, 1e-6}}, {{0, u"one\r\ntwo"}});
    const fs::path dir = test::MakeTempDir("TableFileText");
    // The table's SaveText is called without the database's export around it, so the test supplies
    // the Tables directory.
    fs::create_directories(dir / "Tables");
    for (const bool brackets : {true, false}) {
        TTextExport files(Utf8ToStr(dir.string()));
        ASSERT_TRUE(sales.SaveText(files, brackets, TTextEncoding::teUtf8));
        // The file is read after Commit, and each pass has an export object of its own, so the
        // second pass replaces the first one's text under the same name.
        ASSERT_TRUE(files.Commit());
        std::string text = ReadBytes(dir / "Tables" / "1000#Sales.txt");
        // Removes a UTF-8 byte order mark if there is one, so that the comparison covers the text
        // alone.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        EXPECT_EQ(text, brackets ? "Region\tProduct\tAmount\tNote\r\n"
                                   "[North]\t[Apples]\t1E-6\tone&#10;two\r\n"
                                   "[South]\t[Pears]\t0.1\tx&#9;y\r\n"
                                 : "Region\tProduct\tAmount\tNote\r\n"
                                   "North\tApples\t1E-6\tone&#10;two\r\n"
                                   "South\tPears\t0.1\tx&#9;y\r\n");
    }
    // The database's export writes every table's copy beside the dimensions' texts.
    const fs::path exported = test::MakeTempDir("TableFileExport");
    auto command = Db.Command({u"DIRECTORY=" + Utf8ToStr(exported.string()), u"BRACKETS=FALSE"});
    // The false turns brackets off, in agreement with BRACKETS=FALSE in the command.
    ASSERT_TRUE(Db.Database->SaveText({Utf8ToStr(exported.string()), false}, *command)) << Lines(command->Output());
    std::string text = ReadBytes(exported / "Tables" / "1000#Sales.txt");
    EXPECT_NE(text.find("North\tApples\t1E-6\tone&#10;two\r\n"), std::string::npos) << text;
    fs::remove_all(exported);
    fs::remove_all(dir);
}

// The text copy writes each Double so that it reads back as the same bits, also where 15 digits
// would not do.
TEST_F(TableFileTest, TextExportDoublesReadBackExactly) {
    TTable& values = Create(Db, {u"TABLE=Numbers", u"DIMENSION=Region", u"DOUBLE=A,B,C,D"});
    // Values at the edges of the format: 0.1 + 0.2 would shrink to 0.3 at 15 digits and so read
    // back as another number. The largest and the smallest positive double test the range of the
    // exponent.
    const std::vector<std::vector<double>> written = {
        {0.1 + 0.2, 1.0 / 3, std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()},
        {-std::numeric_limits<double>::max(), 2.0 / 3, 1e23, 123456789012345.67},
    };
    const std::vector<const char16_t*> regions = {u"North", u"South"};
    for (size_t row = 0; row < written.size(); ++row)
        Write(values, {Item(Region, regions[row])},
              {{0, written[row][0]}, {1, written[row][1]}, {2, written[row][2]}, {3, written[row][3]}});
    const fs::path dir = test::MakeTempDir("TableFileNumbers");
    fs::create_directories(dir / "Tables");
    TTextExport files(Utf8ToStr(dir.string()));
    ASSERT_TRUE(values.SaveText(files, false, TTextEncoding::teUtf8));
    ASSERT_TRUE(files.Commit());
    std::string text = ReadBytes(dir / "Tables" / "1000#Numbers.txt");
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    TStringList lines;
    StrSplit(Utf8ToStr(text), lines, u"\r\n", false);
    // At least the header and one line per row; an empty piece after the last line end is allowed
    // for.
    ASSERT_GE(lines.size(), written.size() + 1) << text;
    for (size_t row = 0; row < written.size(); ++row) {
        TStringList columns;
        StrSplitTab(lines[row + 1], columns);
        // The region's name and four Doubles, hence field + 1 below.
        ASSERT_EQ(columns.size(), 5u) << text;
        for (size_t field = 0; field < 4; ++field) {
            double back = 0;
            EXPECT_TRUE(StrTryNumber(columns[field + 1], back)) << StrToUtf8(columns[field + 1]);
            // Exact equality on purpose: a tolerance would hide a lost last digit.
            EXPECT_EQ(back, written[row][field]) << StrToUtf8(columns[field + 1]);
        }
    }
    // Also pins the length of the text: 17 digits where they are needed, but 16 for a third, where
    // those already identify the value.
    EXPECT_NE(text.find("North\t0.30000000000000004\t0.3333333333333333\t1.7976931348623157E308\t"), std::string::npos)
        << text;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace molvex
