#pragma once

#include "core/BlobStream.h"

namespace kestrune {

/// A blob column of a `TAsaSQL`'s current row, which it loads through the client library. A load that
/// fails is reported like any other failure of the statement; one that succeeds leaves the last error alone.
class TAsaBlobStream : public TVeluneBlobStream {
 public:
  using TVeluneBlobStream::TVeluneBlobStream;

  bool IsWideMemo() const override;

 protected:
  std::optional<vcl::TBytes> InternalLoad() override;
};

}  // namespace kestrune
