#pragma once

/// Form files: a component tree as readable text.
///
///     object Shop: TDataModule
///       object Orders: TAsaDataset
///         Session = Session1
///         SQL.Strings = ('select * from orders')
///         Params.Data = {01FFFF7F00000000}
///         AfterOpen = OrdersAfterOpen
///       end
///     end
///
/// Classes are found by `FindClass`, and references and handlers by name in the root.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rtl/Component.h"
#include "platform/rtl/Stream.h"

namespace vcl {

/// What `TPersistent::DefineProperties` is given, while reading and while writing.
class TFiler {
 public:
  using TStreamProc = std::function<void(TStream&)>;

  /// While writing an inherited form: the object's counterpart in the ancestor. Else none.
  virtual const TPersistent* GetAncestor() const = 0;

  /// A property that is a run of bytes; it is written only when `hasData` is set.
  virtual void DefineBinaryProperty(std::string_view name, TStreamProc read, TStreamProc write,
                                    bool hasData) = 0;

 protected:
  ~TFiler() = default;
};

/// The text of `root` and the components that it owns, with the published properties that differ from their
/// defaults, or from `ancestor` when one is given.
std::string WriteComponent(TComponent& root, TComponent* ancestor = nullptr);

/// Reads the text into `root`, resolves the references and calls `Loaded` on each component. A damaged text
/// raises `EReadError` with its line number. After any error, the components that it made are gone again.
void ReadComponent(std::string_view text, TComponent& root);

/// The same for a new root of the class that the text names.
std::unique_ptr<TComponent> ReadComponent(std::string_view text);

}  // namespace vcl
