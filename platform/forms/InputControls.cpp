#include "platform/forms/InputControls.h"

#include "platform/rtl/Properties.h"

namespace vcl {

const TClass& TEdit::Class() {
  static const auto info = DescribeClass<TEdit, TFocusControl>(
      "TEdit", {
                   Property("Text", &TEdit::GetText, &TEdit::SetText),
                   Property("PasswordChar", &TEdit::GetPasswordChar, &TEdit::SetPasswordChar),
               });
  return info;
}

void TEdit::SetText(std::string_view text) {
  if (text == FText) return;
  Change(FText, text);
  Fire(OnChange, this);
}

void TEdit::Type(std::string_view text) {
  if (SetFocus()) SetText(text);
}

const TClass& TButton::Class() {
  static const auto info = DescribeClass<TButton, TFocusControl>(
      "TButton", {
                     Property("Default", &TButton::GetDefault, &TButton::SetDefault),
                     Property("Cancel", &TButton::GetCancel, &TButton::SetCancel),
                     Property("ModalResult", &TButton::GetModalResult, &TButton::SetModalResult),
                 });
  return info;
}

void TButton::Click() {
  // Taking the focus matters for the Enter key too: an edit that saves its text on exit must get to do so.
  if (!SetFocus()) return;
  Fire(OnClick, this);
  if (TForm* form = GetParentForm(); form && FModalResult != mrNone) form->SetModalResult(FModalResult);
}

const TClass& TCheckBox::Class() {
  static const auto info = DescribeClass<TCheckBox, TFocusControl>(
      "TCheckBox", {Property("Checked", &TCheckBox::GetChecked, &TCheckBox::SetChecked)});
  return info;
}

void TCheckBox::Click() {
  if (!SetFocus()) return;
  SetChecked(!FChecked);
  Fire(OnClick, this);
}

const TClass& TListControl::Class() {
  static const auto info = DescribeClass<TListControl, TFocusControl>(
      "TListControl", {
                          ObjectProperty("Items", &TListControl::GetItems),
                          Property("ItemIndex", &TListControl::GetItemIndex, &TListControl::SetItemIndex, -1),
                      });
  return info;
}

TListControl::TListControl() {
  FItems.OnChange = [this](TObject*) {
    if (FItemIndex >= FItems.GetCount()) FItemIndex = -1;
    Invalidate();
  };
}

void TListControl::SetItemIndex(int index) {
  Change(FItemIndex, index >= 0 && index < FItems.GetCount() ? index : -1);
}

void TListControl::Select(int index) {
  if (!SetFocus() || index == FItemIndex) return;
  SetItemIndex(index);
  Selected();
}

const TClass& TListBox::Class() {
  static const auto info = DescribeClass<TListBox, TListControl>("TListBox");
  return info;
}

const TClass& TComboBox::Class() {
  static const auto info = DescribeClass<TComboBox, TListControl>("TComboBox");
  return info;
}

}  // namespace vcl
