/*
 * Keeps the visual scripts attached to a table, each with its field names, and carries out the
 * commands that create, copy, edit, delete, show, load and save them. A script enters through
 * SetTablecalculationVisual, which parses the request's lines against the table and stores the
 * accepted ones without their VISUAL prefix; VisualLines puts the prefix back for a query. The
 * list resolves and checks a command's input before it changes an object. On disk the list file is
 * read before the object files, because the objects it creates supply the numbers from which the
 * object file names are built.
 */
#include "model/tablecalculations/Tablecalculation.h"

#include <algorithm>
#include <memory>

#include "command/DataCommand.h"
#include "command/UtilCommandParse.h"
#include "command/UtilObjectFile.h"
#include "foundation/FileSystem.h"
#include "foundation/HttpCommandStrings.h"
#include "foundation/UtilDate.h"
#include "foundation/UtilFile.h"
#include "foundation/UtilString.h"
#include "model/dimensions/ModelDatabase.h"
#include "model/tablecalculations/TablecalculationList.h"
#include "model/tables/Table.h"
#include "model/tables/TableStorage.h"
#include "model/tables/TableVisualReference.h"
#include "model/visual/Visual.h"

namespace molvex {

namespace {

// Must stay upper-case, because StoredVisualLine compares it with a name that has already been
// upper-cased.
constexpr TStringView kTablecalculationVisualPrefix = u"VISUAL";
// A count read from a file reserves at most this much ahead, so a damaged count cannot make a load
// take memory for entries that are not there.
constexpr int32_t kTablecalculationMaxReserve = 1 << 16;

// The tables of a database share this folder, so the file names built on it begin with the table
// number to keep them apart.
TString TablecalculationsFolder(const TTable& table) {
    return FileToSlash(table.Database().DatabaseDirectory() + u"/Tablecalculations");
}

// A parsed line as it is kept: the name upper-case and without VISUAL, so that a query can prefix
// every stored line alike whichever spelling the request used.
TString StoredVisualLine(TStringView line) {
    // Without an equals sign this is npos, and substr(0, npos) then takes the whole line as the
    // name.
    const size_t equals = line.find(u'=');
    TString name = StrUpper(StrTrimView(line.substr(0, equals)));
    // Upper-casing comes first so that the prefix matches in whatever case it was written: "
    // visualGroup=a=b" becomes "VISUALGROUP", loses six characters and is returned as "GROUP=a=b".
    // A line given as "Group=a=b" ends up the same.
    if (name.starts_with(kTablecalculationVisualPrefix)) name.erase(0, kTablecalculationVisualPrefix.size());
    if (equals == TStringView::npos) return name;
    // The part from the equals sign on is kept as written; only the name may change case.
    return name + TString(line.substr(equals));
}

// Reads a count and then that many strings, appending them to the list. A negative count marks the
// reader as failed. A string that cannot be read ends the loop with false, and the values read
// before it stay in the list.
bool ReadTablecalculationStrings(TFileReader& reader, TStringList& strings) {
    int32_t count = 0;
    if (!reader.ReadInteger(count)) return false;
    if (count < 0) {
        reader.Fail(u"Invalid property value");
        return false;
    }
    // The cap limits the reservation, not the number of values: a count of 100000 reserves room
    // for 65536 more, and the list grows beyond that only as strings really arrive.
    strings.reserve(strings.size() + static_cast<size_t>(std::min(count, kTablecalculationMaxReserve)));
    for (int32_t index = 0; index < count; ++index) {
        TString value;
        if (!reader.ReadString(value)) return false;
        strings.push_back(std::move(value));
    }
    return true;
}

// Writes the section name, the count and the strings, which is the layout LoadFile relies on. An
// empty list still gets its name and a count of 0.
void WriteTablecalculationStrings(TFileWriter& writer, TStringView section, const TStringList& strings) {
    writer.WriteString(section);
    writer.WriteInteger(static_cast<int32_t>(strings.size()));
    for (const TString& value : strings) writer.WriteString(value);
}

}  // namespace

TTablecalculation::TTablecalculation(TTable& table) : FTable(&table) {}

TTablecalculation::~TTablecalculation() = default;

TModelDatabase& TTablecalculation::Database() const { return FTable->Database(); }

// Undoes what StoredVisualLine removed: a stored "GROUP=a" is returned as "VISUALGROUP=a". The
// result is a new list, so a caller may add to it without touching the script.
TStringList TTablecalculation::VisualLines() const {
    TStringList lines;
    lines.reserve(FVisualText.size());
    for (const TString& line : FVisualText) lines.push_back(TString(kTablecalculationVisualPrefix) + line);
    return lines;
}

// Copies both lists without parsing again. CopyTablecalculation uses it between two objects of the
// same table, so the script stays with the table it was checked against.
void TTablecalculation::Assign(const TTablecalculation& other) {
    FFields = other.FFields;
    FVisualText = other.FVisualText;
}

// The groups are not bound to fields here: a table calculation's fields are those of the query
// that names it. The items are linked against the table, which catches unknown functions and
// fields of the table that do not exist.
void TTablecalculation::SetTablecalculationVisual(TDataCommand& command) {
    command.Guarded(u"2F9D5B18-6C4E-4A73-B0E8-D1C7A3596E42", [&] {
        // Declared before the visual that is given its address, so that it is destroyed after it.
        TTableVisualReference reference(FTable->Storage());
        TVisual visual(TVisualSource::vsTablecalculation, &reference);
        visual.SetCommand(&command);
        TStringList lines = command.Input().Lines();
        // The result is held in a variable so that the command is detached from the visual on
        // success and failure alike, before the early return below.
        const bool parsed = visual.Parse(lines, command.Output(), true);
        visual.SetCommand(nullptr);
        if (!parsed) return;
        TStringList text;
        text.reserve(visual.Text().size());
        // The script is built from the lines the visual holds after parsing, in a local list, so
        // FVisualText is replaced in one step once the new text is complete.
        for (const TString& line : visual.Text()) text.push_back(StoredVisualLine(line));
        FVisualText = std::move(text);
        command.Output().Ok();
    });
}

void TTablecalculation::WriteRecord(TCommandAnswer& answer) const {
    answer.WriteString(Name());
    for (size_t c = 0; c < 10; ++c) answer.WriteString(Caption(c));
    answer.WriteString(BracketList(FFields));
}

void TTablecalculation::ShowTablecalculation(TCommandAnswer& answer) const {
    answer.Guarded(u"0B7C3E52-58A4-4F1D-9E26-7D41C8A3F915", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        WriteRecord(answer);
        answer.EndRecords(1);
    });
}

