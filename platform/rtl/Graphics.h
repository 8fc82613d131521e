#pragma once

#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"

namespace vcl {

/// An image, held as the bytes of its file format. Loading checks the format's header and raises
/// `EInvalidGraphic`; an empty stream gives an empty image.
class TGraphic : public TPersistent, public IStreamPersist {
 public:
  bool IsEmpty() const { return FBytes.empty(); }
  const TBytes& GetBytes() const { return FBytes; }

  /// Reads from the stream's position to its end.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

 protected:
  virtual bool IsOwnFormat(ByteView bytes) const = 0;

 private:
  TBytes FBytes;
};

class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

/// A .bmp file.
class TBitmap : public TGraphic {
 protected:
  bool IsOwnFormat(ByteView bytes) const override;
};

/// A .wmf or .emf file.
class TMetafile : public TGraphic {
 protected:
  bool IsOwnFormat(ByteView bytes) const override;
};

/// An .ico file.
class TIcon : public TGraphic {
 protected:
  bool IsOwnFormat(ByteView bytes) const override;
};

/// Holds at most one graphic. Asking for another kind than it holds replaces it by an empty one of that kind.
class TPicture : public TPersistent, public IStreamPersist {
 public:
  static const TClass& Class();
  const TClass& ClassType() const override { return Class(); }

  const TGraphic* GetGraphic() const { return FGraphic.get(); }
  TBitmap& GetBitmap();
  TMetafile& GetMetafile();
  TIcon& GetIcon();

  /// Takes the kind from the bytes.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;

 private:
  std::unique_ptr<TGraphic> FGraphic;
};

}  // namespace vcl
