/*
 * Pins down the rules of a nullable number that holds either an integer or a currency amount: when
 * it raises, when it reports a change and which kind a calculation leaves behind. The helpers
 * build numbers of one kind and turn an expected exception into its message. Comparing an integer
 * with a currency amount raises, while arithmetic accepts mixed kinds and stores its result in the
 * left operand. Failing calls are often followed by a read, because the old value has to survive
 * them.
 */
#include "foundation/QvNum.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Currency Amount(long double value) { return Currency::FromFloat(value); }

TQvNum Int(Integer value) {
  TQvNum n;
  n.SetAsInteger(value);
  return n;
}

TQvNum Curr(long double value) {
  TQvNum n;
  n.SetAsCurrency(Amount(value));
  return n;
}

// Returns the message of an E raised by the action, or a marker text if nothing was raised, so a
// missing exception shows up as a text mismatch. An exception of another type passes through to
// the test framework.
template <typename E>
String MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const E& e) {
    return e.Message();
  }
  return u"(nothing raised)";
}

}  // namespace

TEST(QvNumTest, NewNumberIsNullAndUnchanged) {
  TQvNum n;
  EXPECT_TRUE(n.IsNull());
  EXPECT_EQ(n.Kind(), pnkUnAssigned);
  EXPECT_FALSE(n.IsAlt());
  EXPECT_EQ(MessageOf<EDataInvalid>([&] { (void)n.AsInteger(); }),
            u"Data Invalid\rCurrentDataType : UnAssingned");
  EXPECT_EQ(n.FormatData(u"%d"), u"");
}

TEST(QvNumTest, SettersMarkChangesOnlyWhenTheValueChanges) {
  TQvNum n;
  int changes = 0;
  n.OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, &n);
    ++changes;
  };
  n.SetAsInteger(5);
  EXPECT_TRUE(n.IsAlt());
  EXPECT_EQ(changes, 1);
  // The flag is lowered by hand so that setting the same 5 again can be seen to leave it down.
  n.SetIsAlt(false);
  n.SetAsInteger(5);
  EXPECT_FALSE(n.IsAlt());
  EXPECT_EQ(changes, 1);
  // A setter does not switch the kind: a number holding an integer refuses a currency amount and
  // keeps its 5.
  EXPECT_EQ(MessageOf<EDataInvalid>([&] { n.SetAsCurrency(Amount(1)); }), u"Data Invalid\rCurrentDataType : Integer");
  EXPECT_EQ(n.AsInteger(), 5);

  n.Clear();
  EXPECT_EQ(changes, 2);
  n.SetIsAlt(false);
  // Clearing a number that is already null is no change, so neither the flag nor the counter
  // moves.
  n.Clear();
  EXPECT_FALSE(n.IsAlt());
  EXPECT_EQ(changes, 2);
}

TEST(QvNumTest, RangeCheckKeepsTheOldValue) {
  TQvNum n;
  n.SetMin(Amount(0));
  n.SetMax(Amount(999));
  n.SetAsInteger(10);
  EXPECT_THROW(n.SetAsInteger(1000), EOutOfRange);
  EXPECT_EQ(n.AsInteger(), 10);

  TQvNum onlyMax;
  onlyMax.SetMax(Amount(999));
  // Setting only a maximum puts a lower limit in force as well: -1 is refused although SetMin was
  // not called.
  EXPECT_EQ(MessageOf<EOutOfRange>([&] { onlyMax.SetAsInteger(-1); }), u"Out Of Range");
  EXPECT_TRUE(onlyMax.IsNull());

  // Clear drops the limits together with the value, which is why 5000 passes afterwards. A caller
  // that still wants the limits has to set them again.
  n.Clear();
  EXPECT_FALSE(n.RangeCheckOn());
  n.SetAsInteger(5000);
  EXPECT_EQ(n.AsInteger(), 5000);
}

TEST(QvNumTest, CompareRefusesMixedKinds) {
  // Both sides are worth 3, yet the kinds differ, so the comparison raises instead of converting.
  EXPECT_THROW(Int(3).Compare(Curr(3)), EDataInvalid);
  EXPECT_THROW(Curr(3).Compare(Int(3)), EDataInvalid);
  // Null takes part in a comparison as zero.
  EXPECT_EQ(TQvNum().Compare(Int(0)), 0);
  EXPECT_EQ(Int(2).Compare(Int(3)), -1);
  EXPECT_EQ(Curr(3.5).Compare(Curr(3.25)), 1);
}

TEST(QvNumTest, ArithmeticResultKinds) {
  TQvNum a = Int(2);
  const TQvNum half = Curr(1.5);
  // Integer 2 plus currency 1.5 turns the left operand into a currency number of 3.5.
  EXPECT_EQ(a.AddNum(&half), Amount(3.5));
  EXPECT_EQ(a.Kind(), pnkCurr);

  TQvNum nulls;
  TQvNum other;
  // The returned zero does not tell a null sum from a real one; only IsNull on the left operand
  // does.
  EXPECT_EQ(nulls.AddNum(&other), Currency());
  EXPECT_TRUE(nulls.IsNull());

  TQvNum i = Int(7);
  const TQvNum nine = Int(9);
  EXPECT_EQ(i.SubtractNum(&nine), Amount(-2));
  // Two integers stay an integer when subtracted, though the result is handed back as Currency.
  EXPECT_EQ(i.AsInteger(), -2);
  // A missing operand returns zero and leaves the number at -2.
  EXPECT_EQ(i.AddNum(nullptr), Currency());
  EXPECT_EQ(i.AsInteger(), -2);

  TQvNum product = Int(3);
  const TQvNum two = Int(2);
  EXPECT_EQ(product.MultiplyNum(&two), Amount(6));
  // A product is currency even when both factors are integers, unlike a difference.
  EXPECT_EQ(product.Kind(), pnkCurr);

  TQvNum byNull = Int(3);
  TQvNum none;
  EXPECT_EQ(byNull.MultiplyNum(&none), Currency());
  EXPECT_EQ(byNull.Kind(), pnkCurr);
}

