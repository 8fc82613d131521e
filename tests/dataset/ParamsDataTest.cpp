/*
 * Fixes the binary form of a parameter list byte by byte and checks that it can be read back. Two
 * helpers pass lists through a memory stream, and the expected bytes are written as hexadecimal
 * text. The tests cover the current form, the older one without the opening four bytes, and
 * damaged data, for which the kind of error matters as well.
 */
#include "dataset/Params.h"
#include "platform/db/Errors.h"
#include "tests/support/Testing.h"

namespace kestrune {
namespace {

vcl::TBytes FromHex(std::string text) {
  // Blanks merely group the digits. What remains must have an even number of digits, since two
  // make a byte.
  std::erase(text, ' ');
  vcl::TBytes bytes;
  for (std::size_t i = 0; i < text.size(); i += 2)
    bytes.push_back(static_cast<std::byte>(std::stoi(text.substr(i, 2), nullptr, 16)));
  return bytes;
}

vcl::TBytes Written(const TVeluneParams& params) {
  vcl::TMemoryStream stream;
  params.WriteBinaryData(stream);
  return stream.GetMemory();
}

void Read(TVeluneParams& params, vcl::ByteView bytes) {
  vcl::TMemoryStream stream(bytes);
  params.ReadBinaryData(stream);
}

/// Up to the data type of a list's one parameter, "id".
const std::string kOneId = "01FFFF7F 01000000 02000000 6964 02000000 6964 ";

TEST(ParamsData, EveryTypeHasItsBytesAndComesBack) {
  TVeluneParams params, copy;
  // An empty list still has its opening bytes, followed by a count of zero.
  EXPECT_EQ(Written(params), FromHex("01FFFF7F 00000000"));

  // After the type byte come the length, the value, the null flag, the bound flag and the
  // parameter type. An untyped parameter has no length and no value, while a cleared integer still
  // writes four zero bytes. "abc" has length 4 for its closing zero. Half a day is 43200000
  // milliseconds, 02932E00 in hexadecimal, stored low byte first.
  const struct {
    void (*Set)(TVeluneParam&);
    std::string Bytes;
  } cases[] = {
      {[](TVeluneParam&) {}, "00 00 00 01"},
      {[](TVeluneParam& p) { p.SetAsInteger(5); }, "02 04000000 05000000 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsInteger(5), p.Clear(); }, "02 04000000 00000000 01 01 01"},
      {[](TVeluneParam& p) { p.SetAsString("abc"); }, "01 04000000 61626300 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsMemo("ä"); }, "0B 02000000 E400 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsLargeInt((1LL << 53) + 1); }, "03 08000000 0100000000002000 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsFloat(1.5); }, "04 08000000 000000000000F83F 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsCurrency(1.5); }, "05 08000000 000000000000F83F 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsDate({0}); }, "06 04000000 5A950A00 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsTime({0.5}); }, "07 04000000 002E9302 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsDateTime(vcl::EncodeDate(1, 1, 1)); },
       "08 08000000 0000000070999441 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsBoolean(true); }, "09 02000000 0100 00 01 01"},
      {[](TVeluneParam& p) { p.SetAsBlob(FromHex("010002")); }, "0C 03000000 010002 00 01 01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    params.Clear();
    TVeluneParam& param = params.CreateParam("id");
    param.SetParamType(vptInput);
    c.Set(param);
    EXPECT_EQ(Written(params), FromHex(kOneId + c.Bytes));
    // The copy still holds the parameter of the round before, so reading has to replace the
    // contents and not add to them.
    Read(copy, Written(params));
    EXPECT_TRUE(copy.IsEqual(params));
  }
}

TEST(ParamsData, CutsLongValuesAndRepeatsTheFirstOfAName) {
  TVeluneParams params;
  // Longer than the 2048 characters that the binary form keeps of a string.
  params.CreateParam("text").SetAsString(std::string(3000, 'x'));
  params.CreateParam("bytes").SetAsBinary("ab");
  // Differs from the first name in case alone, so the first one's value is written in its place.
  params.CreateParam("TEXT").SetAsInteger(1);
  Read(params, Written(params));

  EXPECT_EQ(params.GetParam(1).GetDataType(), vtBlob);
  EXPECT_EQ(params.GetParam(1).GetAsBytes(), FromHex("6162"));
  // With the first gone, the repeated name stands for itself and shows what was read for it: the
  // cut text and not the 1 set above.
  params.RemoveParam(params.GetParam(0));
  EXPECT_EQ(params.GetParam(1).GetAsString(), std::string(2048, 'x'));
}

TEST(ParamsData, ReadsTheOlderForm) {
  TVeluneParams params;
  // The count comes first here, and nothing follows a value: no flags and no parameter type.
  // Whether a parameter is bound follows from whether it has a value.
  Read(params, FromHex("02000000  01000000 61 01000000 41 02 04000000 07000000  01000000 62 00000000 00"));
  ASSERT_EQ(params.GetCount(), 2);
  EXPECT_EQ(params.ParamByAlias("A").GetValue(), vcl::Variant(7));
  EXPECT_TRUE(params.GetParam(0).GetBound());
  EXPECT_FALSE(params.GetParam(1).GetBound());

  // A count of -1 is taken as an empty list.
  Read(params, FromHex("FFFFFFFF"));
  EXPECT_EQ(params.GetCount(), 0);
}

TEST(ParamsData, DamageIsAReadError) {
  // Lengths are checked before any data is read. For 2049 the row supplies 2500 bytes, so it is
  // the limit that refuses it and not the end of the stream. A 64-bit value with four bytes has a
  // permitted length but is incomplete.
  const struct {
    std::string Bytes, Message;
  } cases[] = {
      {"01FFFF7F 01000000 FFFFFFFF", "Invalid length -1"},
      {"01FFFF7F 01000000 FFFFFF7F 61", "Invalid length 2147483647"},
      {kOneId + "0C FEFFFFFF", "Invalid length -2"},
      {kOneId + "01 01080000" + std::string(5000, '6'), "Invalid length 2049"},
      {kOneId + "03 04000000 07000000 00 01 01", "The value of parameter 'id' is incomplete"},
      {kOneId + "00 00 00 05", "Invalid parameter type 5"},
  };
  TVeluneParams params;
  for (const auto& c : cases) EXPECT_RAISES(Read(params, FromHex(c.Bytes)), vcl::EReadError, c.Message);

  // An unknown type is a database error, unlike the damage above.
  EXPECT_RAISES(Read(params, FromHex(kOneId + "0D 00000000 00 00 00")), vcl::EDatabaseError,
                "Field 'id' is of unknown type");
  // The count claims 2147483647 parameters, but the data ends after one. Reading must go step by
  // step without reserving room for the claimed number, and the parameter already read stays in
  // the list.
  EXPECT_THROW(Read(params, FromHex("01FFFF7F FFFFFF7F 00000000 00000000 00 00 00 00 01")), vcl::EReadError);
  EXPECT_EQ(params.GetCount(), 1);
}

}  // namespace
}  // namespace kestrune
