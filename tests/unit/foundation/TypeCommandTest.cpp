/*
 * Checks the display texts of command sets and single enum values against exact strings, so a
 * renamed, reordered or newly hidden name fails here.
 */
#include <gtest/gtest.h>

#include "foundation/TypeCommand.h"

namespace molvex {
namespace {

TEST(TypeCommand, SetTexts) {
    using N = THttpCommandNeeded;
    using K = THttpCommandKind;
    using PP = THttpCommandParameterProperty;
    // The order of the input does not matter: Uid is passed first and comes out last.
    EXPECT_EQ(HttpCommandNeededText({N::cnUid, N::cnSysTechOrAdmin, N::cnAdmin}), u"Admin,SysTech/Admin,Uid");
    EXPECT_EQ(HttpCommandNeededText({}), u"");
    // Kinds are listed in their own display order, not their declaration order.
    EXPECT_EQ(HttpCommandKindSetText({K::ckWeb, K::ckConnect, K::ckNone, K::ckError}), u"None,Connect,Error,Web");
    // ppVisual is in the set but adds nothing to the text.
    EXPECT_EQ(ParameterPropertyText({PP::ppUpper, PP::ppNeeded, PP::ppVisual, PP::ppBrackets}),
              u"Brackets,Needed,Upper");
    // ppObsolete displaces ppUpper, so the text is not simply one name per member.
    EXPECT_EQ(ParameterPropertyText({PP::ppUpper, PP::ppObsolete}), u"Obsolete");
    EXPECT_EQ(
        HttpCommandPropertyText({THttpCommandProperty::cpNoFields, THttpCommandProperty::cpVisualQueryParameters}),
        u"NoFields");
    EXPECT_EQ(HttpCommandEndpointText(THttpCommandEndpoint::ceWellKnown), u".Well-Known");
    // fkNone gives an empty text, unlike ckNone, which is spelled out.
    EXPECT_EQ(FieldKindText(TFieldKind::fkNone), u"");
    EXPECT_EQ(FieldPropertyText({THttpCommandFieldProperty::fpObsolete, THttpCommandFieldProperty::fpDeprecated}),
              u"Deprecated,Obsolete");
    EXPECT_EQ(ParameterKindText(THttpCommandParameterKind::pkText), u"Text");
}

}  // namespace
}  // namespace molvex
