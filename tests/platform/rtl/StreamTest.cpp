#include "platform/rtl/Graphics.h"
#include "platform/rtl/Stream.h"
#include "tests/support/Testing.h"

namespace vcl {
namespace {

using namespace std::literals;

TEST(MemoryStream, FillsGapsWithZerosAndReadsShortAtTheEnd) {
  TMemoryStream stream(BytesOf("abc"sv));
  TBytes buffer(4);
  stream.Seek(2, soEnd);
  EXPECT_EQ(stream.Read(buffer), 0U);
  stream.WriteBuffer(BytesOf("z"sv));
  stream.SetPosition(1);
  stream.WriteBuffer(BytesOf("B"sv));
  EXPECT_EQ(Utf8Of(stream.GetMemory()), "aBc\0\0z"sv);

  stream.SetPosition(5);
  stream.WriteBuffer(BytesOf("across the end"sv));
  EXPECT_EQ(Utf8Of(stream.GetMemory()), "aBc\0\0across the end"sv);

  stream.Seek(-3, soEnd);
  EXPECT_THROW(stream.ReadBuffer(buffer), EReadError);
  stream.SetSize(2);
  EXPECT_EQ(stream.GetPosition(), 2);
  EXPECT_THROW(stream.Seek(-3, soCurrent), EStreamError);
}

TEST(FileStream, CopiesAWholeStreamAndReplacesTheOldContent) {
  TBytes bytes(200'001);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i % 251);
  TMemoryStream source(bytes);
  source.SetPosition(7);
  TFileStream("data", fmCreate).CopyFrom(source);
  EXPECT_EQ(TFileStream("data", fmOpenRead).ReadAll(), bytes);

  source.SetSize(2);
  TFileStream("data", fmCreate).CopyFrom(source);
  EXPECT_EQ(Utf8Of(TFileStream("data", fmOpenRead).ReadAll()), "\0\1"sv);
}

TEST(FileStream, NamesTheFileAndTheReasonOfAFailure) {
  EXPECT_RAISES(TFileStream("missing", fmOpenRead), EStreamError, "\"missing\": No such file");
  EXPECT_RAISES(TFileStream(".", fmOpenRead), EStreamError, "Is a directory");
  EXPECT_RAISES(TFileStream("/dev/full", fmCreate).Write(TBytes(1)), EStreamError, "No space left");
}

TBytes Image(std::string start) {
  start.resize(100, 'x');
  return {BytesOf(start).begin(), BytesOf(start).end()};
}

void Load(IStreamPersist& target, const TBytes& bytes) {
  TMemoryStream stream(bytes);
  target.LoadFromStream(stream);
}

TEST(Picture, TakesItsKindFromTheBytesAndGivesThemBack) {
  TPicture picture;
  Load(picture, Image("\0\0\1\0"s));
  EXPECT_FALSE(picture.GetIcon().IsEmpty());
  Load(picture, Image("\xD7\xCD\xC6\x9A"));
  EXPECT_FALSE(picture.GetMetafile().IsEmpty());
  EXPECT_TRUE(picture.GetBitmap().IsEmpty());

  Load(picture.GetBitmap(), Image("BM"));
  EXPECT_THROW(Load(picture, Image("GIF89a")), EInvalidGraphic);
  EXPECT_THROW(Load(picture.GetBitmap(), Image("\0\0\1\0"s)), EInvalidGraphic);
  EXPECT_THROW(Load(picture, {std::byte{'B'}, std::byte{'M'}}), EInvalidGraphic);
  TMemoryStream saved;
  picture.SaveToStream(saved);
  EXPECT_EQ(saved.GetMemory(), Image("BM"));

  Load(picture, {});
  EXPECT_EQ(picture.GetGraphic(), nullptr);
}

}  // namespace
}  // namespace vcl
