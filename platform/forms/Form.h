#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/rtl/Exception.h"

namespace vcl {

enum TModalResult { mrNone, mrOk, mrCancel };
enum TFormBorderStyle { bsSizeable, bsDialog };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TPosition { poDefault, poScreenCenter };

std::span<const std::string_view> EnumNames(TModalResult);
std::span<const std::string_view> EnumNames(TFormBorderStyle);
std::span<const std::string_view> EnumNames(TFormStyle);
std::span<const std::string_view> EnumNames(TPosition);

/// A window of controls. `Screen` lists it for as long as it lives. For the main thread.
class TForm : public TWinControl {
 public:
  TForm();
  /// With the properties and the controls of a form file's text.
  explicit TForm(std::string_view layout);
  ~TForm() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// The component of that name that the form owns; raises `EComponentError` when it has no such `T`.
  template <class T>
  T& Named(std::string_view name) const {
    auto* component = dynamic_cast<T*>(FindComponent(name));
    if (!component) throw EComponentError("Component " + std::string(name) + " not found");
    return *component;
  }

  /// `Width` and `Height` count a frame of a fixed, nominal size around these.
  int GetClientWidth() const override { return GetWidth() - kFrameWidth; }
  void SetClientWidth(int width) { SetWidth(width + kFrameWidth); }
  int GetClientHeight() const override { return GetHeight() - kFrameHeight; }
  void SetClientHeight(int height) { SetHeight(height + kFrameHeight); }

  TFormBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle style) { Change(FBorderStyle, style); }
  /// These two count when the form is next shown.
  TFormStyle GetFormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle style) { FFormStyle = style; }
  TPosition GetPosition() const { return FPosition; }
  void SetPosition(TPosition position) { FPosition = position; }

  /// The control that has the focus. When it gets hidden or disabled, the focus moves on.
  TFocusControl* GetActiveControl() const { return FActiveControl.Get(); }
  /// Moves the focus to the first usable tab stop after `control`, going round at the end.
  void SelectNext(const TFocusControl* control);
  /// All the controls that can have the focus, usable or not.
  std::vector<TFocusControl*> GetTabOrderList() const;

  /// Shows the form on the application's display until it has a `ModalResult`; closing its window gives
  /// `mrCancel`. Raises `EInvalidOperation` when there is no display.
  TModalResult ShowModal();
  TModalResult GetModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult result) { Change(FModalResult, result); }

  /// What the Escape key does: clicks the cancel button, if there is one.
  void Escape();

  /// Before the window appears, and after it has gone for whatever reason.
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

  /// For the display that shows the form: something on it has changed.
  std::function<void()> OnInvalidate;

 protected:
  /// An event handler that calls a method of this form.
  template <class Form>
  TNotifyEvent Handler(void (Form::*method)()) {
    return [form = static_cast<Form*>(this), method](TObject*) { (form->*method)(); };
  }

 private:
  friend class TControl;
  friend class TFocusControl;

  static constexpr int kFrameWidth = 6;
  static constexpr int kFrameHeight = 24;

  void SetActiveControl(TFocusControl* control);
  void ControlsChanged();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TFormStyle FFormStyle = fsNormal;
  TPosition FPosition = poDefault;
  TModalResult FModalResult = mrNone;
  TLink<TFocusControl> FActiveControl;
  bool FModal = false;
};

}  // namespace vcl
