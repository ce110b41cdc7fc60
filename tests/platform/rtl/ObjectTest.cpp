/*
 * Checks the class information that CLASS_INFO gives to TObject descendants, and the text
 * conversion behind exception messages. The small hierarchy above the tests supplies both
 * compile-time checks and run-time ancestry queries.
 */
#include "platform/rtl/Object.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"

namespace {

class TBase : public TObject {
  CLASS_INFO(TBase, TObject)
};
class TDerived : public TBase {
  CLASS_INFO(TDerived, TBase)
};
// Without its own class information: it answers as TBase, and may not publish properties.
class TWithoutInfo : public TBase {};

static_assert(HasOwnClassInfo<TObject> && HasOwnClassInfo<TBase> && HasOwnClassInfo<TDerived>);
// Inherited class information does not count as the class's own, although TWithoutInfo derives
// from TBase.
static_assert(!HasOwnClassInfo<TWithoutInfo>);

}  // namespace

TEST(ObjectTest, ClassNameAndAncestry) {
  TDerived d;
  // Asking through a base reference shows that the answer comes from the object, not from the
  // static type.
  TObject& o = d;
  EXPECT_EQ(o.ClassName(), u"TDerived");
  EXPECT_TRUE(o.InheritsFrom(TBase::StaticClass()));
  EXPECT_TRUE(o.InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TBase().InheritsFrom(TDerived::StaticClass()));
}

TEST(ObjectTest, ExceptionMessageRoundTripsThroughUtf8) {
  EInOutError e(u"I/Oエラー (5)", 5);
  EXPECT_STREQ(e.what(), "I/Oエラー (5)");
  EXPECT_EQ(e.ErrorCode(), 5);
  // U+1F600 takes two UTF-16 units and four UTF-8 bytes, so a conversion working unit by unit
  // would break it.
  EXPECT_EQ(Utf8ToString(StringToUtf8(u"a\U0001F600b")), u"a\U0001F600b");
}
