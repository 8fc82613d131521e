#include "platform/windows/Library.h"

#include <dlfcn.h>
#include <glob.h>
#include <link.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace win {
namespace {

namespace fs = std::filesystem;
using Folders = std::vector<fs::path>;

constexpr int kMaxIncludeDepth = 4;

fs::path ProgramFolder() {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored).parent_path();
}

/// Of the library that holds this code, as it was at loading; empty when the program itself holds it.
fs::path OwnFolder() {
  Dl_info info{};
  void* library = nullptr;
  std::array<char, PATH_MAX> folder{};
  if (dladdr1(&kMaxIncludeDepth, &info, &library, RTLD_DL_LINKMAP) &&
      *static_cast<link_map*>(library)->l_name)
    dlinfo(library, RTLD_DI_ORIGIN, folder.data());
  return folder.data();
}

void AddEnvironmentFolders(Folders& folders) {
  const char* path = secure_getenv("LD_LIBRARY_PATH");
  std::istringstream entries(path ? path : "");
  for (std::string entry; std::getline(entries, entry, ':');) folders.emplace_back(entry);
}

/// The folders that the loader's configuration files name.
void AddConfiguredFolders(Folders& folders, const fs::path& pattern, int depth = 0) {
  glob_t files{};
  const std::unique_ptr<glob_t, decltype(&globfree)> release(&files, globfree);
  if (depth > kMaxIncludeDepth || glob(pattern.c_str(), 0, nullptr, &files) != 0) return;
  for (const char* name : std::span(files.gl_pathv, files.gl_pathc)) {
    std::ifstream file(name);
    for (std::string line; std::getline(file, line);) {
      std::istringstream words(line.substr(0, line.find('#')));
      std::string word;
      if (words >> word && word != "include") folders.emplace_back(word);
      while (words >> word) AddConfiguredFolders(folders, fs::path(name).parent_path() / word, depth + 1);
    }
  }
}

Folders SearchFolders() {
  const fs::path program = ProgramFolder();
  Folders folders = {program, OwnFolder(), program.parent_path() / "lib"};
  AddEnvironmentFolders(folders);
  AddConfiguredFolders(folders, "/etc/ld.so.conf");
  folders.insert(folders.end(), {"/lib64", "/usr/lib64", "/lib", "/usr/lib"});
  // Whatever is empty or relative would lead to the current directory.
  std::erase_if(folders, [](const fs::path& folder) { return !folder.is_absolute(); });
  return folders;
}

std::optional<std::string> ExistingFile(const fs::path& path) {
  std::error_code ignored;
  if (!fs::is_regular_file(path, ignored)) return std::nullopt;
  return fs::absolute(path, ignored).string();
}

}  // namespace

std::optional<std::string> SearchPath(const std::string& file) {
  if (fs::path(file).has_parent_path()) return ExistingFile(file);
  for (const fs::path& folder : SearchFolders())
    if (auto found = ExistingFile(folder / file)) return found;
  return std::nullopt;
}

Library::Library(const std::string& file, const std::string& folder) {
  std::optional<std::string> path;
  if (!folder.empty()) path = ExistingFile(fs::path(folder) / file);
  if (!path) path = SearchPath(file);
  if (!path) throw std::runtime_error(std::generic_category().message(ENOENT));
  FHandle.reset(dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL));
  if (!FHandle) throw std::runtime_error(dlerror());
}

void* Library::GetProcAddress(const char* name) const {
  return FHandle ? dlsym(FHandle.get(), name) : nullptr;
}

void Library::Unload::operator()(void* handle) const { dlclose(handle); }

}  // namespace win
