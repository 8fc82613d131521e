#include "platform/rtl/Bytes.h"

#include "platform/windows/Unicode.h"

namespace vcl {

std::string FromUtf16Bytes(ByteView bytes) { return win::FromUtf16(bytes); }

}  // namespace vcl
