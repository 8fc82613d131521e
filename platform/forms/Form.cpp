/*
 * Runs a form: its layout, its keyboard focus and its time as a modal dialog. Controls report
 * their changes to `ControlsChanged`, which moves the focus off a control that has become unusable
 * and fires `OnInvalidate`. Each change of focus ends in `SetActiveControl`, and `ShowModal` wraps
 * the display's loop in `OnShow` and `OnClose`.
 */
#include "platform/forms/Form.h"

#include <algorithm>

#include "platform/forms/Application.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/FileControls.h"
#include "platform/forms/InputControls.h"
#include "platform/forms/Screen.h"
#include "platform/forms/StaticControls.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Scope.h"

namespace vcl {
namespace {

void RegisterControls() {
  RegisterClasses({&TBevel::Class(), &TButton::Class(), &TCheckBox::Class(), &TComboBox::Class(),
                   &TDirectoryListBox::Class(), &TDriveComboBox::Class(), &TEdit::Class(),
                   &TGroupBox::Class(), &TImage::Class(), &TLabel::Class(), &TListBox::Class(),
                   &TOpenDialog::Class(), &TPanel::Class()});
}

// Goes depth first: a focus control a, a container with b and c, then d give a, b, c, d. Hidden
// and disabled controls are included, so callers must filter.
void CollectTabOrder(const TWinControl& parent, std::vector<TFocusControl*>& list) {
  for (TControl* control : parent.GetControls()) {
    if (auto* focusable = dynamic_cast<TFocusControl*>(control)) list.push_back(focusable);
    if (auto* container = dynamic_cast<TWinControl*>(control)) CollectTabOrder(*container, list);
  }
}

}  // namespace

std::span<const std::string_view> EnumNames(TModalResult) {
  static constexpr std::string_view kNames[] = {"mrNone", "mrOk", "mrCancel"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TFormBorderStyle) {
  static constexpr std::string_view kNames[] = {"bsSizeable", "bsDialog"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TFormStyle) {
  static constexpr std::string_view kNames[] = {"fsNormal", "fsStayOnTop"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TPosition) {
  static constexpr std::string_view kNames[] = {"poDefault", "poScreenCenter"};
  return kNames;
}

const TClass& TForm::Class() {
  static const auto info = DescribeClass<TForm, TWinControl>(
      "TForm", {
                   Property("ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth),
                   Property("ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight),
                   Property("BorderStyle", &TForm::GetBorderStyle, &TForm::SetBorderStyle),
                   Property("FormStyle", &TForm::GetFormStyle, &TForm::SetFormStyle),
                   Property("Position", &TForm::GetPosition, &TForm::SetPosition),
               });
  return info;
}

TForm::TForm() {
  RegisterControls();
  SetWidth(kFrameWidth);
  SetHeight(kFrameHeight);
  Screen().FForms.Add(this);
}

// The delegated constructor registers the control classes before the layout names them. Once it is
// done the destructor will run if reading throws, which takes the form off the screen's list
// again.
TForm::TForm(std::string_view layout) : TForm() { ReadComponent(layout, *this); }

TForm::~TForm() {
  Screen().FForms.Remove(this);
  Destroying();
  // The components go while the form's own members still exist, since a control's destructor
  // reaches into its parent.
  DestroyComponents();
}

std::vector<TFocusControl*> TForm::GetTabOrderList() const {
  std::vector<TFocusControl*> list;
  CollectTabOrder(*this, list);
  return list;
}

void TForm::SelectNext(const TFocusControl* control) {
  auto list = GetTabOrderList();
  // After b, the list a, b, c becomes c, a, b, so b itself is tried last. After c it stays as it
  // is and starts again at a, as it does for null.
  if (const auto current = std::ranges::find(list, control); current != list.end())
    std::rotate(list.begin(), current + 1, list.end());
  const auto next = std::ranges::find_if(list, [](auto* c) { return c->GetTabStop() && c->IsUsable(); });
  SetActiveControl(next == list.end() ? nullptr : *next);
}

void TForm::SetActiveControl(TFocusControl* control) {
  TFocusControl* former = FActiveControl.Get();
  if (control == former) return;
  // Set before the events, so that their handlers see the new state. Usability is not checked
  // here; `SetFocus` and `SelectNext` do that first.
  FActiveControl = control;
  if (former) Fire(former->OnExit, former);
  // An `OnExit` handler may have moved the focus on, and then this control was never entered.
  if (control && control == FActiveControl.Get()) Fire(control->OnEnter, control);
  Fire(OnInvalidate);
}

void TForm::ControlsChanged() {
  if (FActiveControl && !FActiveControl->IsUsable()) SelectNext(FActiveControl.Get());
  Fire(OnInvalidate);
}

TModalResult TForm::ShowModal() {
  // Comes first, so that without a display the form's state stays untouched.
  IDisplay& display = Application().RequireDisplay();
  if (FModal) throw EInvalidOperation("The form is already being shown");
  const ScopedValue modal(FModal, true);
  FModalResult = mrNone;
  if (!FActiveControl) SelectNext(nullptr);
  TryFinally(
      [&] {
        Fire(OnShow, this);
        // An `OnShow` handler that sets a result keeps the form from being displayed at all.
        if (FModalResult == mrNone) display.RunModal(*this);
      },
      [&] {
        // No result means that the window was closed. It becomes `mrCancel` before `OnClose`, so
        // the handler sees the final answer.
        if (FModalResult == mrNone) FModalResult = mrCancel;
        Fire(OnClose, this);
      });
  return FModalResult;
}

// Clicks the first usable cancel button in tab order, whether or not it is a tab stop. Without
// one, nothing happens and the form stays open.
void TForm::Escape() {
  for (TFocusControl* control : GetTabOrderList())
    if (auto* button = dynamic_cast<TButton*>(control); button && button->GetCancel() && button->IsUsable())
      return button->Click();
}

}  // namespace vcl