TEST(QvNumTest, ProductsAndQuotientsRoundTiesToEven) {
  struct Case {
    Int64 a, b;  // raw ten-thousandths
    bool divide;
    Int64 expected;
  };
  // Multiplying works on raw values: 3 x 5000 / 10000 is 1.5, a tie that goes to the even 2, and 1
  // x 5000 / 10000 is 0.5, which goes to 0 where rounding half up would give 1. The quotients are
  // no ties: 3333.3 goes down and 6666.7 goes up.
  const Case cases[] = {
      {3, 5000, false, 2},   // 0.0003 x 0.5 = 0.00015
      {1, 5000, false, 0},   // 0.0001 x 0.5 = 0.00005
      {10000, 30000, true, 3333},
      {20000, 30000, true, 6667},
  };
  for (const Case& c : cases) {
    TQvNum a;
    a.SetAsCurrency(Currency::FromRaw(c.a));
    TQvNum b;
    b.SetAsCurrency(Currency::FromRaw(c.b));
    const Currency result = c.divide ? a.DivideNum(&b) : a.MultiplyNum(&b);
    EXPECT_EQ(result.Raw, c.expected) << c.a << (c.divide ? " / " : " x ") << c.b;
  }
}

TEST(QvNumTest, FailedDivisionLeavesTheNumberUnchanged) {
  TQvNum a = Int(4);
  TQvNum zero = Int(0);
  // A non-zero number over zero and zero over zero raise different exceptions, as in
  // floating-point arithmetic. The kind stays integer as well, so nothing is converted before the
  // failure shows.
  EXPECT_THROW(a.DivideNum(&zero), EZeroDivide);
  EXPECT_EQ(a.Kind(), pnkInt);
  EXPECT_EQ(a.AsInteger(), 4);

  TQvNum z = Int(0);
  EXPECT_THROW(z.DivideNum(&zero), EInvalidOp);
  EXPECT_EQ(z.AsInteger(), 0);
}

TEST(QvNumTest, Conversions) {
  TQvNum c = Curr(-2.7);
  // The fraction is cut off towards zero; rounding down would give -3. The number itself becomes
  // the integer -2.
  EXPECT_EQ(c.ToInt(), -2);
  EXPECT_EQ(c.AsInteger(), -2);

  TQvNum i = Int(4);
  // For a number that is already an integer the result is 0 while the value stays 4, so read
  // AsInteger for the value.
  EXPECT_EQ(i.ToInt(), 0);
  EXPECT_EQ(i.AsInteger(), 4);
  EXPECT_EQ(i.ToCurr(), Amount(4));
  EXPECT_EQ(i.Kind(), pnkCurr);

  TQvNum big = Curr(3000000000.0L);
  // Three thousand million exceeds the 32-bit limit of 2147483647, and the number keeps its
  // currency value.
  EXPECT_THROW(big.ToInt(), ERangeError);
  EXPECT_EQ(big.AsCurrency(), Amount(3000000000.0L));
}

TEST(QvNumTest, StepsReturnOldOrNewValue) {
  TQvNum n = Int(7);
  // The Aft form returns the value before the step and the Bfr form the value after it: 7 is
  // returned while 8 is stored, then 8 steps down and 7 is returned.
  EXPECT_EQ(n.IncAft(), 7);
  EXPECT_EQ(n.AsInteger(), 8);
  EXPECT_EQ(n.DecBfr(), 7);
  EXPECT_THROW(TQvNum().IncBfr(), EDataInvalid);
  TQvNum top = Int(2147483647);
  EXPECT_THROW(top.Inc(), EIntOverflow);
  EXPECT_EQ(top.AsInteger(), 2147483647);
}

TEST(QvNumTest, AbsoluteValueAndFloatComparisons) {
  TQvNum n = Int(-3);
  EXPECT_EQ(n.ChgAbsoluteValue(), Amount(3));
  EXPECT_EQ(n.AsInteger(), 3);
  // The first argument decides whether equality counts: 3 against 3 is true with it and false
  // without.
  EXPECT_TRUE(n.Greater(true, 3));
  EXPECT_FALSE(n.Greater(false, 3));
  EXPECT_TRUE(n.Less(false, 3.5));
  EXPECT_TRUE(n.Equal(3));
  EXPECT_TRUE(TQvNum().Equal(0));
}

TEST(QvNumTest, AssignCopiesStateButNotTheListener) {
  TQvNum source = Int(9);
  source.SetMax(Amount(10));
  source.SetROnly(true);
  int changes = 0;
  TQvNum target;
  target.OnChange = [&](TObject*) { ++changes; };
  target.Assign(source);
  EXPECT_EQ(target.AsInteger(), 9);
  EXPECT_TRUE(target.ROnly());
  EXPECT_TRUE(target.IsAlt());
  EXPECT_TRUE(target.RangeCheckOn());
  // Assign brings over the value, limits, read-only mark and changed flag without calling the
  // target's own listener.
  EXPECT_EQ(changes, 0);
  // The copied maximum of 10 refuses 11, and the read-only mark does not get in first with another
  // exception.
  EXPECT_THROW(target.SetAsInteger(11), EOutOfRange);
}

TEST(QvNumTest, FormatData) {
  EXPECT_EQ(Int(7).FormatData(u"%.5d"), u"00007");
  EXPECT_EQ(Curr(1.5).FormatData(u"%.1f"), u"1.5");
}
