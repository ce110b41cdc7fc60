#pragma once
// The age calculator of the withholding-slip family: a person's age on the judge day of the
// client's year (or on the day of death) and the age class that decides the deductions for
// dependants under the rules of the calculation year. Inputs are set through the setters; the
// age is computed on demand and cached until an input or the client's year changes.

#include <optional>

#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TKanyo;

// The day on which age is judged when nobody has died: 31 December of the client's year, 1
// January of the following year, 31 December of the following year.
enum TJudgeDay : Byte { jd1231, jd0101, jdN1231 };

// Child, specific dependant, elderly, common, dead, young dependant counted for local tax only.
enum TAgeDiv : Byte { adChild, adSp, adOld, adCommon, adDead, adChild_Local };

class TAgeClc : public TY40ClassBase {
  CLASS_INFO(TAgeClc, TY40ClassBase)

 public:
  // Kanyo is not owned; it is read only when an age is computed.
  explicit TAgeClc(TKanyo* Kanyo);
  TAgeClc(const TAgeClc&) = delete;
  TAgeClc& operator=(const TAgeClc&) = delete;
  ~TAgeClc() override;

  // Inputs, cached age and client reference by value. Nothing for nullptr.
  void Assign(const TAgeClc* Source);

  // A zero date-time sets the birthday 1899-12-30; it never empties it.
  TDateTime BirthDay() const { return FBirthDay.DateTime(); }
  void SetBirthDay(TDateTime Value);
  // nullptr or an empty date clears the day of death.
  const TssDate& DeathDay() const { return FDeathDay; }
  void SetDeathDay(const TssDate* Value);
  // For a dependant: the day of death of the employee who supports it.
  const TssDate& DeathDayStf() const { return FDeathDayStf; }
  void SetDeathDayStf(const TssDate* Value);
  TJudgeDay JudgeDay() const { return FJudgeDay; }
  void SetJudgeDay(TJudgeDay Value);

  // Completed years up to the base day; -1 when the base day lies before the birthday or a
  // date is not a valid day; 0 for a calculator whose inputs were never set. EDataInvalid
  // when the client's MakeYear is null and an age must be computed.
  SmallInt Age();
  TAgeDiv AgeDiv();
  // Aged 65 or more.
  bool IsHonninOld();

 private:
  void SetDeathDate(TssDate& Field, const TssDate* Value);
  Integer MakeYear() const;
  bool IsStale() const;
  void FillBaseDay(Integer Year);
  bool IsEarlyDeath() const;
  bool IsDeadBeforeJudgeYear(Integer Year) const;

  bool FIsAlt = false;
  TssDate FBaseDay;
  TssDate FZeikai;
  TKanyo* FKanyo;
  TssDate FBirthDay;
  TssDate FDeathDay;
  TssDate FDeathDayStf;
  TJudgeDay FJudgeDay = jd1231;
  SmallInt FAge = 0;
  // The client's year the cached age was computed for; none before the first computation.
  std::optional<Integer> FAgeYear;
};
