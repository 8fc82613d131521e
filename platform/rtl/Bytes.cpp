#include "platform/rtl/Bytes.h"

#include "platform/windows/LargeBuffers.h"

namespace vcl {

void WriteAt(TBytes& target, std::size_t position, ByteView source) {
  win::Reserve(target, position + source.size());
  if (target.size() < position) target.resize(position);
  const ByteView beyond = source.subspan(CopyBytes(source, ByteSpan(target).subspan(position)));
  target.insert(target.end(), beyond.begin(), beyond.end());
}

}  // namespace vcl
