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
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/libs/StartPlatform.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssStringGrid.h"
#include "screen/ssAnimat.h"
#include "screen/ssCombo.h"
#include "screen/ssCustom.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssMsgDlg.h"
#include "screen/ssMsgLbl.h"
#include "tests/fixtures/MessageDialogStyle.h"

namespace {

// One dialog picture: the file it is saved to and the settings that ApplyStyle puts on the dialog.
struct TStyle {
  const char* FileName;
  fixtures::TMessageDialogStyle Dialog;
};

// The rows leave out the braces around Dialog: the values after the file name fill its members in
// their declared order, so a member added or moved in the fixture changes what each value here
// means.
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

// The form that Execute shows is not handed to Render, so it is picked out of the screen's forms
// by its type. Null as long as no such form is visible.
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
  fixtures::ApplyStyle(message, style.Dialog);
  bool saved = false;
  // Execute does not return before the dialog is closed, so the saving and the closing are done
  // from a timer that is set before it and fires while the dialog is up.
  std::uintptr_t timer = SetTimerProc(10, [&] {
    TfmMDialog* dialog = ShownDialog();
    // A tick that comes before the dialog is visible does nothing and leaves the work to a later
    // one.
    if (dialog == nullptr) return;
    dialog->PaintWindowNow();
    saved = cairo_surface_write_to_png(dialog->Surface(), file.c_str()) == CAIRO_STATUS_SUCCESS;
    // Ends the modal loop whatever buttons the dialog has, and also when the save failed, so that
    // a file that cannot be written does not leave the program waiting.
    dialog->SetModalResult(mrOk);
  });
  message.Execute();
  // The callback refers to this call's variables, so the timer must be gone before they are.
  KillTimerProc(timer);
  return saved;
}

// One mask edit in a state: its text, then what the state does to it.
struct TEditState {
  String Label;
  String Text;
  // Null when the text alone makes the state. RenderMaskEdits calls it after showing the form,
  // because an edit cannot take the focus before.
  std::function<void(TssCustomMaskEdit&)> Apply;
};

// The list is static because RenderMaskEdits keeps pointers to its entries between building the
// edits and applying their states.
const std::vector<TEditState>& EditStates() {
  static const std::vector<TEditState> states = {
      {u"空", u"", nullptr},
      {u"入力済み", u"東京都千代田区", nullptr},
      {u"選択中", u"13101 千代田区", [](TssCustomMaskEdit& edit) {
         edit.SetFocus();
         // The five digits and the space come first, so the selection of four characters from
         // position 6 covers 千代田区.
         edit.SetSelStart(6);
         edit.SetSelLength(4);
       }},
      {u"読み取り専用", u"131016", [](TssCustomMaskEdit& edit) { edit.SetReadOnly(true); }},
      {u"無効", u"131016", [](TssCustomMaskEdit& edit) { edit.SetEnabled(false); }},
  };
  return states;
}

// Runs in two passes over the same states: the first creates the labels and edits with their
// texts, the second, on the shown form, sets focus, selection, read-only and disabled. The picture
// is painted and saved after both.
bool RenderMaskEdits(const std::filesystem::path& file) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(u"TssCustomMaskEdit");
  // Each state adds one row of 30 pixels, so the form's height follows the list without a change
  // here.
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

// Makes an empty form by the constructor that loads no stored layout, so what the picture shows is
// what the caller adds. The application owns it until SaveForm releases it.
TForm* NewPictureForm(const String& caption, const TRect& bounds) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  form->SetCaption(caption);
  form->SetBoundsRect(bounds);
  form->SetColor(clBtnFace);
  return form;
}

// Returns the label so that a caller can adjust it, as RenderRows does to widen it from 90 to 120
// pixels.
TLabel* NewCaption(TForm* form, const String& text, Integer left, Integer top) {
  auto* label = NewComponent<TLabel>(form);
  label->SetParent(form);
  label->SetBounds(left, top, 90, 16);
  label->SetCaption(text);
  return label;
}

