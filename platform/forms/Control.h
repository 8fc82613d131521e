#pragma once

/// Controls have state, events and a place on a form, and draw nothing; a display shows them (see
/// Application.h). Methods named after a gesture (`Click`, `Select`, `Type`) do what the user's gesture does:
/// they take the focus first, fire its event, and do nothing to a control that is hidden or disabled.
///
/// Lengths are in layout units, of which a line of text is 13 high and an average letter 6 wide.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Component.h"

namespace vcl {

class TForm;
class TWinControl;

enum TAlign { alNone, alBottom };
enum TColor { clDefault, clBlack, clGray, clNavy, clWhite };
enum TCursor { crDefault, crHandPoint };

std::span<const std::string_view> EnumNames(TAlign);
std::span<const std::string_view> EnumNames(TColor);
std::span<const std::string_view> EnumNames(TCursor);

/// Something on a form. Its parent only places it; it is owned as any component is. For the main thread.
class TControl : public TComponent {
 public:
  ~TControl() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// The control that this one lies in and is measured from; not its owner.
  TWinControl* GetParent() const { return FParent; }
  void SetParent(TWinControl* parent);
  /// The form at the top of the parents, which may be this control, or none.
  TForm* GetParentForm();

  int GetLeft() const;
  void SetLeft(int left) { Change(FLeft, left); }
  int GetTop() const;
  void SetTop(int top) { Change(FTop, top); }
  int GetWidth() const;
  void SetWidth(int width) { Change(FWidth, width); }
  int GetHeight() const { return FHeight; }
  void SetHeight(int height) { Change(FHeight, height); }
  /// With `alBottom` the control spans its parent's lower edge, whatever place and width it was given.
  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign align) { Change(FAlign, align); }

  /// An "&" marks the next letter as the accelerator.
  const std::string& GetCaption() const { return FCaption; }
  void SetCaption(std::string_view caption) { Change(FCaption, caption); }
  TCursor GetCursor() const { return FCursor; }
  void SetCursor(TCursor cursor) { Change(FCursor, cursor); }

  bool GetVisible() const { return FVisible; }
  void SetVisible(bool visible) { Change(FVisible, visible); }
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool enabled) { Change(FEnabled, enabled); }
  /// Visible and enabled, as all its parents are.
  bool IsUsable() const;

  virtual void Click();
  TNotifyEvent OnClick;

 protected:
  /// Sets a part of the state and tells the form when that changed it.
  template <class Field, class Value>
  void Change(Field& field, const Value& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }
  void Invalidate();

  void SetParentComponent(TComponent& parent) override;

 private:
  friend class TWinControl;

  bool IsAtBottom() const { return FAlign == alBottom && FParent; }

  TWinControl* FParent = nullptr;
  int FLeft = 0;
  int FTop = 0;
  int FWidth = 0;
  int FHeight = 0;
  TAlign FAlign = alNone;
  std::string FCaption;
  TCursor FCursor = crDefault;
  bool FVisible = true;
  bool FEnabled = true;
};

/// A control that holds others.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// In the order in which they came, which is also their tab order.
  const std::vector<TControl*>& GetControls() const { return FControls; }

  virtual int GetClientWidth() const { return GetWidth(); }
  virtual int GetClientHeight() const { return GetHeight(); }

 protected:
  std::vector<TComponent*> GetChildren() const override { return {FControls.begin(), FControls.end()}; }

 private:
  friend class TControl;

  std::vector<TControl*> FControls;
};

/// A control that can have the keyboard's focus.
class TFocusControl : public TControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool tabStop) { Change(FTabStop, tabStop); }

  /// Makes this its form's active control. False, with nothing done, when it is not usable.
  bool SetFocus();

  void Click() override;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 private:
  bool FTabStop = true;
};

}  // namespace vcl