// A stored "GROUP=a=b" is answered as the name "GROUP" and the value "a=b". The names appear as
// stored, without VISUAL.
void TTablecalculation::ShowTablecalculationVisual(TCommandAnswer& answer) const {
    answer.Guarded(u"5E2D9A61-C0B4-4C7E-8F13-A96B2E7D4C08", [&] {
        answer.WriteFieldsPart();
        answer.InitRecords();
        for (const TString& line : FVisualText) {
            const size_t equals = line.find(u'=');
            if (equals == TString::npos) {
                answer.WriteString(line);
                // A line without an equals sign still writes an empty value, so that each record
                // has two values and the following ones do not shift.
                answer.WriteString(TStringView());
            } else {
                answer.WriteString(TStringView(line).substr(0, equals));
                answer.WriteString(TStringView(line).substr(equals + 1));
            }
        }
        answer.EndRecords(static_cast<int32_t>(FVisualText.size()));
    });
}

// ---- Files ------------------------------------------------------------------------------------

TString TTablecalculation::FilePath(TStringView ext) const {
    // For table 3 and table calculation 7 with "temp" this ends in "/Tablecalculations/3_7.temp".
    return TablecalculationsFolder(*FTable) + u"/" + IntToStr(FTable->Number()) + u"_" + IntToStr(Number()) + u"." +
           TString(ext);
}