// The common end of the form pictures. A caller that needed the form on screen earlier, to apply
// its states, may have shown it already. The form is released whether or not the save succeeded,
// so neither it nor its controls may be used afterwards.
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
  // The loop takes one step past the last clip; that extra value stands for the closed control and
  // is not looked up as a clip.
  for (Integer value = aviFindFolder; value <= aviDeleteFile + 1; ++value) {
    // aviFindFolder is 1, so the first row begins at 8, the second at 8 + 62 = 70.
    const Integer top = 8 + (value - 1) * 62;
    const bool closed = value > aviDeleteFile;
    NewCaption(form, closed ? String(u"aviNone") : u"#" + IntToStr(CommonAVIResourceNumber(TCommonAVI(value))), 8,
               top + 20);
    for (Integer column = 0; column < 4; ++column) {
      auto* animate = NewComponent<TssAnimate>(form);
      animate->SetParent(form);
      // The four columns begin at 70, 185, 300 and 415. Only the place is set; the size is left to
      // the control.
      animate->SetLeft(70 + column * 115);
      animate->SetTop(top);
      animate->SetCommonAVI(closed ? aviNone : TCommonAVI(value));
      // Each of the four controls is sent to a frame of its own, so one row shows the clip at
      // several moments. The closed row gets the same call without a clip.
      animate->Seek(frames[column]);
    }
  }
  return SaveForm(form, file);
}

// A key to a control, with Shift held around it when asked.
void PressKey(TWinControl& control, Word key, bool shift) {
  // A key message does not say whether Shift is down; a control learns that from the key state, so
  // it is set before the message and taken back afterwards, or the next key would count as shifted
  // too.
  if (shift) SetKeyState(VK_SHIFT, true);
  control.Perform(WM_KEYDOWN, key, 1);
  // The two high bits mark a key that was down and is now released; the low 1 is the repeat count.
  control.Perform(WM_KEYUP, key, 0xC0000001);
  if (shift) SetKeyState(VK_SHIFT, false);
}

// One message label in a state: its settings, then what the state does to it.
struct TLabelState {
  String Caption;
  // Called before the label gets its lines; null keeps the defaults.
  std::function<void(TssMessageLabel&)> Set;
  // Called after the first paint, when the label has its window and can take focus, keys and
  // scrolling; null when Set alone makes the state.
  std::function<void(TssMessageLabel&)> Apply;
};

const std::vector<TLabelState>& LabelStates() {
  static const std::vector<TLabelState> states = {
      {u"折り返し", nullptr, nullptr},
      {u"選択中", nullptr,
       [](TssMessageLabel& label) {
         label.SetFocus();
         // This key goes without Shift and so moves the place where the selection begins; the
         // three after it hold Shift and extend the selection from there.
         PressKey(label, VK_RIGHT, false);
         for (int i = 0; i < 2; ++i) PressKey(label, VK_DOWN, true);
         PressKey(label, VK_RIGHT, true);
       }},
      {u"縦スクロール", [](TssMessageLabel& label) { label.SetScrollBar(ssVertical); },
       [](TssMessageLabel& label) { label.Perform(WM_VSCROLL, SB_LINEDOWN, 0); }},
      {u"ピッチ 3・折り返しなし",
       [](TssMessageLabel& label) {
         label.SetScrollBar(ssHorizontal);
         label.SetWordWrap(false);
         label.SetPitch(3);
       },
       nullptr},
      {u"枠なし・行間 6",
       [](TssMessageLabel& label) {
         label.SetBorderStyle(bsNone);
         label.SetLineSpacing(6);
       },
       nullptr},
  };
  return states;
}

