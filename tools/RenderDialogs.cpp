// Renders the message dialog of each style, and the screen components in their main states,
// to PNG files, so that a person can look at them:
//   render_dialogs FOLDER
// The dialogs are shown on a headless screen exactly as Execute shows them, the components on
// a form of their own, in a Windows machine of their own (a temporary prefix), and saved from
// the window's buffer.

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/ssAnimat.h"
#include "screen/ssCustom.h"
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

// One mask edit in a state: its text, then what the state does to it.
struct TEditState {
  String Label;
  String Text;
  std::function<void(TssCustomMaskEdit&)> Apply;
};

const std::vector<TEditState>& EditStates() {
  static const std::vector<TEditState> states = {
      {u"空", u"", nullptr},
      {u"入力済み", u"東京都千代田区", nullptr},
      {u"選択中", u"13101 千代田区", [](TssCustomMaskEdit& edit) {
         edit.SetFocus();
         edit.SetSelStart(6);
         edit.SetSelLength(4);
       }},
      {u"読み取り専用", u"131016", [](TssCustomMaskEdit& edit) { edit.SetReadOnly(true); }},
      {u"無効", u"131016", [](TssCustomMaskEdit& edit) { edit.SetEnabled(false); }},
  };
  return states;
}

bool RenderMaskEdits(const std::filesystem::path& file) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(u"TssCustomMaskEdit");
  form->SetBoundsRect(Bounds(100, 100, 340, 40 + 30 * static_cast<Integer>(EditStates().size())));
  Integer top = 10;
  std::vector<std::pair<TssCustomMaskEdit*, const TEditState*>> edits;
  for (const TEditState& state : EditStates()) {
    auto* label = NewComponent<TLabel>(form);
    label->SetParent(form);
    label->SetBounds(10, top + 4, 100, 16);
    label->SetCaption(state.Label);
    auto* edit = NewComponent<TssCustomMaskEdit>(form);
    edit->SetParent(form);
    edit->SetBounds(120, top, 200, 22);
    edit->SetText(state.Text);
    edits.push_back({edit, &state});
    top += 30;
  }
  form->Show();
  for (auto& [edit, state] : edits) {
    if (state->Apply) state->Apply(*edit);
  }
  form->PaintWindowNow();
  bool saved = cairo_surface_write_to_png(form->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
  form->Release();
  return saved;
}

TForm* NewPictureForm(const String& caption, const TRect& bounds) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(caption);
  form->SetBoundsRect(bounds);
  form->SetColor(clBtnFace);
  return form;
}

TLabel* NewCaption(TForm* form, const String& text, Integer left, Integer top) {
  auto* label = NewComponent<TLabel>(form);
  label->SetParent(form);
  label->SetBounds(left, top, 90, 16);
  label->SetCaption(text);
  return label;
}

bool SaveForm(TForm* form, const std::filesystem::path& file) {
  form->Show();
  form->PaintWindowNow();
  const bool saved = cairo_surface_write_to_png(form->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
  form->Release();
  return saved;
}

// Every standard clip in a row, at four frames of its play, and a closed control.
bool RenderAnimations(const std::filesystem::path& file) {
  const Integer frames[] = {1, 4, 7, 10};
  TForm* form = NewPictureForm(u"TssAnimate", Bounds(100, 100, 560, 600));
  for (Integer value = aviFindFolder; value <= aviDeleteFile + 1; ++value) {
    const Integer top = 8 + (value - 1) * 62;
    const bool closed = value > aviDeleteFile;
    NewCaption(form, closed ? String(u"aviNone") : u"#" + IntToStr(CommonAVIResourceNumber(TCommonAVI(value))), 8,
               top + 20);
    for (Integer column = 0; column < 4; ++column) {
      auto* animate = NewComponent<TssAnimate>(form);
      animate->SetParent(form);
      animate->SetLeft(70 + column * 115);
      animate->SetTop(top);
      animate->SetCommonAVI(closed ? aviNone : TCommonAVI(value));
      animate->Seek(frames[column]);
    }
  }
  return SaveForm(form, file);
}

struct TComponentPicture {
  const char* FileName;
  bool (*Render)(const std::filesystem::path& file);
};

const TComponentPicture ComponentPictures[] = {
    {"10-mask-edit.png", RenderMaskEdits},
    {"20-animate.png", RenderAnimations},
};

bool Written(bool saved, const std::filesystem::path& file) {
  if (saved) {
    std::printf("%s\n", file.c_str());
  } else {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
  }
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
      if (!Written(Render(style, file), file)) ++failures;
    }
    for (const TComponentPicture& picture : ComponentPictures) {
      const std::filesystem::path file = folder / picture.FileName;
      if (!Written(picture.Render(file), file)) ++failures;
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
