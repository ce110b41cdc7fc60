/*
 * Checks how an age and an age class follow from a birthday, two possible death days, a judge day
 * and the client's year. The fixture's client supplies the year, and a calculator reads it through
 * the pointer it was built with, so a later SetYear also reaches an existing calculator. Table
 * rows cover the rules by date, and the remaining tests cover the cached age and copying.
 */
#include "BUILD/SOURCE/DBCLASS/Y40AgeClc.h"

#include <gtest/gtest.h>

#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"

namespace {

using namespace dbclass_test;

// A year of 0, as from {}, stands for no date; Date turns it into a default TssDate.
struct TYmd {
  Integer y = 0, m = 0, d = 0;
};

std::unique_ptr<TssDate> Date(TYmd ymd) {
  return ymd.y == 0 ? std::make_unique<TssDate>() : TssDate::CreateFromSeireki(ymd.y, ymd.m, ymd.d);
}

class TAgeClcTest : public ::testing::Test {
 protected:
  void SetYear(Integer year) { kanyo.SetMakeYear(Int(year)); }

  TKanyo kanyo;
};

// The null client shows that without a birthday the answer comes before the year is needed.
TEST(TAgeClcFresh, AnswersZeroWithoutAskingTheClient) {
  TAgeClc calculator(nullptr);
  EXPECT_EQ(calculator.Age(), 0);
  EXPECT_FALSE(calculator.IsHonninOld());
}

TEST_F(TAgeClcTest, AgeAndClassOnTheBaseDay) {
  struct Case {
    const char* what;
    Integer year;
    TJudgeDay judge;
    TYmd birth, death, deathStf;
    SmallInt age;
    TAgeDiv div;
  };
  // An age goes up on the day before the anniversary: by 31 December 2019 a birth on 1 January
  // 1950 gives 70, one on 2 January 69. A death before the base day ends the count, and the
  // earlier of the two death days decides: born 1 April 1949, 1 March 2019 gives 69 where 1 June
  // would give 70.
  const Case cases[] = {
      {"new age on the day before the anniversary", 2019, jd1231, {1950, 1, 1}, {}, {}, 70, adOld},
      {"one day younger", 2019, jd1231, {1950, 1, 2}, {}, {}, 69, adCommon},
      {"rule B below 16", 2015, jd1231, {2000, 6, 10}, {}, {}, 15, adChild_Local},
      {"next year's end", 2015, jdN1231, {2000, 6, 10}, {}, {}, 16, adCommon},
      {"rule A 17", 2009, jd1231, {1992, 6, 1}, {}, {}, 17, adSp},
      {"rule B 17", 2011, jd1231, {1994, 6, 1}, {}, {}, 17, adCommon},
      {"2010 this year: rule A", 2010, jd1231, {1994, 6, 1}, {}, {}, 16, adSp},
      {"2010 January: rule A", 2010, jd0101, {1994, 6, 1}, {}, {}, 16, adSp},
      {"2010 next year: rule B", 2010, jdN1231, {1994, 6, 1}, {}, {}, 17, adCommon},
      {"rule A child without early death", 2009, jd1231, {1995, 6, 1}, {}, {}, 14, adCommon},
      {"rule A child after early death", 2009, jd1231, {1990, 1, 1}, {}, {1999, 5, 1}, 9, adChild},
      {"rule B 18 after early death", 2015, jd1231, {1980, 1, 1}, {}, {1998, 3, 1}, 18, adChild},
      {"died the year before", 2019, jd1231, {1950, 1, 1}, {2018, 5, 1}, {}, 68, adDead},
      {"died during the year", 2019, jd1231, {1949, 3, 2}, {2019, 3, 1}, {}, 70, adOld},
      {"died before next year", 2019, jdN1231, {1949, 3, 2}, {2019, 3, 1}, {}, 70, adDead},
      {"earlier death in DeathDayStf", 2019, jd1231, {1949, 4, 1}, {2019, 6, 1}, {2019, 3, 1}, 69,
       adCommon},
      {"earlier death in DeathDay", 2019, jd1231, {1949, 4, 1}, {2019, 3, 1}, {2019, 6, 1}, 69,
       adCommon},
      {"born after the base day", 2019, jd1231, {2020, 1, 1}, {}, {}, -1, adChild_Local},
      {"born after the base day, rule A", 2009, jd1231, {2010, 1, 1}, {}, {}, -1, adCommon},
  };
  for (const Case& c : cases) {
    SetYear(c.year);
    TAgeClc calculator(&kanyo);
    calculator.SetBirthDay(Date(c.birth)->DateTime());
    // The temporary date is gone after this statement, so the calculator must take its value, not
    // keep the pointer.
    calculator.SetDeathDay(Date(c.death).get());
    calculator.SetDeathDayStf(Date(c.deathStf).get());
    calculator.SetJudgeDay(c.judge);
    EXPECT_EQ(calculator.Age(), c.age) << c.what;
    EXPECT_EQ(calculator.AgeDiv(), c.div) << c.what;
  }
}

TEST_F(TAgeClcTest, ElderlyFrom65) {
  SetYear(2019);
  TAgeClc calculator(&kanyo);
  calculator.SetBirthDay(Date({1954, 12, 31})->DateTime());
  EXPECT_TRUE(calculator.IsHonninOld());
  calculator.SetBirthDay(Date({1955, 1, 2})->DateTime());
  EXPECT_FALSE(calculator.IsHonninOld());
}

// Day 0 is 30 December 1899, hence 120 at the end of 2019 and not the 0 of a calculator without a
// birthday.
TEST_F(TAgeClcTest, ZeroBirthdayIsADayNotNoBirthday) {
  SetYear(2019);
  TAgeClc calculator(&kanyo);
  calculator.SetBirthDay(0);
  EXPECT_EQ(calculator.BirthDay(), 0);
  EXPECT_EQ(calculator.Age(), 120);
}

TEST_F(TAgeClcTest, ChangedInputsAndYearRecompute) {
  SetYear(2019);
  TAgeClc calculator(&kanyo);
  calculator.SetBirthDay(Date({1950, 1, 1})->DateTime());
  EXPECT_EQ(calculator.Age(), 70);
  calculator.SetBirthDay(Date({1950, 1, 1})->DateTime());
  EXPECT_EQ(calculator.Age(), 70);
  calculator.SetBirthDay(Date({1960, 1, 1})->DateTime());
  EXPECT_EQ(calculator.Age(), 60);
  // A new client year alone makes the cached age stale.
  SetYear(2018);
  EXPECT_EQ(calculator.Age(), 59);
  calculator.SetDeathDay(Date({2010, 1, 1}).get());
  EXPECT_EQ(calculator.Age(), 50);
  // Null takes the death day away again, so the count runs on to the end of 2018: 59 instead of
  // 50.
  calculator.SetDeathDay(nullptr);
  EXPECT_EQ(calculator.Age(), 59);
}

TEST_F(TAgeClcTest, AssignCopiesInputsAndCachedAge) {
  SetYear(2019);
  TAgeClc source(&kanyo);
  source.SetBirthDay(Date({1950, 1, 1})->DateTime());
  source.SetDeathDayStf(Date({2019, 6, 1}).get());
  source.SetJudgeDay(jdN1231);
  ASSERT_EQ(source.Age(), 69);
  TAgeClc copy(nullptr);
  copy.Assign(&source);
  // Assigning itself or null must leave the copy as it was, which the expectations below confirm.
  copy.Assign(&copy);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Age(), 69);
  EXPECT_EQ(copy.JudgeDay(), jdN1231);
  EXPECT_EQ(copy.DeathDayStf().Compare(*Date({2019, 6, 1})), 0);
  EXPECT_EQ(copy.AgeDiv(), adCommon);
}

}  // namespace
