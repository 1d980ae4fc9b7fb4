// What the fuzz targets share: a check that stops the run with the input's fault, and a
// folder of their own to work in.
#pragma once

#include <filesystem>
#include <string_view>

namespace marl::fuzz {

// Ends the run as a finding when `holds` is false, naming what failed and the detail.
void Check(bool holds, std::string_view what, std::string_view detail = {});

// A new empty folder, made once for the process and its current directory from then on;
// it and everything in it are removed when the process ends.
const std::filesystem::path& WorkFolder();

// The names in `folder`, sorted, "name/" for a folder.
std::string ListFolder(const std::filesystem::path& folder);

// Removes everything in `folder` but the names in `keep`.
void ClearFolder(const std::filesystem::path& folder,
                 std::initializer_list<std::string_view> keep = {});

}  // namespace marl::fuzz
