/*
 * Empties a control file's parsed record in place, ready for another filling.
 */
#include "environment/aaCDMCtrl.h"

void TaaCDMCTRLData::Clear() {
  for (TStringList* list : {&CONTROL, &SYSTEM0, &SYSTEM1, &SYSTEM2, &COMMON}) list->Clear();
  KakunouDir.clear();
}