// Gives every label the same five lines, so that the pictures differ by their settings alone. The
// order is settings, text, first paint, then the actions of each state.
bool RenderMessageLabels(const std::filesystem::path& file) {
  const std::vector<String> message = {u"市区町村コードを修復しています。", u"しばらくお待ちください。",
                                       u"修復した社員：12 名", u"修復できなかった社員：0 名", u"終了後に確認してください。"};
  // The 5 is the number of label states, so a state added to LabelStates needs it raised. Now the
  // height is 590 and the last label ends at 8 + 4 * 110 + 100 = 548.
  TForm* form = NewPictureForm(u"TssMessageLabel", Bounds(100, 100, 430, 40 + 110 * 5));
  Integer top = 8;
  std::vector<std::pair<TssMessageLabel*, const TLabelState*>> labels;
  for (const TLabelState& state : LabelStates()) {
    NewCaption(form, state.Caption, 8, top + 40);
    auto* label = NewComponent<TssMessageLabel>(form);
    label->SetParent(form);
    label->SetBounds(130, top, 280, 100);
    // Leaves 25 pixels free at the right and at the bottom of the label's 280 by 100.
    label->ClipRect()->SetRect(Rect(5, 5, 255, 75));
    if (state.Set) state.Set(*label);
    for (const String& line : message) label->Lines()->Add(line);
    label->EndUpdate();
    labels.push_back({label, &state});
    top += 110;
  }
  form->Show();
  form->PaintWindowNow();  // the labels make their windows (and scroll bars) as they first paint
  for (auto& [label, state] : labels) {
    if (state->Apply) state->Apply(*label);
  }
  // Paints a second time, now with the selection and the scrolled text in place.
  return SaveForm(form, file);
}

// A form with one labelled component per row, each brought to its state, then saved.
struct TRow {
  String Label;
  // The form passed in becomes the control's owner, so releasing the form frees the control as
  // well.
  std::function<TWinControl*(TForm*)> Make;
  // May be null, as for the first drive combo box, which is shown just as it was made.
  std::function<void(TWinControl*)> Apply;
};

// Keeps creation and state apart: all rows are built and the form shown before the first Apply,
// since focus and dropped lists need a visible window. Rows are 34 pixels apart, and the caller's
// height must hold them all.
bool RenderRows(const String& caption, const std::vector<TRow>& rows, Integer height,
                const std::filesystem::path& file) {
  TForm* form = NewPictureForm(caption, Bounds(100, 100, 460, height));
  std::vector<std::pair<TWinControl*, const TRow*>> made;
  Integer top = 10;
  for (const TRow& row : rows) {
    NewCaption(form, row.Label, 10, top + 4)->SetWidth(120);
    TWinControl* control = row.Make(form);
    control->SetParent(form);
    control->SetBounds(140, top, 240, 22);
    // Remembers which row made the control; rows belongs to the caller and does not change
    // meanwhile.
    made.push_back({control, &row});
    top += 34;
  }
  form->Show();
  for (auto& [control, row] : made) {
    if (row->Apply) row->Apply(control);
  }
  return SaveForm(form, file);
}

// The visible argument decides only whether the numbers are displayed; selecting by number is on
// either way. With eleven entries, two-digit numbers occur as well.
TssComboBox* NumberedCombo(TForm* form, bool visible) {
  auto* combo = NewComponent<TssComboBox>(form);
  for (Integer i = 1; i <= 11; ++i) combo->Items()->Add(u"市区町村 " + IntToStr(i));
  combo->SetNumberSelect(true);
  combo->SetNumberVisible(visible);
  return combo;
}

// Uses the style with an edit field, so its text need not be one of the two entries.
TssComboBox* EditableCombo(TForm* form) {
  auto* combo = NewComponent<TssComboBox>(form);
  combo->SetStyle(csDropDown);
  combo->Items()->Add(u"東京都");
  combo->Items()->Add(u"大阪府");
  return combo;
}

bool RenderComboStates(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"番号付き", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) { static_cast<TssComboBox*>(c)->SetItemIndex(9); }},
      {u"番号なしの表示", [](TForm* f) { return NumberedCombo(f, false); },
       [](TWinControl* c) { static_cast<TssComboBox*>(c)->SetItemIndex(2); }},
      {u"入力中 (背景色)", [](TForm* f) { return EditableCombo(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetText(u"東京都千代田区");
         // The single SetFocus among these rows, so the focus is still here when the picture is
         // painted.
         combo->SetFocus();
       }},
      {u"読み取り専用", [](TForm* f) { return EditableCombo(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetText(u"大阪府");
         combo->SetReadOnly(true);
       }},
      {u"無効", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) {
         // The entry is chosen first, so the disabled combo shows a selected text and not an empty
         // field.
         static_cast<TssComboBox*>(c)->SetItemIndex(0);
         c->SetEnabled(false);
       }},
  };
  return RenderRows(u"TssComboBox", rows, 220, file);
}