// Writes only the .temp file, while LoadFile reads .tdat, so a save has no effect on a later load
// until the file has been given its final name.
bool TTablecalculation::SaveFile(THttpCommandStrings& output) const {
    return SaveCaptionedFile(output, FilePath(u"temp"), *this, [&](TFileWriter& writer) {
        WriteTablecalculationStrings(writer, u"Fields", FFields);
        WriteTablecalculationStrings(writer, u"Visual", FVisualText);
    });
}

// The section name decides which list is filled, so the two sections may come in either order.
bool TTablecalculation::LoadFile(THttpCommandStrings& output) {
    const TString path = FilePath(u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    return LoadCaptionedFile(output, path, *this, [&](TFileReader& reader, int32_t, const TString& section) {
        if (section == u"Fields") {
            // The strings are appended by the reader, so the old fields must go first.
            FFields.clear();
            if (!ReadTablecalculationStrings(reader, FFields)) return false;
        } else if (section == u"Visual") {
            if (!ReadTablecalculationStrings(reader, FVisualText)) return false;
        }
        // Sections of later versions are skipped as their name alone.
        return !reader.Failed();
    });
}

// ---- TTablecalculationList --------------------------------------------------------------------

TTablecalculationList::TTablecalculationList(TTable& table)
    : TTypedIdentifierList<TTablecalculation>(&table, u"Tablecalculation", 1024), FTable(table) {}

TTablecalculationList::~TTablecalculationList() = default;

TTablecalculation* TTablecalculationList::FindTablecalculation(TStringView name) const {
    return FindName(StrTrimView(name));
}

// For table 3 this gives "3_List.tdat". It cannot clash with an object file of the same table,
// whose name has a number in place of "List".
TString TTablecalculationList::ListFilePath(TStringView ext) const {
    return TablecalculationsFolder(FTable) + u"/" + IntToStr(FTable.Number()) + u"_List." + TString(ext);
}

bool TTablecalculationList::LoadFile(THttpCommandStrings& output) {
    const TString path = ListFilePath(u"tdat");
    if (!FileSystem().FileExists(path)) return true;
    // The function passed here makes each new object on this list's table; the object's own fields
    // and script are still empty until its file is read below.
    if (!LoadListFile(output, path, u"Tablecalculations",
                      [this] { return std::make_unique<TTablecalculation>(FTable); }))
        return false;
    // Needs the list filled by the step above, as each object finds its file through its number. A
    // failure at the third object leaves the first two loaded and all of them in the list.
    for (size_t index = 0; index < Count(); ++index)
        if (!At(index).LoadFile(output)) return false;
    return true;
}

// Stops at the first failure and returns false; the .temp files already written are not removed
// here.
bool TTablecalculationList::SaveFile(THttpCommandStrings& output) const {
    if (!SaveListFile(output, ListFilePath(u"temp"), u"Tablecalculations")) return false;
    for (size_t index = 0; index < Count(); ++index)
        if (!At(index).SaveFile(output)) return false;
    return true;
}

// ---- Commands ---------------------------------------------------------------------------------

TTablecalculation* TTablecalculationList::CopyTablecalculation(TStringView tablecalculation, TStringView copy,
                                                               TCommandAnswer& answer) {
    // Set inside the guarded block and returned after it, so a refused copy returns nullptr.
    TTablecalculation* copied = nullptr;
    answer.Guarded(u"9A4F1C27-3E85-4B60-A2D9-C53E7B16F804", [&] {
        TIdentifier* identifier;
        // On success this sets identifier, which has no value before; it must not be read when the
        // parser returns false.
        if (!ParseCopy(answer.Output(), tablecalculation, copy, identifier)) return;
        const TTablecalculation& source = Of(*identifier);
        auto made = std::make_unique<TTablecalculation>(FTable);
        made->SetName(TString(copy));
        // Assign leaves out name and captions, so both are set separately.
        made->SetCaptions(source.Captions());
        made->Assign(source);
        // Ownership passes to the list here. The returned pointer refers to the list's object and
        // must not be deleted by the caller.
        copied = &Insert(std::move(made));
        copied->ShowTablecalculation(answer);
    });
    return copied;
}

TTablecalculation* TTablecalculationList::CreateTablecalculation(const TTablecalculationOptions& options,
                                                                 TDataCommand& command, bool show) {
    TTablecalculation* created = nullptr;
    command.Guarded(u"D3816B0E-72FA-4C49-B5E1-0F9A26C8D731", [&] {
        TString name;
        TCaptionArray captions;
        // Name, captions and fields are all parsed before an object is made, so a refusal leaves
        // the list as it was.
        if (!ParseCreate(command, name, captions)) return;
        TStringList fields;
        if (!ParseFieldList(command.Output(), u"Field", options.Fields, fields)) return;
        auto tablecalculation = std::make_unique<TTablecalculation>(FTable);
        tablecalculation->SetName(name);
        tablecalculation->SetCaptions(captions);
        tablecalculation->SetFields(std::move(fields));
        // The new object has no script yet; SetTablecalculationVisual on the returned pointer
        // gives it one.
        created = &Insert(std::move(tablecalculation));
        if (show) created->ShowTablecalculation(command);
    });
    return created;
}

void TTablecalculationList::DeleteTablecalculation(const TStringList& tablecalculations, TCommandAnswer& answer) {
    answer.Guarded(u"61E0B9D4-A8C3-4F27-9D5B-E2417F83C6A0", [&] {
        TIdentifierArray identifiers;
        // All names are resolved in one go before the deletion, so one bad name keeps the others
        // from being deleted.
        if (!ParseIdentifiers(answer.Output(), tablecalculations, false, identifiers)) return;
        const int32_t deleted = DeleteIdentifiers(identifiers);
        answer.Statistic().Value(u"Records", deleted);
        answer.Output().Ok();
    });
}

void TTablecalculationList::EditTablecalculation(const TTablecalculationOptions& options, TDataCommand& command) {
    command.Guarded(u"C4A27E93-0D16-4B85-A7F2-39B8D5E061C2", [&] {
        TString name;
        TCaptionArray captions;
        TIdentifier* identifier;
        if (!ParseEdit(command, name, captions, identifier)) return;
        // Tells a request without FIELD lines from one whose FIELD line is empty. Both give an
        // empty list after parsing, but only the second may clear the stored fields.
        const bool given = !options.Fields.empty();
        TStringList fields;
        if (!ParseFieldList(command.Output(), u"Field", options.Fields, fields)) return;
        // The checks are done at this point and only setters follow, so an edit is not left half
        // applied by a refusal. The script is not touched.
        TTablecalculation& tablecalculation = Of(*identifier);
        tablecalculation.SetName(name);
        tablecalculation.SetCaptions(captions);
        if (given) tablecalculation.SetFields(std::move(fields));
        tablecalculation.ShowTablecalculation(command);
    });
}

void TTablecalculationList::ShowTablecalculation(TStringView tablecalculation, TCommandAnswer& answer) const {
    Show(tablecalculation, answer, u"7D3A0E64-B92F-4C18-8E5D-F6A1C240B97E", &TTablecalculation::ShowTablecalculation);
}

void TTablecalculationList::ShowTablecalculationVisual(TStringView tablecalculation, TCommandAnswer& answer) const {
    Show(tablecalculation, answer, u"A1C6F0E8-2B93-4D57-8A4E-5B7D9C3E0F21",
         &TTablecalculation::ShowTablecalculationVisual);
}

// Shared by the two show commands: the caller passes the guard text and the member function that
// writes the answer. When the name is refused, that function is not called and the parser's output
// stands.
void TTablecalculationList::Show(TStringView tablecalculation, TCommandAnswer& answer, TStringView guard,
                                 void (TTablecalculation::*show)(TCommandAnswer&) const) const {
    answer.Guarded(guard, [&] {
        TIdentifier* identifier;
        if (ParseIdentifier(answer.Output(), tablecalculation, false, identifier)) (Of(*identifier).*show)(answer);
    });
}

}  // namespace molvex
