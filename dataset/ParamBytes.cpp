/// A parameter's value as bytes.

#include "dataset/Errors.h"
#include "dataset/Param.h"
#include "platform/windows/Unicode.h"

namespace kestrune {
namespace {

vcl::TBytes Copy(vcl::ByteView bytes) { return {bytes.begin(), bytes.end()}; }

template <class T>
vcl::TBytes MemoryOf(T value) {
  return Copy(std::as_bytes(std::span(&value, 1)));
}

// The counterpart of `MemoryOf`, in the same byte order. The length is checked before the load,
// which would otherwise read past the end; longer data passes.
template <class T>
T Read(vcl::ByteView data, std::string_view name) {
  if (data.size() < sizeof(T))
    throw vcl::EReadError(vcl::Format("The value of parameter '%s' is incomplete", {name}));
  return vcl::Load<T>(data);
}

/// The bytes of each kind of value that a Variant holds.
struct TRawBytes {
  vcl::TBytes operator()(const vcl::TBytes& bytes) const { return bytes; }
  vcl::TBytes operator()(const std::string& text) const { return Copy(vcl::BytesOf(win::ToUtf16(text))); }
  vcl::TBytes operator()(const vcl::OleString& text) const { return (*this)(text.Text); }
  vcl::TBytes operator()(const win::AnsiString& text) const { return Copy(vcl::BytesOf(text)); }
  // True is -1 here, the bytes FF FF, whereas `GetData` writes it as 1.
  vcl::TBytes operator()(bool value) const { return MemoryOf<std::int16_t>(value ? -1 : 0); }
  vcl::TBytes operator()(vcl::Currency value) const { return MemoryOf(value.Units); }
  vcl::TBytes operator()(vcl::TDateTime value) const { return MemoryOf(value.Days); }

  vcl::TBytes operator()(const vcl::TVarArray& values) const {
    vcl::TBytes bytes;
    // Each element keeps only its low eight bits: 258 gives the byte 2.
    for (const vcl::Variant& value : values) bytes.push_back(static_cast<std::byte>(value.ToInteger()));
    return bytes;
  }

  vcl::TBytes operator()(const std::shared_ptr<vcl::IInterface>& object) const {
    // A null pointer fails this cast just as an object without the interface does, and both give
    // no bytes.
    const auto* access = dynamic_cast<const IByteAccess*>(object.get());
    return access ? access->GetBytes() : vcl::TBytes();
  }

  // Takes the kinds that have no overload of their own. `if constexpr` keeps `MemoryOf` from being
  // compiled for kinds that aren't numbers, whose memory is not their value.
  template <class T>
  vcl::TBytes operator()(const T& value) const {
    if constexpr (std::is_arithmetic_v<T>)
      return MemoryOf(value);
    else
      return {};
  }
};

}  // namespace

// The null flag plays no part: a cleared parameter gives the bytes of the 0 that it holds.
vcl::TBytes TVeluneParam::GetAsBytes() const { return std::visit(TRawBytes(), FValue.GetStorage()); }

/// The bytes that the value of a binary or blob parameter stands for.
vcl::TBytes TVeluneParam::BinaryValue() const {
  if (const auto* bytes = FValue.GetIf<vcl::TBytes>()) return *bytes;
  // `SetAsBinary` and `SetText` leave a text in the value, which becomes ANSI bytes here. Anything
  // else, such as the 0 that `SetDataType` leaves, stands for no bytes.
  return FValue.IsString() ? Copy(vcl::BytesOf(win::ToAnsi(FValue.ToString()))) : vcl::TBytes();
}

void TVeluneParam::RaiseUnknownType() const { vcl::DatabaseErrorFmt(SZelFieldUndefinedType, {FName}); }

vcl::TBytes TVeluneParam::GetData() const {
  const auto stamp = [this] { return vcl::DateTimeToTimeStamp(GetAsDateTime()); };
  switch (FDataType) {
    case vtString:
    // The closing zero is part of the data: "abc" gives four bytes and an empty text one.
    case vtMemo: return Copy(vcl::BytesOf(win::ToAnsi(GetAsString()) + '\0'));
    // A typed parameter that was given Null holds that Null and not 0, hence the test before the
    // getter. The 0 takes the getter's type, so a null `vtInt64` still fills eight bytes.
    case vtInteger: return MemoryOf(FNull ? 0 : GetAsInteger());
    case vtInt64: return MemoryOf(FNull ? 0 : GetAsLargeInt());
    case vtFloat:
    case vtCurrency: return MemoryOf(FNull ? 0 : GetAsFloat());
    case vtDate: return MemoryOf(stamp().Date);
    case vtTime: return MemoryOf(stamp().Time);
    case vtDateTime: return MemoryOf(static_cast<double>(vcl::TimeStampToMSecs(stamp())));
    case vtBoolean: return MemoryOf<std::int16_t>(!FNull && GetAsBoolean());
    case vtBinary:
    case vtBlob: return BinaryValue();
    default: RaiseUnknownType();
  }
}

// Reads what `GetData` writes, by the type that must already be set. The data has no mark for
// null, so a null integer comes back as a bound 0.
void TVeluneParam::SetData(vcl::ByteView data) {
  switch (FDataType) {
    case vtString:
    // `Give` with the present type keeps a memo a memo, where `SetAsString` would make it
    // `vtString`. The currency case does the same.
    case vtMemo: return Give(FDataType, win::FromAnsi(vcl::AnsiOf(vcl::UpToZero(data))));
    case vtInteger: return SetAsInteger(Read<std::int32_t>(data, FName));
    case vtInt64: return SetAsLargeInt(Read<std::int64_t>(data, FName));
    case vtFloat:
    case vtCurrency: return Give(FDataType, Read<double>(data, FName));
    case vtDate: return SetAsDate(vcl::TimeStampToDateTime({.Date = Read<std::int32_t>(data, FName)}));
    case vtTime:
      // A timestamp needs a day as well; `DateDelta` is day 0 of a date-time value, which leaves
      // only the time of day.
      return SetAsTime(
          vcl::TimeStampToDateTime({.Time = Read<std::int32_t>(data, FName), .Date = vcl::DateDelta}));
    case vtDateTime:
      return SetAsDateTime(vcl::TimeStampToDateTime(vcl::MSecsToTimeStamp(Read<double>(data, FName))));
    case vtBoolean: return SetAsBoolean(Read<std::int16_t>(data, FName) != 0);
    case vtBinary:
    case vtBlob: return SetBlobData(vcl::UpToZero(data));
    default: RaiseUnknownType();
  }
}

}  // namespace kestrune
