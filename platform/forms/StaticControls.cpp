#include "platform/forms/StaticControls.h"

#include "platform/rtl/Properties.h"

namespace vcl {

std::span<const std::string_view> EnumNames(TFontStyle) {
  static constexpr std::string_view kNames[] = {"fsBold", "fsUnderline"};
  return kNames;
}

std::span<const std::string_view> EnumNames(TBorderStyle) {
  static constexpr std::string_view kNames[] = {"bsNone", "bsSingle"};
  return kNames;
}

const TClass& TLabel::Class() {
  static const auto info = DescribeClass<TLabel, TControl>(
      "TLabel", {
                    Property("FocusControl", &TLabel::GetFocusControl, &TLabel::SetFocusControl),
                    Property("WordWrap", &TLabel::GetWordWrap, &TLabel::SetWordWrap),
                    Property("FontColor", &TLabel::GetFontColor, &TLabel::SetFontColor),
                    Property("FontStyle", &TLabel::GetFontStyle, &TLabel::SetFontStyle),
                    Property("FontScale", &TLabel::GetFontScale, &TLabel::SetFontScale, 100),
                });
  return info;
}

void TLabel::SetFocusControl(TFocusControl* control) {
  FFocusControl = control;
  Invalidate();
}

const TClass& TImage::Class() {
  static const auto info = DescribeClass<TImage, TControl>("TImage");
  return info;
}

void TImage::LoadPicture(ByteView bytes) {
  TMemoryStream stream(bytes);
  FPicture.LoadFromStream(stream);
  Invalidate();
}

const TClass& TBevel::Class() {
  static const auto info = DescribeClass<TBevel, TControl>("TBevel");
  return info;
}

const TClass& TGroupBox::Class() {
  static const auto info = DescribeClass<TGroupBox, TWinControl>("TGroupBox");
  return info;
}

const TClass& TPanel::Class() {
  static const auto info = DescribeClass<TPanel, TWinControl>(
      "TPanel", {
                    Property("BorderStyle", &TPanel::GetBorderStyle, &TPanel::SetBorderStyle),
                    Property("Color", &TPanel::GetColor, &TPanel::SetColor),
                });
  return info;
}

}  // namespace vcl
