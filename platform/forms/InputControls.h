#pragma once

/// The controls that the user types in, chooses from or presses. Setting one from code fires no event, except
/// that an edit's `OnChange` follows every change of its text.

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"
#include "platform/rtl/Strings.h"

namespace vcl {

class TEdit : public TFocusControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  const std::string& GetText() const { return FText; }
  void SetText(std::string_view text);
  /// The user leaves `text` in the box.
  void Type(std::string_view text);

  /// When not empty, the character shown in place of each one of the text.
  const std::string& GetPasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(std::string_view character) { Change(FPasswordChar, character); }

  TNotifyEvent OnChange;

 private:
  std::string FText;
  std::string FPasswordChar;
};

class TButton : public TFocusControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// Clicked by the Enter key, unless another button has the focus.
  bool GetDefault() const { return FDefault; }
  void SetDefault(bool isDefault) { Change(FDefault, isDefault); }
  /// Clicked by the Escape key.
  bool GetCancel() const { return FCancel; }
  void SetCancel(bool isCancel) { FCancel = isCancel; }
  /// Unless `mrNone`, what a click closes the form with, once `OnClick` has returned.
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { FModalResult = result; }

  void Click() override;

 private:
  bool FDefault = false;
  bool FCancel = false;
  TModalResult FModalResult = mrNone;
};

class TCheckBox : public TFocusControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  bool GetChecked() const { return FChecked; }
  void SetChecked(bool checked) { Change(FChecked, checked); }

  /// Inverts the mark before `OnClick`.
  void Click() override;

 private:
  bool FChecked = false;
};

/// Lines of which at most one is selected.
class TListControl : public TFocusControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TStrings& GetItems() { return FItems; }

  /// -1 stands for no line, and so does any index that the list has not, or no longer has.
  int GetItemIndex() const { return FItemIndex; }
  void SetItemIndex(int index);

  /// The user selects a line; the event fires only when it is another one.
  void Select(int index);

 protected:
  TListControl();
  virtual void Selected() = 0;

 private:
  TStrings FItems;
  int FItemIndex = -1;
};

/// Fires `OnClick` when the user selects a line.
class TListBox : public TListControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// The user opens a line, by a double click or the Enter key. False when it leads nowhere, as in a plain
  /// list; Enter then goes on to the default button.
  virtual bool Open(int /*index*/) { return false; }

 protected:
  void Selected() override { Fire(OnClick, this); }
};

/// A drop-down list; fires `OnChange` when the user selects a line.
class TComboBox : public TListControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TNotifyEvent OnChange;

 protected:
  void Selected() override { Fire(OnChange, this); }
};

}  // namespace vcl
