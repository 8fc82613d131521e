#include "platform/rtl/Bytes.h"

#include <algorithm>

#include "platform/windows/Unicode.h"

namespace vcl {

std::string FromUtf16Bytes(ByteView bytes) {
  std::u16string units(bytes.size() / sizeof(char16_t), u'\0');
  const ByteSpan aligned = std::as_writable_bytes(std::span(units));
  std::ranges::copy(bytes.first(aligned.size()), aligned.begin());
  return win::FromUtf16(units);
}

}  // namespace vcl
