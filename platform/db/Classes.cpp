// The classes of the dataset framework as form files and editors see them.

#include "platform/db/DB.h"
#include "platform/rtl/Properties.h"

namespace vcl {

// The argument only picks the overload and its value is not read. The span stays valid after the
// return because the array is static.
std::span<const std::string_view> EnumNames(TFieldKind) {
  static constexpr std::string_view kNames[] = {"fkData", "fkCalculated", "fkLookup"};
  return kNames;
}

// clang-format off

const TClass& TDataSet::Class() {
  // Built on the first call and kept for the life of the program, so each call answers the same
  // object. The true after AutoCalcFields equals the initial value of FAutoCalcFields; change the
  // two together. OnFilterRecord goes through its getter and setter, unlike the other events,
  // because the setter is virtual and a subclass that filters must hear of a new handler.
  static const auto info = DescribeClass<TDataSet, TComponent>("TDataSet", {
      Property("Active", &TDataSet::GetActive, &TDataSet::SetActive),
      Property("AutoCalcFields", &TDataSet::GetAutoCalcFields, &TDataSet::SetAutoCalcFields, true),
      Property("Filtered", &TDataSet::GetFiltered, &TDataSet::SetFiltered),
      Event("BeforeOpen", &TDataSet::BeforeOpen),
      Event("AfterOpen", &TDataSet::AfterOpen),
      Event("BeforeClose", &TDataSet::BeforeClose),
      Event("AfterClose", &TDataSet::AfterClose),
      Event("BeforeInsert", &TDataSet::BeforeInsert),
      Event("AfterInsert", &TDataSet::AfterInsert),
      Event("BeforeEdit", &TDataSet::BeforeEdit),
      Event("AfterEdit", &TDataSet::AfterEdit),
      Event("BeforePost", &TDataSet::BeforePost),
      Event("AfterPost", &TDataSet::AfterPost),
      Event("BeforeCancel", &TDataSet::BeforeCancel),
      Event("AfterCancel", &TDataSet::AfterCancel),
      Event("BeforeDelete", &TDataSet::BeforeDelete),
      Event("AfterDelete", &TDataSet::AfterDelete),
      Event("BeforeScroll", &TDataSet::BeforeScroll),
      Event("AfterScroll", &TDataSet::AfterScroll),
      Event("BeforeRefresh", &TDataSet::BeforeRefresh),
      Event("AfterRefresh", &TDataSet::AfterRefresh),
      Event("OnCalcFields", &TDataSet::OnCalcFields),
      Event("OnDeleteError", &TDataSet::OnDeleteError),
      Event("OnEditError", &TDataSet::OnEditError),
      Event("OnFilterRecord", &TDataSet::GetOnFilterRecord, &TDataSet::SetOnFilterRecord),
      Event("OnNewRecord", &TDataSet::OnNewRecord),
      Event("OnPostError", &TDataSet::OnPostError),
  });
  return info;
}

const TClass& TDataSource::Class() {
  // DataSet goes through its setter, so an assignment by name takes the same path as one in code;
  // the events are plain members.
  static const auto info = DescribeClass<TDataSource, TComponent>("TDataSource", {
      Property("DataSet", &TDataSource::GetDataSet, &TDataSource::SetDataSet),
      Event("OnStateChange", &TDataSource::OnStateChange),
      Event("OnDataChange", &TDataSource::OnDataChange),
      Event("OnUpdateData", &TDataSource::OnUpdateData),
  });
  return info;
}

// Size is not published here although its accessors belong to TField: only the string and bytes
// classes below list it.
const TClass& TField::Class() {
  static const auto info = DescribeClass<TField, TComponent>("TField", {
      Property("FieldName", &TField::GetFieldName, &TField::SetFieldName),
      Property("FieldKind", &TField::GetFieldKind, &TField::SetFieldKind),
      Property("DisplayLabel", &TField::GetDisplayLabel, &TField::SetDisplayLabel),
      Property("KeyFields", &TField::GetKeyFields, &TField::SetKeyFields),
      Property("LookupDataSet", &TField::GetLookupDataSet, &TField::SetLookupDataSet),
      Property("LookupKeyFields", &TField::GetLookupKeyFields, &TField::SetLookupKeyFields),
      Property("LookupResultField", &TField::GetLookupResultField, &TField::SetLookupResultField),
      Property("ReadOnly", &TField::GetReadOnly, &TField::SetReadOnly),
      Property("Required", &TField::GetRequired, &TField::SetRequired),
      Event("OnChange", &TField::OnChange),
      Event("OnValidate", &TField::OnValidate),
  });
  return info;
}

// Size uses the accessors of TField, while Transliterate uses those of this class.
const TClass& TStringField::Class() {
  static const auto info = DescribeClass<TStringField, TField>("TStringField", {
      Property("Size", &TField::GetSize, &TField::SetSize, kDefaultSize),
      Property("Transliterate", &TStringField::GetTransliterate, &TStringField::SetTransliterate, true),
  });
  return info;
}

// Lists Size for itself, since its base TField does not publish it.
const TClass& TBytesField::Class() {
  static const auto info = DescribeClass<TBytesField, TField>("TBytesField", {
      Property("Size", &TField::GetSize, &TField::SetSize, kDefaultSize),
  });
  return info;
}

// The accessors belong to TBlobField, but only memos publish the property. The true agrees with
// the constructor of TBlobField, which turns the flag on for ftMemo alone; a plain blob starts
// with false.
const TClass& TMemoField::Class() {
  static const auto info = DescribeClass<TMemoField, TBlobField>("TMemoField", {
      Property("Transliterate", &TBlobField::GetTransliterate, &TBlobField::SetTransliterate, true),
  });
  return info;
}

// clang-format on

const TClass& TWideStringField::Class() {
  // The second template argument is the direct base, here TStringField and not TField, so that the
  // description follows the C++ hierarchy. The class adds no properties of its own.
  static const auto info = DescribeClass<TWideStringField, TStringField>("TWideStringField");
  return info;
}

// Derives from TBytesField, where Size is listed, so it is not repeated here.
const TClass& TVarBytesField::Class() {
  static const auto info = DescribeClass<TVarBytesField, TBytesField>("TVarBytesField");
  return info;
}

const TClass& TIntegerField::Class() {
  static const auto info = DescribeClass<TIntegerField, TField>("TIntegerField");
  return info;
}

const TClass& TLargeintField::Class() {
  static const auto info = DescribeClass<TLargeintField, TField>("TLargeintField");
  return info;
}

const TClass& TFloatField::Class() {
  static const auto info = DescribeClass<TFloatField, TField>("TFloatField");
  return info;
}

// Its base is TFloatField; naming TField instead would cut a level out of the described hierarchy.
const TClass& TCurrencyField::Class() {
  static const auto info = DescribeClass<TCurrencyField, TFloatField>("TCurrencyField");
  return info;
}

const TClass& TBooleanField::Class() {
  static const auto info = DescribeClass<TBooleanField, TField>("TBooleanField");
  return info;
}

const TClass& TDateTimeField::Class() {
  static const auto info = DescribeClass<TDateTimeField, TField>("TDateTimeField");
  return info;
}

// Like TTimeField below, described as a kind of TDateTimeField, so whatever is published there
// later belongs to both.
const TClass& TDateField::Class() {
  static const auto info = DescribeClass<TDateField, TDateTimeField>("TDateField");
  return info;
}

const TClass& TTimeField::Class() {
  static const auto info = DescribeClass<TTimeField, TDateTimeField>("TTimeField");
  return info;
}

// Leaves out Transliterate on purpose of type: the flag exists in this class, but a form file can
// set it only for a TMemoField.
const TClass& TBlobField::Class() {
  static const auto info = DescribeClass<TBlobField, TField>("TBlobField");
  return info;
}

const TClass& TWideMemoField::Class() {
  static const auto info = DescribeClass<TWideMemoField, TBlobField>("TWideMemoField");
  return info;
}

// Its base is TPersistent, not TComponent, and it is not in the list of registered classes below.
const TClass& TParams::Class() {
  static const auto info = DescribeClass<TParams, TPersistent>("TParams");
  return info;
}

namespace {

// Exists for its initializer, which runs while the program's static objects are set up. The Class
// functions build their descriptions on first use, so these calls do not depend on the order in
// which other files are initialized.
[[maybe_unused]] const bool kRegistered = [] {
  // A new field class has to be added here by hand, besides getting its own Class function.
  // TDataSet is absent: it has pure virtual methods, so no object of just that class can be made.
  RegisterClasses(
      {&TDataSource::Class(), &TStringField::Class(), &TWideStringField::Class(), &TBytesField::Class(),
       &TVarBytesField::Class(), &TIntegerField::Class(), &TLargeintField::Class(), &TFloatField::Class(),
       &TCurrencyField::Class(), &TBooleanField::Class(), &TDateTimeField::Class(), &TDateField::Class(),
       &TTimeField::Class(), &TBlobField::Class(), &TMemoField::Class(), &TWideMemoField::Class()});
  return true;
}();

}  // namespace
}  // namespace vcl
