/*
 * Declares the exception of the database layer, the two functions that raise it and the message
 * texts they are given. Texts with a %s go through DatabaseErrorFmt, which fills them in;
 * DatabaseError takes its message as finished text and would show the %s itself.
 */
#pragma once

#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace vcl {

class TComponent;

// Inherits the constructors and adds nothing, so that a handler can tell database errors from
// others by type.
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

/// Raise `EDatabaseError`; the name of `component`, when it has one, goes before the message.
[[noreturn]] void DatabaseError(std::string_view message, const TComponent* component = nullptr);
[[noreturn]] void DatabaseErrorFmt(std::string_view format, std::initializer_list<TFormatArg> args,
                                   const TComponent* component = nullptr);

inline constexpr std::string_view SCircularDataLink = "Circular datalinks are not allowed";
inline constexpr std::string_view SDataSetBusy =
    "Cannot open or close a dataset that is opening, closing, calculating or filtering";
inline constexpr std::string_view SDataSetClosed = "Cannot perform this operation on a closed dataset";
inline constexpr std::string_view SDataSetEditing =
    "Cannot leave a record that an event handler has begun to edit";
inline constexpr std::string_view SDataSetEmpty = "Cannot perform this operation on an empty dataset";
// Names the field in the text, since there is no dataset whose name could go before it.
inline constexpr std::string_view SDataSetMissing = "Field '%s' has no dataset";
inline constexpr std::string_view SDataSetOpen = "Cannot perform this operation on an open dataset";
inline constexpr std::string_view SDataSetReadOnly = "Cannot modify a read-only dataset";
inline constexpr std::string_view SDuplicateFieldName = "Duplicate field name '%s'";
// Takes the field's display name, then the type that was asked for, such as "Integer".
inline constexpr std::string_view SFieldAccessError = "Cannot access field '%s' as type %s";
// Raised only in an edit state; elsewhere the text is converted with a loss instead.
inline constexpr std::string_view SFieldNotAnsi =
    "Field '%s' cannot hold a character that Windows-1252 lacks";
inline constexpr std::string_view SFieldNotFound = "Field '%s' not found";
inline constexpr std::string_view SFieldReadOnly = "Field '%s' cannot be modified";
inline constexpr std::string_view SFieldRequired = "Field '%s' must have a value";
// The three arguments are the field, the expected type and the actual type, in this order.
inline constexpr std::string_view SFieldTypeMismatch =
    "Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr std::string_view SFieldValueError = "Invalid value for field '%s'";
inline constexpr std::string_view SInvalidCalcType = "Field '%s' cannot be a calculated or lookup field";
// Meant for negative sizes; 0 is accepted.
inline constexpr std::string_view SInvalidFieldSize = "Invalid field size";
inline constexpr std::string_view SLookupInfoError = "Lookup information for field '%s' is incomplete";
// A write to a field whose number is 0 raises this too.
inline constexpr std::string_view SNotEditing = "Dataset not in edit or insert mode";
// The argument is the operation, such as "Execute" or "SQL", and not a field.
inline constexpr std::string_view SProviderNotSupported = "%s not supported";
inline constexpr std::string_view SRecordNotFound = "Record not found";

}  // namespace vcl
