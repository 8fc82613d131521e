#include "platform/rtl/FormParser.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"
#include "platform/windows/Collation.h"
#include "platform/windows/Unicode.h"

namespace vcl::syntax {
namespace {

constexpr int kMaxDepth = 100;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kWordCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.+-$";

class TParser {
 public:
  explicit TParser(std::string_view text) : FRest(text) { Take(kByteOrderMark); }

  TBlock File() {
    if (!win::SameText(Word("'object'"), "object")) RaiseExpected("'object'");
    TBlock root = Block(1);
    SkipBlanks();
    if (!FRest.empty()) RaiseExpected("The end of the text");
    return root;
  }

 private:
  /// What follows the word "object".
  TBlock Block(int depth) {
    if (depth > kMaxDepth) RaiseAtLine(FLine, "The objects are nested too deeply");
    TBlock block{.Line = FLine, .ClassName = Word("A name")};
    if (Accept(":")) block.Name = std::exchange(block.ClassName, Word("A class name"));
    for (;;) {
      std::string word = Word("A property, 'object' or 'end'");
      const int line = FLine;
      if (win::SameText(word, "end")) return block;
      if (win::SameText(word, "object"))
        block.Children.push_back(Block(depth + 1));
      else if (Accept("="))
        block.Assignments.push_back({line, std::move(word), Value()});
      else
        RaiseAtLine(line, Format("'=' expected after %s", {word}));
    }
  }

  TValue Value() {
    if (AtText()) return Text();
    if (Accept("[")) return WordSet();
    if (Accept("(")) return Lines();
    if (Accept("{")) return Bytes();
    return TWord{Word("A value")};
  }

  TWordSet WordSet() {
    TWordSet set;
    while (!Accept("]")) {
      if (!set.Words.empty() && !Accept(",")) RaiseExpected("',' or ']'");
      set.Words.push_back(Word("A name"));
    }
    return set;
  }

  TLines Lines() {
    TLines lines;
    while (AtText()) lines.push_back(Text());
    if (!Accept(")")) RaiseExpected("A text or ')'");
    return lines;
  }

  TBytes Bytes() {
    TBytes bytes;
    while (!Accept("}")) {
      const std::size_t before = FRest.size();
      bytes.push_back(std::byte{Number<std::uint8_t>(FRest.substr(0, 2), 16, "A hexadecimal byte or '}'")});
      if (before - FRest.size() != 2) RaiseExpected("A second hexadecimal digit");
    }
    return bytes;
  }

  std::string Text() {
    std::string text;
    do {
      if (!AtText()) RaiseExpected("A text");
      while (FRest.starts_with('\'') || FRest.starts_with('#'))
        text += FRest.front() == '#' ? Numbered() : Quoted();
    } while (Accept("+"));
    return text;
  }

  std::string Quoted() {
    std::string text;
    while (Take("'")) {
      const std::size_t end = FRest.find_first_of("'\n");
      if (end == std::string_view::npos || FRest[end] != '\'') RaiseExpected("A closing quote");
      text += FRest.substr(0, end);
      FRest.remove_prefix(end + 1);
      if (FRest.starts_with('\'')) text += '\'';
    }
    return text;
  }

  /// A run of UTF-16 code units, each as "#" and its number.
  std::string Numbered() {
    std::u16string units;
    while (Take("#")) units.push_back(Number<std::uint16_t>(FRest, 10, "A character's number"));
    return win::FromUtf16(units);
  }

  /// Takes the number that `digits`, a start of the rest, begins with.
  template <class T>
  T Number(std::string_view digits, int base, std::string_view what) {
    T number = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number, base);
    if (result.ec != std::errc()) RaiseExpected(what);
    FRest.remove_prefix(result.ptr - digits.data());
    return number;
  }

  std::string Word(std::string_view what) {
    SkipBlanks();
    const std::string_view word = FRest.substr(0, FRest.find_first_not_of(kWordCharacters));
    if (word.empty()) RaiseExpected(what);
    FRest.remove_prefix(word.size());
    return std::string(word);
  }

  bool AtText() {
    SkipBlanks();
    return FRest.starts_with('\'') || FRest.starts_with('#');
  }

  /// Takes `symbol` when it comes next, after any blanks.
  bool Accept(std::string_view symbol) {
    SkipBlanks();
    return Take(symbol);
  }

  bool Take(std::string_view symbol) {
    if (!FRest.starts_with(symbol)) return false;
    FRest.remove_prefix(symbol.size());
    return true;
  }

  void SkipBlanks() {
    for (; !FRest.empty() && static_cast<unsigned char>(FRest.front()) <= ' '; FRest.remove_prefix(1))
      if (FRest.front() == '\n') ++FLine;
  }

  [[noreturn]] void RaiseExpected(std::string_view what) const {
    RaiseAtLine(FLine, Format("%s expected", {what}));
  }

  std::string_view FRest;
  int FLine = 1;
};

}  // namespace

TBlock Parse(std::string_view text) { return TParser(text).File(); }

void RaiseAtLine(int line, std::string_view message) {
  throw EReadError(Format("Error in line %d of the form: %s", {line, message}));
}

}  // namespace vcl::syntax
