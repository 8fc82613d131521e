#include "platform/rtl/FileName.h"

namespace vcl {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kFolderSeparators = "/\\";

bool HasDriveLetter(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  return (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
}

}  // namespace

std::string_view ExtractFileDrive(std::string_view path) {
  if (HasDriveLetter(path)) return path.substr(0, 2);
  if (!path.starts_with("\\\\")) return {};
  const std::size_t serverEnd = path.find_first_of(kFolderSeparators, 2);
  return serverEnd == npos ? path : path.substr(0, path.find_first_of(kFolderSeparators, serverEnd + 1));
}

std::string_view ExtractFilePath(std::string_view path) {
  const std::size_t last = path.find_last_of(kFolderSeparators);
  if (last != npos) return path.substr(0, last + 1);
  return path.substr(0, HasDriveLetter(path) ? 2 : 0);
}

std::string_view ExtractFileName(std::string_view path) { return path.substr(ExtractFilePath(path).size()); }

std::string_view RemoveFileExt(std::string_view path) {
  const std::size_t point = path.rfind('.');
  return point >= ExtractFilePath(path).size() ? path.substr(0, point) : path;
}

std::string IncludeTrailingPathDelimiter(std::string_view folder) {
  std::string result(folder);
  if (!folder.empty() && kFolderSeparators.find(folder.back()) == npos) result += '/';
  return result;
}

}  // namespace vcl
