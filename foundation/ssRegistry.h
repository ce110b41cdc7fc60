#pragma once
// The platform's registry object with the local-machine root and read/write access by
// default, a key creation that raises a Japanese error, and a key deletion that removes the
// whole tree below the key.

#include "platform/rtl/Types.h"
#include "platform/win/Registry.h"

class TssRegistry : public TRegistry {
  CLASS_INFO(TssRegistry, TRegistry)

 public:
  // Root HKEY_LOCAL_MACHINE, access KEY_READ | KEY_WRITE.
  TssRegistry();
  explicit TssRegistry(REGSAM FAccess);

  // Creates or opens the key below the base key; a failure raises ERegistryException
  // "キー　<Key> の作成に失敗しました".
  bool CreateKey(const String& Key) override;
  // Deletes the key with everything below it; False when it does not exist. An empty name
  // deletes the open key itself, and is refused when no key is open: it would name the root.
  bool DeleteKey(const String& key) override;
  // The platform's move; with Delete on the NT family, the old key is then deleted once more
  // by this class's tree deletion, which removes whatever the move left behind. Nothing
  // moves onto an existing key, and the old key then stays.
  void MoveKey(const String& OldName, const String& NewName, bool Delete) override;

 protected:
  // True unless Key begins with "\".
  static bool IsRelativeKey(const String& Key);

 private:
  void DeleteSubKeys(HKEY key);
};
