#pragma once

/// The controls that take no focus: texts, pictures, lines and boxes.

#include "platform/forms/Control.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Set.h"

namespace vcl {

enum TFontStyle { fsBold, fsUnderline };
using TFontStyles = Set<TFontStyle>;
enum TBorderStyle { bsNone, bsSingle };

std::span<const std::string_view> EnumNames(TFontStyle);
std::span<const std::string_view> EnumNames(TBorderStyle);

class TLabel : public TControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  /// The control that the caption's accelerator gives the focus to. Without one, an "&" is shown as it is.
  TFocusControl* GetFocusControl() const { return FFocusControl.Get(); }
  void SetFocusControl(TFocusControl* control);

  bool GetWordWrap() const { return FWordWrap; }
  void SetWordWrap(bool wrap) { Change(FWordWrap, wrap); }

  TColor GetFontColor() const { return FFontColor; }
  void SetFontColor(TColor color) { Change(FFontColor, color); }
  TFontStyles GetFontStyle() const { return FFontStyle; }
  void SetFontStyle(TFontStyles style) { Change(FFontStyle, style); }
  /// In percent of the display's usual size.
  int GetFontScale() const { return FFontScale; }
  void SetFontScale(int percent) { Change(FFontScale, percent); }

 private:
  TLink<TFocusControl> FFocusControl;
  bool FWordWrap = false;
  TColor FFontColor = clDefault;
  TFontStyles FFontStyle;
  int FFontScale = 100;
};

/// A picture, scaled to fit with its proportions kept.
class TImage : public TControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  const TPicture& GetPicture() const { return FPicture; }
  /// From the bytes of an image file; see `TPicture::LoadFromStream`.
  void LoadPicture(ByteView bytes);

 private:
  TPicture FPicture;
};

/// A dividing line along the control's lower edge.
class TBevel : public TControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
};

/// A frame around its controls, with the caption on its upper edge.
class TGroupBox : public TWinControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }
};

/// A flat area that holds controls.
class TPanel : public TWinControl {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  TBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle style) { Change(FBorderStyle, style); }
  TColor GetColor() const { return FColor; }
  void SetColor(TColor color) { Change(FColor, color); }

 private:
  TBorderStyle FBorderStyle = bsNone;
  TColor FColor = clDefault;
};

}  // namespace vcl
