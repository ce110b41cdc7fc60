// Renders the message dialog of each style to a PNG file, so that a person can look at them:
//   render_dialogs FOLDER
// The dialogs are shown on a headless screen exactly as Execute shows them, in a Windows
// machine of their own (a temporary prefix), and saved from the window's buffer.

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/ssMsgDlg.h"

namespace {

struct TStyle {
  const char* FileName;
  String Title;
  String Message;
  String SystemName;
  Integer ErrorCode;
  TssMDialogBtnKinds Buttons;
  TssMDialogBtnKind Default;
  TMsgDlgType Icon;
  TColor Colour;
};

const TStyle Styles[] = {
    {"01-information-ok.png", u"確認", u"市区町村コードの修復が終了しました。\r\n修復した社員：12 名", u"復旧ツール", 0,
     {dbkOk}, dbkOk, mtInformation, clBtnFace},
    {"02-error-yellow.png", u"エラー", u"データベースに接続できません。", u"復旧ツール", 3, {dbkOk}, dbkOk, mtError,
     clYellow},
    {"03-confirmation-yes-no-cancel.png", u"", u"変更を保存しますか？", u"", 0, {dbkYes, dbkNo, dbkCancel}, dbkNo,
     mtConfirmation, clBtnFace},
    {"04-warning-abort-retry-ignore.png", u"警告", u"ドライブ A: の準備ができていません。", u"", 12345,
     {dbkAbort, dbkRetry, dbkIgnore}, dbkRetry, mtWarning, clBtnFace},
    {"05-custom-help.png", u"", u"ヘルプだけの指定には「はい」が付きます。", u"", 0, {dbkHelp}, dbkYes, mtCustom,
     clBtnFace},
    {"06-all-twelve-buttons.png", u"", u"すべてのボタン", u"復旧ツール", 7,
     {dbkYes, dbkOk, dbkNo, dbkCancel, dbkAbort, dbkRetry, dbkClose, dbkIgnore, dbkAll, dbkHelp, dbkReInput,
      dbkContinue},
     dbkOk, mtInformation, clBtnFace},
};

TfmMDialog* ShownDialog() {
  for (Integer i = 0; i < Screen()->FormCount(); ++i) {
    auto* dialog = dynamic_cast<TfmMDialog*>(Screen()->Forms(i));
    if (dialog != nullptr && dialog->Visible()) return dialog;
  }
  return nullptr;
}

// Shows the style's dialog and saves its window once it is up; false when the file could not
// be written.
bool Render(const TStyle& style, const std::filesystem::path& file) {
  TssMessageDialog message(nullptr);
  message.SetTitle(style.Title);
  message.SetMsg(style.Message);
  message.SetSystemName(style.SystemName);
  message.SetErrorCode(style.ErrorCode);
  message.SetButtons(style.Buttons);
  message.SetDefaultButton(style.Default);
  message.SetIconType(style.Icon);
  message.SetColor(style.Colour);
  bool saved = false;
  std::uintptr_t timer = SetTimerProc(10, [&] {
    TfmMDialog* dialog = ShownDialog();
    if (dialog == nullptr) return;
    dialog->PaintWindowNow();
    saved = cairo_surface_write_to_png(dialog->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    dialog->SetModalResult(mrOk);
  });
  message.Execute();
  KillTimerProc(timer);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  StartPlatform();
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    TTemporaryPrefix machine;
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    Application()->SetTitle(u"復旧ツール");
    int failures = 0;
    for (const TStyle& style : Styles) {
      const std::filesystem::path file = folder / style.FileName;
      if (Render(style, file)) {
        std::printf("%s\n", file.c_str());
      } else {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        ++failures;
      }
    }
    ResetApplication();
    SetBackend(nullptr);
    return failures == 0 ? 0 : 1;
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
