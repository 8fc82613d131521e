#include <numeric>
#include <vector>

#include "platform/windows/CodePage.h"
#include "platform/windows/Collation.h"
#include "platform/windows/Unicode.h"
#include "tests/support/Testing.h"

namespace win {
namespace {

std::string Bytes(const AnsiString& text) { return {text.data(), text.size()}; }

AnsiString AllBytes() {
  AnsiString bytes(256, '\0');
  std::iota(bytes.begin(), bytes.end(), 0);
  return bytes;
}

TEST(CodePage, AnsiIsWindows1252) {
  EXPECT_EQ(Bytes(ToAnsi("a€äŸ")), "a\x80\xE4\x9F");
  EXPECT_EQ(FromAnsi("a longer text \x80\xE4\x9F"), "a longer text €äŸ");
  EXPECT_EQ(Bytes(ToAnsi("Ж😀\xFF.")),
            "?"
            "?"
            "?.");
}

TEST(CodePage, OneByteAnywhereMakesATextNoAscii) {
  // Past three blocks of 16 bytes: one block, two that overlap, and more that loop.
  for (std::size_t size = 0; size <= 49; ++size) {
    EXPECT_TRUE(IsAscii(std::string(size, '\x7F'))) << size;
    for (std::size_t at = 0; at < size; ++at)
      EXPECT_FALSE(IsAscii(std::string(size, 'a').replace(at, 1, "\x80"))) << at << " of " << size;
  }
}

TEST(CodePage, AZeroCharacterAnywhereMakesATextNoPlainAscii) {
  // Bytes next to zero and to the top bit are where a word-wide test would borrow or carry wrongly.
  for (const char filler : {'a', '\x01', '\x7F'})
    for (std::size_t size = 0; size <= 49; ++size) {
      const std::string text(size, filler);
      EXPECT_TRUE(IsAsciiWithoutZero(text)) << size;
      for (std::size_t at = 0; at < size; ++at) {
        EXPECT_FALSE(IsAsciiWithoutZero(std::string(text).replace(at, 1, 1, '\0'))) << at << " of " << size;
        EXPECT_FALSE(IsAsciiWithoutZero(std::string(text).replace(at, 1, "\x80"))) << at << " of " << size;
        EXPECT_TRUE(IsAscii(std::string(text).replace(at, 1, 1, '\0'))) << at << " of " << size;
      }
    }
}

TEST(CodePage, EveryByteSurvivesTextAndOem) {
  EXPECT_TRUE(IsValidUtf8(FromAnsi(AllBytes())));
  EXPECT_EQ(Bytes(ToAnsi(FromAnsi(AllBytes()))), Bytes(AllBytes()));

  AnsiString bytes = AllBytes();
  CharToOem(bytes);
  EXPECT_EQ(bytes[0xE4], '\x84');  // ä
  EXPECT_EQ(bytes[0xDF], '\xE1');  // ß
  OemToChar(bytes);
  EXPECT_EQ(Bytes(bytes), Bytes(AllBytes()));
}

TEST(Unicode, ConvertsEveryWidthAndReplacesWhatIsMalformed) {
  EXPECT_EQ(ToUtf16("aä€😀"), u"aä€😀");
  EXPECT_EQ(FromUtf16(u"aä€😀"), "aä€😀");
  EXPECT_EQ(FromUtf16(std::as_bytes(std::span("-a\0\xAC\x20x", 6)).subspan(1)), "a€");
  EXPECT_EQ(Utf16Length("aä€😀"), 5U);

  EXPECT_EQ(ToUtf16("a\xE2\x82"), u"a\uFFFD");
  EXPECT_EQ(FromUtf16(std::u16string{0xD83D, u'a', 0xDE00}), "\uFFFDa\uFFFD");
  for (const char* malformed : {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xFF ok"})
    EXPECT_FALSE(IsValidUtf8(malformed));
}

TEST(Unicode, TruncatesBetweenCharacters) {
  const std::vector<std::string> starts = {"", "a", "a", "aä", "aä", "aä", "aä", "aä😀", "aä😀"};
  for (std::size_t bytes = 0; bytes < starts.size(); ++bytes)
    EXPECT_EQ(TruncateUtf8("aä😀", bytes), starts[bytes]);
}

TEST(Collation, OrdersByLetterBeforeCaseAndCountsEveryCharacter) {
  const std::vector<std::string> ordered = {"",   "a", "a\x01", "ä",  "a b", "a-b",
                                            "ab", "B", "c",     "m2", "m²",  "Z"};
  const SortOrder root("root");
  for (const Case mode : {Case::Sensitive, Case::Ignore})
    for (std::size_t i = 0; i < ordered.size(); ++i)
      for (std::size_t j = 0; j < ordered.size(); ++j)
        EXPECT_EQ(root.Compare(ordered[i], ordered[j], mode), (i > j) - (i < j))
            << ordered[i] << " " << ordered[j];

  EXPECT_EQ(CompareString("ärger", "ÄRGER", Case::Ignore), 0);
  EXPECT_EQ(CompareString("ärger", "ÄRGER", Case::Sensitive), -1);
  EXPECT_NE(CompareString("\xFE", "\xFF", Case::Ignore), 0);
}

TEST(Collation, FollowsTheUsersLanguageAndTheCommonOrderUnderTheCLocale) {
  // The locale is read once, so each one needs a fresh process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto describe = [](const char* locale) {
    setenv("LC_ALL", locale, 1);
    const auto before = [](const char* a, const char* b) { return CompareString(a, b, Case::Sensitive) < 0; };
    std::cerr << UserSortOrder() << (before("a", "B") ? " aB" : " Ba") << (before("ä", "z") ? " äz " : " zä ")
              << UpperCase("iä");
    _exit(0);
  };
  for (const char* locale : {"C", "C.UTF-8", "de_DE.UTF-8"})
    EXPECT_EXIT(describe(locale), testing::ExitedWithCode(0), "root aB äz IÄ");
  EXPECT_EXIT(describe("sv_SE.UTF-8"), testing::ExitedWithCode(0), "sv aB zä IÄ");
  EXPECT_EXIT(describe("tr_TR.UTF-8"), testing::ExitedWithCode(0), "tr aB äz IÄ");
}

TEST(Collation, KnowsTheCaseOfEveryAlphabet) {
  EXPECT_TRUE(SameText("Order_Id", "ORDER_ID"));
  EXPECT_TRUE(SameText("Größe Ж", "gRÖße ж"));
  EXPECT_FALSE(SameText("id", "id2"));
  EXPECT_FALSE(SameText("[", "{"));
  EXPECT_FALSE(SameText("ä", "a"));
  EXPECT_FALSE(SameText("äa", "Ä"));
  EXPECT_EQ(UpperCase("id-ä-ж"), "ID-Ä-Ж");
  EXPECT_EQ(UpperCase("id_1{"), "ID_1{");
  EXPECT_EQ(LowerCase("ID-Ä-Ж"), "id-ä-ж");
}

}  // namespace
}  // namespace win