// Has one row and a taller form than that row needs; the list is opened after its width and
// selection are set.
bool RenderComboDropped(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"番号の一覧", [](TForm* f) { return NumberedCombo(f, true); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssComboBox*>(c);
         combo->SetDropDownWidth(300);
         combo->SetItemIndex(10);
         combo->SetFocus();
         combo->SetDroppedDown(true);
       }},
  };
  return RenderRows(u"TssComboBox (一覧)", rows, 260, file);
}

// Shows one combo box untouched and one with its list open. The second takes removable, remote and
// CD-ROM drives in beside the hard disks and selects D, which main has mapped.
bool RenderDriveCombo(const std::filesystem::path& file) {
  const std::vector<TRow> rows = {
      {u"ドライブ", [](TForm* f) { return NewComponent<TssDriveComboBox>(f); }, nullptr},
      {u"一覧", [](TForm* f) { return NewComponent<TssDriveComboBox>(f); },
       [](TWinControl* c) {
         auto* combo = static_cast<TssDriveComboBox*>(c);
         combo->SetVisibleDriveType({dcvDRIVE_REMOVABLE, dcvDRIVE_FIXED, dcvDRIVE_REMOTE, dcvDRIVE_CDROM});
         combo->SetDrive(u'D');
         combo->SetFocus();
         combo->SetDroppedDown(true);
       }},
  };
  return RenderRows(u"TssDriveComboBox", rows, 240, file);
}

// Callers pass the bare pointer of the returned pen, which is destroyed when that statement ends,
// so a grid setter must take what it needs during the call.
std::unique_ptr<TPen> GridPen(TColor color, Integer width) {
  auto pen = std::make_unique<TPen>();
  pen->SetColor(color);
  pen->SetWidth(width);
  return pen;
}

// A string grid of employees with a heading row and column: pens after the heading row and
// after one column, cell colours and fonts, a framed cell, and multi-line address cells with
// an alignment and a font per line.
bool RenderStringGrid(const std::filesystem::path& file) {
  TForm* form = NewPictureForm(u"TssStringGrid", Bounds(100, 100, 640, 310));
  auto* grid = NewComponent<TssStringGrid>(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 604, 257);
  grid->SetScrollBars(ssNone);
  grid->SetColCount(5);
  grid->SetRowCount(5);
  // The columns add up to 600 pixels and the rows to 24 + 4 * 56 = 248, close to the grid's 604 by
  // 257, which has no scroll bars; wider columns or more rows need a larger grid.
  const Integer widths[] = {40, 110, 110, 220, 120};
  for (Integer col = 0; col < 5; ++col) grid->SetColWidths(col, widths[col]);
  grid->SetRowHeights(0, 24);
  for (Integer row = 1; row < 5; ++row) grid->SetRowHeights(row, 56);
  const char16_t* headings[] = {u"No.", u"社員名", u"市区町村コード", u"住所", u"備考"};
  for (Integer col = 0; col < 5; ++col) {
    grid->SetCells(col, 0, headings[col]);
    // Headings are aligned apart from the cells below them: all are centred, while the codes in
    // column 2 stand on the right.
    grid->SetFixedColAlignment(col, taCenter);
  }
  grid->SetColAlignment(0, taCenter);
  grid->SetColAlignment(2, taRightJustify);
  grid->SetColAlignment(4, taCenter);
  struct TEmployee {
    const char16_t* Name;
    const char16_t* Code;
    const char16_t* Address;
    const char16_t* Note;
  };
  // A line break inside a text starts a new line of the cell, which MultiLine then addresses by
  // its number from 0. The first address has three lines, the most here.
  const TEmployee employees[] = {
      {u"山田 太郎", u"131016", u"東京都千代田区\r\n丸の内 1-1-1\r\n〒100-0005", u"修復済み"},
      {u"鈴木 花子", u"271004", u"大阪府大阪市\r\n北区梅田 2-2-2", u"要確認"},
      {u"佐藤 次郎", u"011002", u"北海道札幌市中央区", u""},
      {u"田中 三郎", u"401307", u"福岡県福岡市\r\n博多区", u"修復済み\r\n(再計算)"},
  };
  for (Integer row = 1; row < 5; ++row) {
    // Row 0 holds the headings, so grid row 1 takes employee 0.
    const TEmployee& employee = employees[row - 1];
    grid->SetCells(0, row, IntToStr(row));
    grid->SetCells(1, row, employee.Name);
    grid->SetCells(2, row, employee.Code);
    grid->SetCells(3, row, employee.Address);
    grid->SetCells(4, row, employee.Note);
  }
  // The postal code line of the first address on the right, smaller and grey; the second
  // address's ward centred in bold blue.
  grid->MultiLine(3, 1, 2)->SetAlignment(taRightJustify);
  TFont font;
  // Starting from the grid's own font keeps its typeface; only what is set next differs.
  font.Assign(grid->Font());
  font.SetColor(clGray);
  font.SetSize(8);
  grid->MultiLine(3, 1, 2)->SetFont(&font);
  grid->MultiLine(3, 2, 1)->SetAlignment(taCenter);
  // The same object serves the next cell, so it is filled from the grid's font again; otherwise
  // the ward would keep the postal code's size of 8.
  font.Assign(grid->Font());
  font.SetColor(clBlue);
  font.SetStyle({fsBold});
  grid->MultiLine(3, 2, 1)->SetFont(&font);
  grid->MultiLine(4, 4, 1)->SetAlignment(taRightJustify);
  grid->SetRowLine(0, GridPen(clNavy, 2).get());
  grid->SetColLine(2, GridPen(clRed, 2).get());
  // A TColor has red in its lowest byte, so this is a pale red and not a pale blue.
  grid->SetRowColor(3, TColor(0xF0F0FF));
  grid->SetCellColor(4, 2, clYellow);
  font.Assign(grid->Font());
  font.SetColor(clRed);
  font.SetStyle({fsBold});
  // Goes to the cell just coloured yellow: column 4, row 2, the note 要確認.
  grid->SetCellFont(4, 2, &font);
  grid->SetCellColor(2, 4, clAqua);
  TssCellLine frame(nullptr);
  // One pen draws all four sides of the frame around column 1, row 4, the name 田中 三郎.
  const std::unique_ptr<TPen> side = GridPen(clGreen, 2);
  frame.SetUpperLine(side.get());
  frame.SetBottomLine(side.get());
  frame.SetLeftLine(side.get());
  frame.SetRightLine(side.get());
  grid->SetCellOuterLine(1, 4, &frame);
  // Puts the current cell on the empty note of the third employee, where the selection covers no
  // text.
  grid->SetCol(4);
  grid->SetRow(3);
  return SaveForm(form, file);
}

