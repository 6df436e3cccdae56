/*
 * Checks the list of lines that carries a command's input and answer. Value, Ok, Error, AddTab and
 * AddError write lines, while IndexOfName, ValueByName, DeleteName and DeleteUid treat a line as a
 * name and a value split at its first "=". Ok and Error put their line in front of the values,
 * whereas AddError appends.
 */
#include <gtest/gtest.h>

#include "foundation/FormatSettings.h"
#include "foundation/HttpCommandStrings.h"

namespace molvex {
namespace {

TEST(HttpCommandStrings, ErrorsReplaceErrorsButNotValues) {
    THttpCommandStrings out;
    out.Value(u"Dimension", u"Sales");
    out.Error(u"First.");
    EXPECT_EQ(out.Lines(), (TStringList{u"Error: First.", u"Dimension=Sales"}));
    out.Value(u"Item", u"x");
    // An error already leads the list, so this one replaces it and drops both values too; the
    // first error only went in front of the value.
    out.Error(u"Second.");
    EXPECT_EQ(out.Lines(), (TStringList{u"Error: Second."}));
    out.Clear();
    out.Value(u"Records", int32_t(2));
    out.Ok();
    EXPECT_EQ(out.Lines(), (TStringList{u"OK", u"Records=2"}));
}

TEST(HttpCommandStrings, ValueForms) {
    THttpCommandStrings out;
    out.Value(u"B", true);
    out.Value(u"I", int32_t(-4));
    out.Value(u"L", int64_t(1) << 40);
    out.Value(u"D", 0.5);
    out.Value(u"S", u"a=b");
    out.AddTab(u"a\tb\tc");
    out.AddError(u"Late.");
    EXPECT_EQ(out.Lines(),
              (TStringList{u"B=True", u"I=-4", u"L=1099511627776", u"D=0.5", u"S=a=b", u"a->b->c", u"Error: Late."}));
    // Doubles in value lines follow the host's decimal separator.
    TFormatSettings host = HostFormatSettings();
    TFormatSettings german = host;
    german.DecimalSeparator = u',';
    SetHostFormatSettings(german);
    out.Value(u"D", 0.5);
    // The host settings outlive this test, so they are put back before the result is checked.
    SetHostFormatSettings(host);
    EXPECT_EQ(out.Lines().back(), u"D=0,5");
}

TEST(HttpCommandStrings, NamesIgnoreCase) {
    THttpCommandStrings lines;
    lines.Assign({u"ShowItems", u"uid=1", u"Uid=2", u"Line"});
    EXPECT_EQ(lines.IndexOfName(u"UID"), 1);
    EXPECT_EQ(lines.IndexOfName(u"Line"), -1);  // a line without "=" has no name
    // The name ends at the first "=": a line "a=b=c" is named "a", never "a=b".
    THttpCommandStrings named;
    named.Assign({u"x=Uid=1", u"Ui=d=2", u"uid", u"Straße=3", u"STRASSE=4", u"=5", u"Uid=6"});
    EXPECT_EQ(named.IndexOfName(u"x=Uid"), -1);
    EXPECT_EQ(named.IndexOfName(u"Ui"), 1);
    EXPECT_EQ(named.IndexOfName(u"uid"), 6);
    EXPECT_EQ(named.IndexOfName(u"STRAßE"), 3);
    EXPECT_EQ(named.IndexOfName(u""), 5);
    // Only the first match goes: "uid=1" is removed and "Uid=2" stays, which ValueByName finds
    // below.
    lines.DeleteUid();
    EXPECT_EQ(lines.Lines(), (TStringList{u"ShowItems", u"Uid=2", u"Line"}));
    lines.DeleteName(u"missing");
    EXPECT_EQ(lines.Count(), 3u);
    EXPECT_EQ(lines.ValueByName(u"uid"), u"2");
}

}  // namespace
}  // namespace molvex
