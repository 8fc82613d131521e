#pragma once

/// Small routines for entry points, delimited lists, file names and fetched text.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

/// Binds an entry point to `address`, or to `fallback` when the library lacks it.
template <class Function>
void ZelAssignProcAddress(Function*& proc, void* address, void (*fallback)()) {
  proc = address ? reinterpret_cast<Function*>(address) : reinterpret_cast<Function*>(fallback);
}

/// Appends an item to a delimited list.
void ZelConcateField(std::string& list, std::string_view delimiter, std::string_view value);
/// The same, but an empty item adds nothing.
void ZelConcateEmptyField(std::string& list, std::string_view delimiter, std::string_view value);
/// The item at `index`, counted from 1; empty when there is none.
std::string ZelExtractField(std::string_view list, std::string_view delimiter, int index);

/// ASCII letters, digits and "_", with no digit first.
bool ZelIsPlainIdentifier(std::string_view name);

struct TZelQualifiedName {
  std::string Owner;  ///< Empty when there is none.
  std::string Name;
};

/// Takes "owner.name" apart at its first point outside double quotes. Each part loses its blanks around it
/// and, when it is quoted as a whole, its quotes ("" inside stands for one). None when a quote is not closed.
std::optional<TZelQualifiedName> ZelSplitQualifiedName(std::string_view text);

/// "owner.name", or the name alone without an owner, in the form that `ZelSplitQualifiedName` takes apart
/// again: a part with a quote or a point in it, or with blanks around it, is quoted, its quotes doubled.
std::string ZelQualifiedName(std::string_view owner, std::string_view name);

/// Starts with a separator, or with "." or ".." and a separator.
bool ZelIsPath(std::string_view text);
/// The database name that a file name stands for: no extension, and no folder when it has a drive or is a
/// path.
std::string ZelExtractFilePrefix(std::string_view fileName);

/// `text` with `replacement` in place of every character that occurs in `chars`.
std::string ZelReplaceChar(std::string_view chars, std::string_view replacement, std::string_view text);

/// Ends the zero-terminated text in `area` before its trailing blanks and control characters.
std::span<char> ZelTrimTrailBlanks(std::span<char> area);

}  // namespace kestrune