// The line-pen grid over a memory table of addresses: titles, the indicator, a pen of 3
// pixels after the name column and one of 2 after the current record's row, scrolled down
// with the current row being edited.
bool RenderLinePenGrid(const std::filesystem::path& file) {
  TForm* form = NewPictureForm(u"TssDBGrid", Bounds(100, 100, 640, 330));
  // Owned by the form, like the data source and the grid, so the three go together when SaveForm
  // releases it.
  auto* table = NewComponent<TFDMemTable>(form);
  table->AddField(u"ID", TFieldType::ftInteger).SetDisplayLabel(u"No.");
  table->AddField(u"NAME", TFieldType::ftWideString, 12).SetDisplayLabel(u"氏名");
  table->AddField(u"CODE", TFieldType::ftWideString, 6).SetDisplayLabel(u"市区町村");
  table->AddField(u"ADDRESS", TFieldType::ftWideString, 24).SetDisplayLabel(u"住所");
  table->Open();
  const char16_t* families[] = {u"山田", u"鈴木", u"佐藤", u"田中", u"高橋", u"伊藤"};
  const char16_t* given[] = {u"太郎", u"花子", u"次郎", u"美咲", u"健一", u"由美"};
  const struct {
    const char16_t* Code;
    const char16_t* City;
  } cities[] = {{u"131016", u"東京都千代田区丸の内"}, {u"271004", u"大阪府大阪市北区梅田"},
                {u"011002", u"北海道札幌市中央区北一条"}, {u"401307", u"福岡県福岡市博多区博多駅前"},
                {u"261009", u"京都府京都市中京区烏丸"}, {u"231002", u"愛知県名古屋市中区栄"}};
  // The remainder picks the family name and the quotient the given name, so the 36 records have 36
  // different names: i = 13 gives family 1 and given name 2, 鈴木 次郎, with number 14.
  for (Integer i = 0; i < 36; ++i) {
    const auto& city = cities[i % 6];
    table->AppendRecord({TFieldValue(i + 1), TFieldValue(String(families[i % 6]) + u" " + given[(i / 6) % 6]),
                         TFieldValue(String(city.Code)), TFieldValue(String(city.City) + u" " + IntToStr(i + 1) + u"-1")});
  }
  // Appending leaves the table on its last record; the grid is to start from the top.
  table->First();
  auto* source = NewComponent<TDataSource>(form);
  source->SetDataSet(table);
  auto* grid = NewComponent<TssDBGrid>(form);
  grid->SetParent(form);
  grid->SetBounds(10, 10, 604, 277);
  grid->SetDataSource(source);
  // Shown here already, so that the scrolling below happens in a grid on screen; SaveForm then
  // paints the result.
  form->Show();
  // The indicator is column 0 and the number column 1, so 2 is the name column.
  grid->SetColLine(2, GridPen(clRed, 3).get());
  // Down to record 20, then up to 14, which the window brings to its first row.
  grid->GotoRecordNumber(20);
  table->MoveBy(-6);
  // Row counts within the window, titles included; this turns it into a row of the whole table, so
  // that the pen belongs to the record's row and not to a place on screen. With record 14 in the
  // first row below the titles, Row equals TitleOffset and the result is VirtualTopRow.
  grid->SetRowLine(grid->VirtualTopRow() + grid->Row() - grid->TitleOffset(), GridPen(clBlue, 2).get());
  // The change is not posted, so the table is still in its edit state when the picture is painted.
  table->Edit();
  table->FieldByName(u"ADDRESS").SetAsString(u"京都府京都市中京区御池通 14-2");
  return SaveForm(form, file);
}

