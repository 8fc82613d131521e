#pragma once

/// Takes file names apart without asking the file system. Both "/" and "\" separate folders, and a drive's
/// ":" ends one. A view that is returned is a part of the argument.

#include <string>
#include <string_view>

namespace vcl {

/// "C:" or "\\server\share"; empty when there is none.
std::string_view ExtractFileDrive(std::string_view path);
/// The folder with its trailing separator; empty when there is none.
std::string_view ExtractFilePath(std::string_view path);
std::string_view ExtractFileName(std::string_view path);
/// Without the last point of the file's name and what follows it.
std::string_view RemoveFileExt(std::string_view path);
/// With a "/" added unless it is empty or ends in a separator.
std::string IncludeTrailingPathDelimiter(std::string_view folder);

}  // namespace vcl
