#pragma once
// What a change of a client's yearly input forms does to the client's data: the check of the
// payments before the form of monthly ledgers replaces the form of the payment book, and the
// conversion of the payment slots, the salary-slip totals and the payment rows that runs when
// a client row with a changed form is written.

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y4xFBConnect.h"

// Whether the payments of Kanyo's year database (DBPath\Y40DATA.KFB) allow the change from
// nidBo to nidDaicho: bonuses in at most five months, no month with bonuses of both
// accounting kinds for one employee, no month with two payments of one kind for one
// employee. The first finding answers.
TChgErrCd CheckPaymentsForDaicho(const TKanyo& Kanyo);

// The client's data converted from the old forms to the new ones, the yearly form before the
// social-insurance form; the payment-input form converts nothing. Kanyo's DBPath names the
// year database and Connection is the client controller's own on it. Every row is written on
// Connection, so that a transaction of it holds the whole conversion.
void ConvertForInpDivChange(TKanyo& Kanyo, ZOZConnectDataModule& Connection, TNenInpDiv OldNen,
                            TNenInpDiv NewNen, TShahoInpDiv OldShaho, TShahoInpDiv NewShaho);
