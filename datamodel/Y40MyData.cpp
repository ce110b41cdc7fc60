/*
 * Picks the manager by the constructor's flag, turns on its data manager's full archive check, and
 * asks it for new-data paths.
 */
#include "datamodel/Y40MyData.h"

TMyCommonObj::TMyCommonObj(bool value)
    : FFCIManager(value ? TCIManager::CreateByKaNendo() : std::make_unique<TCIManager>()) {
  FFCIManager->CDMData()->SetFullLzhCheck(true);
}

TMyCommonObj::~TMyCommonObj() = default;

String TMyCommonObj::NewDataPath() const {
  if (!FIsNewData || !FFCIManager || !FFCIManager->CDMData()) return String();
  return FFCIManager->CDMData()->KakunouDir();
}
