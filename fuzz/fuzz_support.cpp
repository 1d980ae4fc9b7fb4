/*
 * Gives the fuzz targets a check that aborts and a scratch folder that lasts the whole process.
 * The first WorkFolder call creates the folder, enters it and registers its removal at exit; later
 * calls return the same path, kept in `made`. ListFolder and ClearFolder let a target compare a
 * folder's state and reset it between inputs.
 */
#include "fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace marl::fuzz {
namespace {

std::filesystem::path made;

void RemoveMade() {
  std::error_code error;
  // Leaves the folder first, since some systems refuse to remove a current directory.
  std::filesystem::current_path("/", error);
  std::filesystem::remove_all(made, error);
}

}  // namespace

void Check(bool holds, std::string_view what, std::string_view detail) {
  if (holds) return;
  std::fprintf(stderr, "does not hold: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty())
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  std::abort();
}

const std::filesystem::path& WorkFolder() {
  if (made.empty()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "marledit-fuzz-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so `pattern` must be writable.
    if (!mkdtemp(pattern.data())) std::abort();
    made = pattern;
    std::filesystem::current_path(made);
    std::atexit(RemoveMade);
  }
  return made;
}

std::string ListFolder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string() + (entry.is_directory(error) ? "/" : ""));
  // Directory order is unspecified; sorted, folder B and file a always give "B/ a ".
  std::sort(names.begin(), names.end());
  std::string list;
  for (const std::string& name : names) list += name + " ";
  return list;
}

void ClearFolder(const std::filesystem::path& folder,
                 std::initializer_list<std::string_view> keep) {
  std::error_code error;
  // Collected before removal, so the iterator never walks a folder that is changing.
  std::vector<std::filesystem::path> doomed;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (std::find(keep.begin(), keep.end(), entry.path().filename().string()) == keep.end())
      doomed.push_back(entry.path());
  for (const auto& path : doomed) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(path, error);
  }
}

}  // namespace marl::fuzz
