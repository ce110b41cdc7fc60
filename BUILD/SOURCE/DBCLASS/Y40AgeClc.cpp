/*
 * Works out a person's age on a base day and turns it into an age class. The setters raise FIsAlt
 * when a value really changes, and Age() recalculates when that flag is up or the client's year
 * has moved away from the cached one. FillBaseDay picks the base day, with a day of death taking
 * precedence over the judge day. AgeDiv and IsHonninOld both go through Age(), so they share its
 * cache.
 */
#include "BUILD/SOURCE/DBCLASS/Y40AgeClc.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

namespace {

// The age class of the rules before and after the reform of the dependants' deductions.
TAgeDiv RuleA(Integer Age, bool EarlyDeath) {
  if (Age < 16) return EarlyDeath ? adChild : adCommon;
  if (Age <= 22) return adSp;
  if (Age <= 69) return adCommon;
  return adOld;
}

// Differs from RuleA below 19: age 17 is adSp there but adCommon here, or adChild after an early
// death. An age of -1 passes the first test and is classed like a small child.
TAgeDiv RuleB(Integer Age, bool EarlyDeath) {
  if (Age < 16) return adChild_Local;
  if (Age <= 18) return EarlyDeath ? adChild : adCommon;
  if (Age <= 22) return adSp;
  if (Age <= 69) return adCommon;
  return adOld;
}

bool IsRuleB(Integer Year, TJudgeDay JudgeDay) {
  if (Year <= 2009) return false;
  // For 2010 the judge day decides: jdN1231 puts the base day on 31 December 2011, so RuleB
  // already applies.
  if (Year == 2010) return JudgeDay == jdN1231;
  return true;
}

bool SameDay(const TssDate& A, const TssDate& B) {
  // Compare is reached only with two filled dates; two empty dates count as the same day, so
  // clearing an empty field raises no flag.
  if (A.IsEmpty() || B.IsEmpty()) return A.IsEmpty() && B.IsEmpty();
  return A.Compare(B) == 0;
}

}  // namespace

// FZeikai is the limit that IsEarlyDeath compares deaths with.
TAgeClc::TAgeClc(TKanyo* Kanyo) : FKanyo(Kanyo) { FZeikai.SetSeireki(2000, 4, 1); }

TAgeClc::~TAgeClc() = default;

void TAgeClc::Assign(const TAgeClc* Source) {
  if (Source == nullptr || Source == this) return;
  FIsAlt = Source->FIsAlt;
  FBaseDay.Assign(Source->FBaseDay);
  FZeikai.Assign(Source->FZeikai);
  FKanyo = Source->FKanyo;
  FBirthDay.Assign(Source->FBirthDay);
  FDeathDay.Assign(Source->FDeathDay);
  FDeathDayStf.Assign(Source->FDeathDayStf);
  FJudgeDay = Source->FJudgeDay;
  FAge = Source->FAge;
  FAgeYear = Source->FAgeYear;
}

void TAgeClc::SetBirthDay(TDateTime Value) {
  if (Value != 0) {
    if (FBirthDay.IsEmpty() || FBirthDay.DateTime() != Value) {
      FIsAlt = true;
      FBirthDay.SetDateTime(Value);
    }
    return;
  }
  // A zero date-time is a day of its own (1899-12-30), never "no birthday".
  if (FBirthDay.IsEmpty() || FBirthDay.DateTime() != 0) {
    FIsAlt = true;
    FBirthDay.SetSeireki(1899, 12, 30);
  }
}

void TAgeClc::SetDeathDate(TssDate& Field, const TssDate* Value) {
  if (Value == nullptr) {
    FIsAlt = true;
    Field.Clear();
    return;
  }
  if (SameDay(Field, *Value)) return;
  FIsAlt = true;
  Field.Assign(*Value);
}

void TAgeClc::SetDeathDay(const TssDate* Value) { SetDeathDate(FDeathDay, Value); }

void TAgeClc::SetDeathDayStf(const TssDate* Value) { SetDeathDate(FDeathDayStf, Value); }

void TAgeClc::SetJudgeDay(TJudgeDay Value) {
  if (FJudgeDay == Value) return;
  FIsAlt = true;
  FJudgeDay = Value;
}

Integer TAgeClc::MakeYear() const { return FKanyo->MakeYear().AsInteger(); }

bool TAgeClc::IsStale() const {
  if (FIsAlt) return true;
  // A calculator whose age was never computed answers 0 without asking the client.
  return FAgeYear.has_value() && *FAgeYear != MakeYear();
}

void TAgeClc::FillBaseDay(Integer Year) {
  const bool hasDeath = !FDeathDay.IsEmpty();
  const bool hasStfDeath = !FDeathDayStf.IsEmpty();
  if (hasDeath && hasStfDeath) {
    // With both deaths known the earlier one fixes the age.
    FBaseDay.Assign(FDeathDay.Compare(FDeathDayStf) < 0 ? FDeathDay : FDeathDayStf);
  } else if (hasDeath) {
    FBaseDay.Assign(FDeathDay);
  } else if (hasStfDeath) {
    FBaseDay.Assign(FDeathDayStf);
  } else if (FJudgeDay == jd0101) {
    FBaseDay.SetSeireki(Year + 1, 1, 1);
  } else if (FJudgeDay == jdN1231) {
    FBaseDay.SetSeireki(Year + 1, 12, 31);
  } else {
    FBaseDay.SetSeireki(Year, 12, 31);
  }
}

SmallInt TAgeClc::Age() {
  if (!IsStale()) return FAge;
  const Integer year = MakeYear();
  FillBaseDay(year);
  Integer age = -1;
  if (FBirthDay.IsGoodYMD() && FBaseDay.IsGoodYMD()) age = FBirthDay.YearsUntil(FBaseDay);
  // FIsAlt drops only after age and year are stored, so an exception from MakeYear leaves the age
  // stale and the next call tries again.
  FAge = static_cast<SmallInt>(age);
  FAgeYear = year;
  FIsAlt = false;
  return FAge;
}

bool TAgeClc::IsEarlyDeath() const {
  const auto before = [this](const TssDate& Day) {
    // Strictly before: a death on 2000-04-01 itself is not early.
    return !Day.IsEmpty() && Day.Compare(FZeikai) < 0;
  };
  return before(FDeathDayStf) || before(FDeathDay);
}

bool TAgeClc::IsDeadBeforeJudgeYear(Integer Year) const {
  if (FDeathDay.IsEmpty()) return false;
  // For year 2010 and a death on 2010-06-01, jd1231 gives judge year 2010 and the person is not
  // yet adDead; jd0101 gives 2011 and the person is. FDeathDayStf plays no part.
  const Integer judgeYear = FJudgeDay == jd1231 ? Year : Year + 1;
  return FDeathDay.YYYY() < judgeYear;
}

TAgeDiv TAgeClc::AgeDiv() {
  const Integer age = Age();
  const Integer year = MakeYear();
  if (IsDeadBeforeJudgeYear(year)) return adDead;
  const bool earlyDeath = IsEarlyDeath();
  return IsRuleB(year, FJudgeDay) ? RuleB(age, earlyDeath) : RuleA(age, earlyDeath);
}

bool TAgeClc::IsHonninOld() { return Age() >= 65; }
