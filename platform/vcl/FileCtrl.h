#pragma once
// The platform's folder list: the folders of a path of the Windows machine from its drive's
// root down, one a line and each indented one step more; a double click on a line moves to
// that folder. Directory and Drive are the path's (a Windows path such as "C:\users\Public").

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"

class TDirectoryListBox : public TCustomControl {
  CLASS_INFO(TDirectoryListBox, TCustomControl)

 public:
  explicit TDirectoryListBox(TComponent* owner);

  const String& Directory() const { return FDirectory; }
  // A new folder raises the folder-change notification.
  void SetDirectory(const String& value);
  char16_t Drive() const { return FDirectory.empty() ? u'\0' : FDirectory[0]; }
  // Moves to the drive's root.
  void SetDrive(char16_t value);
  Integer ItemHeight() const { return FItemHeight; }

  TNotifyEvent OnChange;

 protected:
  // The folder changed.
  virtual void Change();
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  // The path's folders from the root: "C:\", then each name.
  std::vector<String> Levels() const;
  // The path of the folder on a line.
  String PathOfLevel(Integer line) const;

  String FDirectory = u"C:\\";
  Integer FItemHeight = 16;
};
