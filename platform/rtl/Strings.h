#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace vcl {

/// A list of lines, each with an optional object that the list does not own. An index outside the list raises
/// `EListError`. As a published property it is stored as `Strings`.
class TStrings : public TPersistent {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  int GetCount() const { return static_cast<int>(FLines.size()); }
  const std::string& GetString(int index) const;
  TObject* GetObject(int index) const;
  const std::vector<std::string>& GetLines() const { return FLines; }

  /// Every line followed by CR LF.
  std::string GetText() const;
  /// Splits at CR, LF and CR LF.
  void SetText(std::string_view text);

  /// Appends, and answers the new index.
  int Add(std::string_view line, TObject* object = nullptr);
  /// In line, as most lists that are cleared again and again are already empty.
  void Clear() {
    if (!FLines.empty()) SetText({});
  }
  /// By the locale, without regard to case; equal lines keep their order.
  void Sort();

  /// From another list: its lines and objects.
  void Assign(const TPersistent& source) override;

  /// Hold `OnChange` back between them; they nest.
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  /// After every change, or once at the outermost `EndUpdate` when there was any.
  TNotifyEvent OnChange;

 private:
  void Changed();

  std::vector<std::string> FLines;
  std::vector<TObject*> FObjects;
  int FUpdateCount = 0;
  bool FChanged = false;
};

}  // namespace vcl
