/*
 * Exercises a list of named, numbered objects through its inserts, lookups, parameter parsers,
 * listings, batch deletes and loading. The list keeps the objects in number order, a second view
 * in name order and a hash by name, and the tests check that these still agree after changes. The
 * parsers work on a test command: they fill output arguments on success, and on a refusal they
 * return false and leave message lines in the command's output. Loading inserts objects with a
 * flag and settles the names later, so CheckLoading or SortNames runs before the name order is
 * read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "command/IdentifierList.h"
#include "command/UtilIdentifier.h"
#include "foundation/UtilString.h"
#include "support/TestCommand.h"

namespace molvex {
namespace {

using test::TTestDataCommand;

// A negative number skips SetNumber, so the object stays unnumbered and InsertIdentifier picks the
// number. Tests that need a given number, such as a fixed one below 1000, pass it here.
std::unique_ptr<TIdentifier> Named(const TString& name, int32_t number = -1) {
    auto object = std::make_unique<TIdentifier>();
    object->SetName(name);
    if (number >= 0) object->SetNumber(number);
    return object;
}

TEST(IdentifierList, LowestFreeNumberFrom1000) {
    // Index is where the new object must land, which equals the count of objects with a lower
    // number. With 5, 1000 and 1002 to 1007 present, the first gap from 1000 on is 1001, and two
    // objects lie below it, so it goes to index 2. Numbers below 1000 take a place in the list but
    // do not move the start of the search.
    const struct {
        std::initializer_list<int32_t> Present;
        int32_t Next;
        size_t Index;
    } cases[] = {
        {{}, 1000, 0},
        {{100, 101}, 1000, 2},
        {{1000, 1001, 1003}, 1002, 2},
        {{1000, 1001, 1002, 1003}, 1004, 4},
        {{1001}, 1000, 0},
        {{5, 1000, 1002, 1003, 1004, 1005, 1006, 1007}, 1001, 2},
        {{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1008}, 1007, 7},
    };
    for (const auto& c : cases) {
        TIdentifierList list(nullptr, u"Dimension", 16);
        for (int32_t n : c.Present) list.AddIdentifier(Named(u"N" + IntToStr(n), n));
        TIdentifier& added = list.InsertIdentifier(Named(u"new"));
        EXPECT_EQ(added.Number(), c.Next);
        EXPECT_EQ(&list[c.Index], &added);
        for (size_t i = 1; i < list.Count(); ++i) EXPECT_LT(list[i - 1].Number(), list[i].Number());
    }
    // A deleted number is used again.
    TIdentifierList list(nullptr, u"Item", 16);
    for (int i = 0; i < 5; ++i) list.InsertIdentifier(Named(u"I" + IntToStr(i)));
    // The five inserts took 1000 to 1004, so this opens a gap in the middle, and the next insert
    // has to fill it instead of going on with 1005.
    ASSERT_TRUE(list.DeleteIdentifier(list.FindIdentifier(1002)));
    EXPECT_EQ(list.InsertIdentifier(Named(u"again")).Number(), 1002);
    EXPECT_EQ(list.FixedCount(), 0u);
}

TEST(IdentifierList, NamesCollideIgnoringCaseAndBlanks) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    list.InsertIdentifier(Named(u"abc"));
    TTestDataCommand command({u"x", u"DIMENSION= ABC "});
    TString name;
    EXPECT_FALSE(list.ParseCreate(command, name));
    // The clash is found without regard to case and outer blanks, but the message repeats the
    // value as typed, blanks included, under the kind name given to the list's constructor.
    EXPECT_EQ(command.Output().Lines(), (TStringList{u"Error: Already exists.", u"Dimension= ABC "}));

    // A value of blanks alone counts as empty and gets a single line, without the usual second
    // line that repeats the value.
    TTestDataCommand empty({u"x", u"DIMENSION= "});
    EXPECT_FALSE(list.ParseCreate(empty, name));
    EXPECT_EQ(empty.Output()[0], u"Error: Empty Dimension.");
    TTestDataCommand reserved({u"x", u"DIMENSION=a[b"});
    EXPECT_FALSE(list.ParseCreate(reserved, name));
    EXPECT_EQ(reserved.Output().Lines(), (TStringList{u"Error: Char is reserved: = [ ]", u"Dimension=a[b"}));
}

TEST(IdentifierList, CreateReadsTheCaptionBlock) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    // CAPTION1 comes twice and the later line wins, so the first slot ends as Uno. Captions count
    // from 1 and the arrays from 0, which puts CAPTIONTEXT10 at index 9. CAPTION11 lies past the
    // last slot and must not make the parse fail.
    TTestDataCommand command({u"x", u"DIMENSION=Sales", u"CAPTION1=One\t", u"CAPTION1=Uno", u"CAPTIONTEXT10=T",
                              u"ATTRIBUTE=[Color].[red]", u"STANDARDATTRIBUTE=Color,Size", u"CAPTION11=ignored"});
    TString name;
    TCaptionArray captions;
    TCaptionTextArray texts;
    TAttributeArray attributes;
    TStringList standard;
    ASSERT_TRUE(list.ParseCreate(command, name, captions, texts, attributes, standard));
    EXPECT_EQ(name, u"Sales");
    EXPECT_EQ(captions[0], u"Uno");
    EXPECT_EQ(texts[9], u"T");
    EXPECT_EQ(attributes, (TAttributeArray{{u"Color", u"red"}}));
    EXPECT_EQ(standard, (TStringList{u"Color", u"Size"}));

    TTestDataCommand bad({u"x", u"DIMENSION=S", u"CAPTION2=a=b"});
    EXPECT_FALSE(list.ParseCreate(bad, name, captions));
    // The message says Caption without the 2, so it does not tell which caption was refused.
    EXPECT_EQ(bad.Output().Lines(), (TStringList{u"Error: Char is reserved: = [ ]", u"Caption=a=b"}));
}

TEST(IdentifierList, EditNames) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    TIdentifier& alpha = list.InsertIdentifier(Named(u"Alpha"));
    list.InsertIdentifier(Named(u"Beta"));
    // A new name that differs from the object's own only in case is accepted, while one with an
    // added blank is refused as taken. Without a NAME line the result is the stored spelling,
    // Alpha, and not the typed alpha.
    const struct {
        TStringList Input;
        bool Ok;
        TString Name;
        TStringList Output;
    } cases[] = {
        {{u"x", u"DIMENSION=alpha", u"NAME=ALPHA"}, true, u"ALPHA", {}},
        {{u"x", u"DIMENSION=alpha", u"NAME= Alpha"}, false, u"", {u"Error: Already exists.", u"Dimension= Alpha"}},
        {{u"x", u"DIMENSION=alpha", u"NAME=beta"}, false, u"", {u"Error: Already exists.", u"Dimension=beta"}},
        {{u"x", u"DIMENSION=alpha", u"NAME=Gamma"}, true, u"Gamma", {}},
        {{u"x", u"DIMENSION=alpha"}, true, u"Alpha", {}},
        {{u"x", u"DIMENSION=zeta"}, false, u"", {u"Error: Not found.", u"Dimension=zeta"}},
    };
    for (const auto& c : cases) {
        // ParseEdit hands back the new name without applying it. The cases rely on this: after
        // Gamma was accepted, the next one still finds the object under alpha.
        TTestDataCommand command(c.Input);
        TString name;
        TIdentifier* found = nullptr;
        EXPECT_EQ(list.ParseEdit(command, name, found), c.Ok) << StrToUtf8(c.Input.back());
        if (c.Ok) {
            EXPECT_EQ(found, &alpha);
            EXPECT_EQ(name, c.Name);
        } else {
            EXPECT_EQ(command.Output().Lines(), c.Output);
        }
    }
}

TEST(IdentifierList, EditAttributesStartFromTheObjectUnlessGiven) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    TIdentifier& object = list.InsertIdentifier(Named(u"A"));
    object.AddAttribute(u"Color", u"red");
    TString name;
    TCaptionArray captions;
    TAttributeArray attributes;
    TIdentifier* found;
    TTestDataCommand keep({u"x", u"DIMENSION=A"});
    ASSERT_TRUE(list.ParseEdit(keep, name, captions, attributes, found));
    EXPECT_EQ(attributes, object.Attributes());
    TTestDataCommand replace({u"x", u"DIMENSION=A", u"ATTRIBUTE=[Size].[XL]"});
    ASSERT_TRUE(list.ParseEdit(replace, name, captions, attributes, found));
    // A single ATTRIBUTE line replaces the whole set: Color is gone although the object has it and
    // the array still held it from the parse before.
    EXPECT_EQ(attributes, (TAttributeArray{{u"Size", u"XL"}}));
}

TEST(IdentifierList, CopyAndObjectParsers) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    list.AddIdentifier(Named(u"Fixed", 100));
    TIdentifier& a = list.InsertIdentifier(Named(u"A"));
    TIdentifier& b = list.InsertIdentifier(Named(u"B"));
    TIdentifier* found;

    TTestDataCommand copy({u"x", u"DIMENSION=a"});
    EXPECT_TRUE(list.ParseCopy(copy.Output(), copy.Text(u"Dimension"), u"C", found));
    // Here the new name is compared ignoring case and blanks, so it meets B. The output then holds
    // just this refusal, which also shows that the copy to C wrote no line.
    EXPECT_FALSE(list.ParseCopy(copy.Output(), copy.Text(u"Dimension"), u" b", found));
    EXPECT_EQ(copy.Output().Lines(), (TStringList{u"Error: Already exists.", u"Dimension= b"}));

    TTestDataCommand fixed({u"x", u"DIMENSION=fixed"});
    EXPECT_TRUE(list.ParseIdentifier(fixed, false, found));
    // With true as the second argument a fixed object is refused, and the message gives its stored
    // name, Fixed, where the input said fixed.
    EXPECT_FALSE(list.ParseIdentifier(fixed, true, found));
    EXPECT_EQ(fixed.Output().Lines(), (TStringList{u"Error: Fixed.", u"Dimension=Fixed"}));

    TIdentifierArray many;
    // The parameter may come on several lines, each with a comma list or a bracketed name. The
    // blank line adds nothing, the second A is dropped, and the result comes in list order, A
    // before B, though B was typed first.
    TTestDataCommand lines({u"x", u"DIMENSION=B,A", u"DIMENSION= ", u"DIMENSION=[A]"});
    ASSERT_TRUE(list.ParseIdentifiers(lines, true, many));
    EXPECT_EQ(many, (TIdentifierArray{&a, &b}));
    TTestDataCommand text;
    // The overload that takes a text keeps the typed order instead, so B stays ahead of A; the
    // repeated b is dropped here as well.
    ASSERT_TRUE(list.ParseIdentifiers(text.Output(), u"B,A,b", many));
    EXPECT_EQ(many, (TIdentifierArray{&b, &a}));
    EXPECT_FALSE(list.ParseIdentifiers(text.Output(), u"B,Z", many));
    EXPECT_EQ(text.Output().Lines(), (TStringList{u"Error: Not found.", u"Dimension=Z"}));
}

TEST(IdentifierList, OutputParser) {
    TIdentifierList list(nullptr, u"Table", 16);
    TIdentifier& sales = list.InsertIdentifier(Named(u"Sales"));
    TIdentifier& costs = list.InsertIdentifier(Named(u"Costs"));
    TTestDataCommand command;
    TIdentifierOutputArray out;
    // Up to three bracketed parts stand for the object, its caption and its format. The last entry
    // names Sales again, and the first one stays, so two results remain of three entries.
    ASSERT_TRUE(list.ParseIdentifiersOutput(command.Output(), u"[Sales].[Revenue].[CAPTION1],[costs],[Sales]", out));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Identifier, &sales);
    EXPECT_EQ(out[0].Caption, u"Revenue");
    EXPECT_EQ(out[0].Format, u"CAPTION1");
    EXPECT_EQ(out[1].Identifier, &costs);
    EXPECT_EQ(out[1].Caption, u"costs");  // the name as typed
    EXPECT_EQ(out[1].Format, u"");
    // The array is filled afresh, and an empty caption part falls back to the object's name. Four
    // parts, as in the next call, are refused with one line that does not repeat the text.
    ASSERT_TRUE(list.ParseIdentifiersOutput(command.Output(), u"[Sales].[].[x]", out));
    EXPECT_EQ(out[0].Caption, u"Sales");
    EXPECT_FALSE(list.ParseIdentifiersOutput(command.Output(), u"[a].[b].[c].[d]", out));
    EXPECT_EQ(command.Output().Lines(), (TStringList{u"Error: Invalid name."}));
}

// Runs one listing and returns the names in the order in which the callback saw them. The callback
// also writes one string per object, to match the single field declared on the command. The result
// of ShowListing is passed on through ok when the caller gives a pointer, as an empty vector alone
// does not tell a refusal from a listing without matches.
std::vector<TString> ListingNames(TIdentifierList& list, TStringList input, bool* ok = nullptr) {
    TTestDataCommand command(input);
    command.AddField(u"Name", TFieldKind::fkString);
    command.SetInternal(true);
    std::vector<TString> names;
    const bool result = list.ShowListing(command, [&](TIdentifier& i) {
        names.push_back(i.Name());
        command.WriteString(i.Name());
    });
    if (ok) *ok = result;
    return names;
}

TEST(IdentifierList, Listings) {
    TIdentifierList list(nullptr, u"Dimension", 16);
    for (const char16_t* name : {u"Sales", u"costs", u"Assets", u"Sales Plan"}) list.InsertIdentifier(Named(name));
    EXPECT_EQ(ListingNames(list, {u"x"}), (std::vector<TString>{u"Assets", u"costs", u"Sales", u"Sales Plan"}));
    // The list's own kind name works as a sort key just as NAME does below. Case does not count in
    // the order, so costs falls between Assets and Sales.
    EXPECT_EQ(ListingNames(list, {u"x", u"SORT=DIMENSION.DESC"}),
              (std::vector<TString>{u"Sales Plan", u"Sales", u"costs", u"Assets"}));
    EXPECT_EQ(ListingNames(list, {u"x", u"SORT=NUMBER", u"MAXRECORDS=2"}), (std::vector<TString>{u"Sales", u"costs"}));
    // Zero means no limit.
    EXPECT_EQ(ListingNames(list, {u"x", u"MAXRECORDS=0"}).size(), 4u);
    // The limit counts only the objects that the filter accepts.
    EXPECT_EQ(ListingNames(list, {u"x", u"FIND=sales", u"MAXRECORDS=1", u"SORT=NAME.D"}),
              (std::vector<TString>{u"Sales Plan"}));
    bool ok = true;
    EXPECT_TRUE(ListingNames(list, {u"x", u"SORT=COLOR"}, &ok).empty());
    EXPECT_FALSE(ok);
}

TEST(IdentifierList, BatchDeletes) {
    // 2000 of 10000 rebuild the name index once; 1100 of 50000 (2.2 %) update it object by object.
    for (const auto& [total, remove] : {std::pair{10000, 2000}, std::pair{50000, 1100}, std::pair{50, 7}}) {
        TIdentifierList list(nullptr, u"Item", 1024);
        list.InitLoading();
        for (int i = 0; i < total; ++i) list.InsertIdentifier(Named(u"Item " + IntToStr(i)), true);
        list.CheckLoading();
        ASSERT_EQ(list.Names().Count(), static_cast<size_t>(total));
        TIdentifierArray doomed;
        // The step total / remove spreads the numbers over the whole list: 10000 / 2000 gives
        // 1000, 1005, 1010 and so on, and 50 / 7 gives 1000, 1007 up to 1042. With steps of 5, 45
        // and 7 the extra 1001 is never hit twice, which is why remove + 1 objects go, and Item 2,
        // number 1002, survives.
        for (int i = 0; i < remove; ++i) doomed.push_back(list.FindIdentifier(1000 + i * (total / remove)));
        doomed.push_back(list.FindIdentifier(1001));  // an adjacent one, so runs form
        // 1001 was appended last; sorting by number brings it next to 1000.
        IdentifierSortArray(TIdentifierSort::isNumber, TIdentifierOrder::ioAscending, doomed);
        EXPECT_EQ(list.DeleteIdentifiers(doomed), remove + 1);
        EXPECT_EQ(list.Count(), static_cast<size_t>(total - remove - 1));
        EXPECT_EQ(list.Names().Count(), list.Count());
        EXPECT_EQ(list.NameHash().Count(), static_cast<int32_t>(list.Count()));
        EXPECT_EQ(list.FindNameHashIdentifier(u"Item 0"), nullptr);
        EXPECT_NE(list.FindNameHashIdentifier(u"Item 2"), nullptr);
        for (size_t i = 1; i < list.Names().Count(); ++i)
            ASSERT_LT(StrCompareKey(list.Names()[i - 1]->Name(), list.Names()[i]->Name()), 0);
    }
}

TEST(IdentifierList, LoadingBySlots) {
    TIdentifierList list(nullptr, u"Variable", 16);
    list.Init(3);
    // The second argument is a slot from 0 to 2 and not a number. The slots are filled with rising
    // numbers, as the search by number and for a free one expects an ordered list.
    list.SetIdentifier(Named(u"c", 1000), 0);
    list.SetIdentifier(Named(u"a", 1001), 1);
    list.SetIdentifier(Named(u"b", 1005), 2);
    list.SortNames();
    EXPECT_EQ(list.Names()[0]->Name(), u"a");
    EXPECT_EQ(list.FindIdentifier(1005)->Name(), u"b");
    EXPECT_EQ(list.InsertIdentifier(Named(u"d")).Number(), 1002);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.FindNameHashIdentifier(u"a"), nullptr);
    // After Clear both the name and the number are free again, so numbering restarts at 1000.
    EXPECT_EQ(list.InsertIdentifier(Named(u"a")).Number(), 1000);
}

// An import reserves room for the objects it is about to insert while loading: the list does not
// move while they go in, and a small reservation on a full list still grows it by half at least.
TEST(IdentifierList, ReserveMakesRoomOnceForTheObjectsToCome) {
    TIdentifierList list(nullptr, u"Item", 16);
    list.InsertIdentifier(Named(u"first"));
    list.Reserve(1000, 5000);
    // Taken after Reserve, so any later move of the storage would show as a different pointer.
    const TIdentifierOwner* room = list.List().data();
    for (int i = 0; i < 1000; ++i) list.InsertIdentifier(Named(u"N" + IntToStr(i)), true);
    EXPECT_EQ(list.List().data(), room);
    list.CheckLoading();
    EXPECT_EQ(list.FindNameHashIdentifier(u"n999"), &list[1000]);
    EXPECT_EQ(list.Names().Count(), 1001u);

    // The list is filled up to its capacity first, so that even room for one more forces it to
    // grow. From a capacity of 1001, at least 1501 would be required. The running count in the
    // names keeps them distinct.
    const size_t capacity = list.List().capacity();
    while (list.Count() < capacity) list.InsertIdentifier(Named(u"M" + IntToStr(int64_t(list.Count()))));
    list.Reserve(1, 2);
    EXPECT_GE(list.List().capacity(), capacity + capacity / 2);
}

// The sorted names of a load: a list already in name order stays as it is, with or without the
// caller saying so, and one out of order anywhere, even at its last pair, is sorted.
TEST(IdentifierList, NamesOfALoadAreSortedUnlessInOrderAlready) {
    // The accented name sorts as a letter next to a and before B, and digits are compared one by
    // one, so x10 comes before x2. InOrder is true just for names that really are in order.
    const struct {
        std::vector<const char16_t*> Names;
        bool InOrder;
        std::vector<const char16_t*> Sorted;
    } cases[] = {
        {{u"a", u"B", u"c", u"\u00C4rger", u"d"}, false, {u"a", u"\u00C4rger", u"B", u"c", u"d"}},
        {{u"a", u"\u00C4rger", u"B", u"c", u"d"}, true, {u"a", u"\u00C4rger", u"B", u"c", u"d"}},
        {{u"a", u"\u00C4rger", u"B", u"c", u"d"}, false, {u"a", u"\u00C4rger", u"B", u"c", u"d"}},
        {{u"a", u"b", u"c", u"e", u"D"}, false, {u"a", u"b", u"c", u"D", u"e"}},
        {{u"x10", u"x2", u"X1"}, false, {u"X1", u"x10", u"x2"}},
    };
    for (const auto& c : cases) {
        TIdentifierList list(nullptr, u"Item", 16);
        for (const char16_t* name : c.Names) list.InsertIdentifier(Named(name), true);
        list.CheckLoading(c.InOrder);
        std::vector<TString> sorted;
        for (size_t i = 0; i < list.Names().Count(); ++i) sorted.push_back(list.Names()[i]->Name());
        EXPECT_EQ(sorted, std::vector<TString>(c.Sorted.begin(), c.Sorted.end())) << StrToUtf8(c.Names[0]);
        size_t index;
        for (const char16_t* name : c.Names) EXPECT_NE(list.Names().FindName(name, index), nullptr);
    }
}

}  // namespace
}  // namespace molvex
