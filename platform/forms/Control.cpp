/*
 * Keeps the tree of parents and children, works out where a control lies, and decides whether it
 * answers the user. Each link is held twice, in `FParent` and in the parent's `FControls`, so
 * `SetParent` and the destructors must keep both sides in step. A change climbs the parents to the
 * form, which then looks after the focus and fires `OnInvalidate`.
 */
#include "platform/forms/Control.h"

#include "platform/forms/Form.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Properties.h"

namespace vcl {

std::span<const std::string_view> EnumNames(TAlign) {
  static constexpr std::string_view kNames[] = {"alNone", "alBottom"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TColor) {
  static constexpr std::string_view kNames[] = {"clDefault", "clBlack", "clGray", "clNavy", "clWhite"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TCursor) {
  static constexpr std::string_view kNames[] = {"crDefault", "crHandPoint"};
  return kNames;
}

const TClass& TControl::Class() {
  static const auto info = DescribeClass<TControl, TComponent>(
      "TControl", {
                      Property("Left", &TControl::GetLeft, &TControl::SetLeft),
                      Property("Top", &TControl::GetTop, &TControl::SetTop),
                      Property("Width", &TControl::GetWidth, &TControl::SetWidth),
                      Property("Height", &TControl::GetHeight, &TControl::SetHeight),
                      Property("Align", &TControl::GetAlign, &TControl::SetAlign),
                      Property("Caption", &TControl::GetCaption, &TControl::SetCaption),
                      Property("Cursor", &TControl::GetCursor, &TControl::SetCursor),
                      Property("Enabled", &TControl::GetEnabled, &TControl::SetEnabled, true),
                      Property("Visible", &TControl::GetVisible, &TControl::SetVisible, true),
                  });
  return info;
}

TControl::~TControl() {
  if (FParent) std::erase(FParent->FControls, this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  // The walk starts at the new parent, so it also catches a control put straight into itself. It
  // comes before any change, so a refused parent leaves the tree as it was.
  for (const TControl* above = parent; above; above = above->FParent)
    if (above == this) throw EInvalidOperation("A control cannot lie inside itself");
  if (FParent) std::erase(FParent->FControls, this);
  if (parent) parent->FControls.push_back(this);
  // Both sides of the link are already changed here, because a form looks at the tree when it is
  // told. A move within one form tells it twice.
  if (TWinControl* former = std::exchange(FParent, parent)) former->Invalidate();
  Invalidate();
}

// A component that cannot hold controls becomes null in the cast, which leaves this control
// without a parent.
void TControl::SetParentComponent(TComponent& parent) { SetParent(dynamic_cast<TWinControl*>(&parent)); }

TForm* TControl::GetParentForm() { return FParent ? FParent->GetParentForm() : dynamic_cast<TForm*>(this); }

int TControl::GetLeft() const { return IsAtBottom() ? 0 : FLeft; }

// Worked out at each call, so the control follows its parent's size: in a client height of 200, a
// control 30 high has its top at 170.
int TControl::GetTop() const { return IsAtBottom() ? FParent->GetClientHeight() - FHeight : FTop; }

int TControl::GetWidth() const { return IsAtBottom() ? FParent->GetClientWidth() : FWidth; }

bool TControl::IsUsable() const { return FVisible && FEnabled && (!FParent || FParent->IsUsable()); }

void TControl::Click() {
  if (IsUsable()) Fire(OnClick, this);
}

void TControl::Invalidate() {
  if (TForm* form = GetParentForm()) form->ControlsChanged();
}

const TClass& TWinControl::Class() {
  static const auto info = DescribeClass<TWinControl, TControl>("TWinControl");
  return info;
}

// Runs before `~TControl` and clears the children's links, so that a child that outlives this
// control does not erase itself from a list that is gone.
TWinControl::~TWinControl() {
  for (TControl* control : FControls) control->FParent = nullptr;
}

const TClass& TFocusControl::Class() {
  static const auto info = DescribeClass<TFocusControl, TControl>(
      "TFocusControl", {Property("TabStop", &TFocusControl::GetTabStop, &TFocusControl::SetTabStop, true)});
  return info;
}

bool TFocusControl::SetFocus() {
  if (!IsUsable()) return false;
  if (TForm* form = GetParentForm()) form->SetActiveControl(this);
  return true;
}

// `SetFocus` also makes the check for a usable control, and succeeds without a form. `OnExit` and
// `OnEnter` therefore come before `OnClick`.
void TFocusControl::Click() {
  if (SetFocus()) Fire(OnClick, this);
}

}  // namespace vcl
