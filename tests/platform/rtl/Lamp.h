/*
 * Defines the lamp that the form file tests read and write. Its class description ties property
 * names to getters and setters, and the reader and writer work through that description. An owner
 * holds its lamps in one flat list; how they nest is kept in their Parent links, which GetChildren
 * turns back into a tree.
 */
#pragma once

/// A component with a property of every kind.

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormFile.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Strings.h"

namespace test {

enum TTint { tiWhite, tiRed, tiBlue };

// A name's position must equal the enumerator's value, so tiBlue with value 2 needs the third
// place. The argument itself is unused and only selects the overload.
inline std::span<const std::string_view> EnumNames(TTint) {
  static constexpr std::string_view kNames[] = {"tiWhite", "tiRed", "tiBlue"};
  return kNames;
}

/// A picture that a form file holds as `Data`.
class TShade : public vcl::TPicture {
 public:
  void DefineProperties(vcl::TFiler& filer) override {
    // No shade and a shade without a graphic both count as empty data.
    const auto bytesOf = [](const TShade* shade) {
      return shade && shade->GetGraphic() ? shade->GetGraphic()->GetBytes() : vcl::TBytes();
    };
    // The last argument tells whether there is anything to write. It compares with the ancestor's
    // bytes, so without an ancestor the data is written if it is not empty, and with one also when
    // it has become empty.
    filer.DefineBinaryProperty(
        "Data", [this](vcl::TStream& stream) { LoadFromStream(stream); },
        [this](vcl::TStream& stream) { SaveToStream(stream); },
        bytesOf(this) != bytesOf(dynamic_cast<const TShade*>(filer.GetAncestor())));
  }
};

class TLamp : public vcl::TComponent {
 public:
  static const vcl::TClass& Class() {
    // Built on the first call and then shared, as a class is identified by the address of its
    // description. The order of the entries is the order in which properties are written.
    static const auto info = vcl::DescribeClass<TLamp, vcl::TComponent>(
        "TLamp", {
                     vcl::Property("Serial", &TLamp::GetSerial, &TLamp::SetSerial),
                     vcl::Property("Lit", &TLamp::GetLit, &TLamp::SetLit, true),
                     vcl::Property("Watts", &TLamp::GetWatts, &TLamp::SetWatts),
                     vcl::Property("Price", &TLamp::GetPrice, &TLamp::SetPrice),
                     vcl::Property("Label", &TLamp::GetLabel, &TLamp::SetLabel),
                     vcl::Property("Tint", &TLamp::GetTint, &TLamp::SetTint),
                     vcl::Property("Tints", &TLamp::GetTints, &TLamp::SetTints),
                     vcl::Property("Next", &TLamp::GetNext, &TLamp::SetNext),
                     vcl::ObjectProperty("Notes", &TLamp::GetNotes),
                     vcl::ObjectProperty("Shade", &TLamp::GetShade),
                     vcl::Event("OnLoaded", &TLamp::OnLoaded),
                 });
    return info;
  }
  const vcl::TClass& ClassType() const override { return Class(); }

  std::int64_t GetSerial() const { return FSerial; }
  void SetSerial(std::int64_t serial) { FSerial = serial; }
  bool GetLit() const { return FLit; }
  void SetLit(bool lit) { FLit = lit; }
  int GetWatts() const { return FWatts; }
  // A negative value throws before the assignment, so the old wattage stays.
  void SetWatts(int watts) { FWatts = watts >= 0 ? watts : throw vcl::EInvalidOperation("Too dark"); }
  double GetPrice() const { return FPrice; }
  void SetPrice(double price) { FPrice = price; }
  const std::string& GetLabel() const { return FLabel; }
  void SetLabel(std::string_view label) { FLabel = label; }
  TTint GetTint() const { return FTint; }
  void SetTint(TTint tint) { FTint = tint; }
  vcl::Set<TTint> GetTints() const { return FTints; }
  void SetTints(vcl::Set<TTint> tints) { FTints = tints; }
  TLamp* GetNext() const { return FNext.Get(); }
  void SetNext(TLamp* next) { FNext = next; }
  vcl::TStrings& GetNotes() { return FNotes; }
  TShade& GetShade() { return FShade; }

  vcl::TNotifyEvent OnLoaded;
  /// The lamp from which this one hangs.
  vcl::TLink<TLamp> Parent;

 protected:
  void Loaded() override {
    // The base class finishes its part first, so the handler is called on a component that is
    // already through with loading.
    TComponent::Loaded();
    vcl::Fire(OnLoaded, this);
  }

  std::vector<TComponent*> GetChildren() const override {
    std::vector<TComponent*> children;
    // A lamp without an owner, such as the root, reports no children here. Otherwise the owner's
    // list is searched, and siblings come in its order.
    for (int i = 0; GetOwner() && i < GetOwner()->GetComponentCount(); ++i)
      if (auto* lamp = dynamic_cast<TLamp*>(&GetOwner()->GetComponent(i)); lamp && lamp->Parent.Get() == this)
        children.push_back(lamp);
    return children;
  }

  // A parent that is no lamp leaves the link empty.
  void SetParentComponent(TComponent& parent) override { Parent = dynamic_cast<TLamp*>(&parent); }

 private:
  std::int64_t FSerial = 0;
  // This must agree with the default given for Lit in Class. The writer leaves out a value equal
  // to that default, and the reader then relies on this one.
  bool FLit = true;
  int FWatts = 0;
  double FPrice = 0;
  std::string FLabel;
  TTint FTint = tiWhite;
  vcl::Set<TTint> FTints;
  // A link instead of a bare pointer, so it becomes null when the other lamp is destroyed.
  vcl::TLink<TLamp> FNext;
  vcl::TStrings FNotes;
  TShade FShade;
};

}  // namespace test
