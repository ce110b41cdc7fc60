/*
 * Keeps one folder path and shows it as a list of levels, the deepest highlighted. Painting and
 * double clicks both split the path through Levels, so a line number means the same in each; a
 * changed folder passes through SetDirectory, which normalises it, repaints and then notifies.
 */
#include "platform/vcl/FileCtrl.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Messages.h"

namespace {

constexpr Integer Indent = 10;

}  // namespace

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TCustomControl(owner) {
  SetBounds(Left(), Top(), 145, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetControlStyle({csDoubleClicks, csClickEvents, csOpaque});
}

void TDirectoryListBox::SetDirectory(const String& value) {
  String folder = value;
  if (folder.size() == 2 && folder[1] == u':') folder += u'\\';
  if (folder.size() > 3 && folder.back() == u'\\') folder.pop_back();
  // The comparison minds case, so "c:\" after "C:\" counts as a change.
  if (folder.empty() || folder == FDirectory) return;
  FDirectory = folder;
  Invalidate();
  Change();
}

void TDirectoryListBox::SetDrive(char16_t value) {
  if (value == u'\0') return;
  SetDirectory(String(1, value) + u":\\");
}

void TDirectoryListBox::Change() {
  if (OnChange) OnChange(this);
}

std::vector<String> TDirectoryListBox::Levels() const {
  std::vector<String> levels;
  if (FDirectory.size() < 3) return levels;
  levels.push_back(FDirectory.substr(0, 3));
  String rest = FDirectory.substr(3);
  for (size_t start = 0; start < rest.size();) {
    size_t end = rest.find(u'\\', start);
    if (end == String::npos) end = rest.size();
    // Empty names, as between doubled backslashes, make no level.
    if (end > start) levels.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

String TDirectoryListBox::PathOfLevel(Integer line) const {
  std::vector<String> levels = Levels();
  String path;
  for (Integer i = 0; i <= line && i < static_cast<Integer>(levels.size()); ++i) {
    if (i > 1) path += u'\\';
    path += levels[i];
  }
  return path;
}

void TDirectoryListBox::Paint() {
  TCanvas* canvas = Canvas();
  TRect client = ClientRect();
  canvas->Brush()->SetColor(Color());
  canvas->FillRect(client);
  std::vector<String> levels = Levels();
  for (Integer i = 0; i < static_cast<Integer>(levels.size()); ++i) {
    TRect line{client.Left + 1, client.Top + 1 + i * FItemHeight, client.Right - 1, client.Top + 1 + (i + 1) * FItemHeight};
    bool current = i + 1 == static_cast<Integer>(levels.size());
    canvas->Brush()->SetColor(current ? clHighlight : Color());
    canvas->Font()->SetColor(current ? clHighlightText : Font()->Color());
    canvas->FillRect(line);
    canvas->TextOut(line.Left + 2 + i * Indent, line.Top + 1, levels[i]);
  }
  canvas->Brush()->SetColor(clBtnShadow);
  canvas->FrameRect(client);
}

void TDirectoryListBox::WndProc(TMessage& message) {
  if (message.Msg == WM_LBUTTONDBLCLK) {
    Integer line = (HiSmallInt(message.LParam) - 1) / FItemHeight;
    if (line >= 0 && line < static_cast<Integer>(Levels().size())) SetDirectory(PathOfLevel(line));
  }
  TCustomControl::WndProc(message);
}