struct TComponentPicture {
  const char* FileName;
  bool (*Render)(const std::filesystem::path& file);
};

// Drawn after the dialogs, in this order; a new picture needs its function and a line here.
const TComponentPicture ComponentPictures[] = {
    {"10-mask-edit.png", RenderMaskEdits},
    {"20-animate.png", RenderAnimations},
    {"21-message-label.png", RenderMessageLabels},
    {"22-combo-box.png", RenderComboStates},
    {"23-combo-box-dropped.png", RenderComboDropped},
    {"24-drive-combo-box.png", RenderDriveCombo},
    {"25-string-grid.png", RenderStringGrid},
    {"26-line-pen-grid.png", RenderLinePenGrid},
};

// Reports the file on the matching stream and hands the result back, so that main can count
// failures in the same expression.
bool Written(bool saved, const std::filesystem::path& file) {
  if (saved) {
    std::printf("%s\n", file.c_str());
  } else {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
  }
  return saved;
}

}  // namespace

// Exits with 2 on a wrong number of arguments, with 1 when a picture could not be written or an
// exception ended the run, else with 0.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  StartPlatform();
  const std::filesystem::path folder = argv[1];
  try {
    std::filesystem::create_directories(folder);
    // The mapped drives' folders lie in this temporary machine, so it must last until the last
    // picture; it ends with the try block.
    TTemporaryPrefix machine;
    MapDrive(u'D', machine.MakeFolder("d"));
    MapDrive(u'Q', machine.MakeFolder("q"));
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    Application()->SetTitle(u"復旧ツール");
    int failures = 0;
    for (const TStyle& style : Styles) {
      const std::filesystem::path file = folder / style.FileName;
      // A failure is counted and the loop goes on, so one run reports every file that could not be
      // written.
      if (!Written(Render(style, file), file)) ++failures;
    }
    for (const TComponentPicture& picture : ComponentPictures) {
      const std::filesystem::path file = folder / picture.FileName;
      if (!Written(picture.Render(file), file)) ++failures;
    }
    // Gives up the application and the forms it owns while the backend that they were shown on
    // still exists.
    ResetApplication();
    SetBackend(nullptr);
    return failures == 0 ? 0 : 1;
  } catch (const Exception& e) {
    // The message is UTF-16 text, so it is converted for the byte stream.
    std::fprintf(stderr, "%s\n", StringToUtf8(e.Message()).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
