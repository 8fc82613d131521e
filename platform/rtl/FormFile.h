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
/// A text is quoted, with `#13` for a character by its number and `+` between pieces; a set is `[a, b]`;
/// `nil` is no reference or handler. Classes are found by `FindClass`, and references and handlers by name in
/// the root.

#include <functional>
#include <initializer_list>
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
/// defaults, or from `ancestor` when one is given. Raises `EStreamError` rather than lose something: a
/// reference to a component that has no name in `root`, or the absence of one of the ancestor's components.
std::string WriteComponent(TComponent& root, TComponent* ancestor = nullptr);

/// Reads the text into `root`, resolves the references and calls `Loaded` on each component, the root
/// last. An `object` that `root` already owns is read in place. A damaged text, or a value that a property
/// refuses, raises `EReadError` with its line number. After any error, the components that it made are gone.
void ReadComponent(std::string_view text, TComponent& root);

/// The same for the texts of an inherited form, the ancestor's first; `Loaded` follows the last of them.
void ReadInheritedComponent(std::initializer_list<std::string_view> texts, TComponent& root);

/// The same for a new root of the class that the text names.
std::unique_ptr<TComponent> ReadComponent(std::string_view text);

}  // namespace vcl
