#pragma once
// File dialog type lists as the toolkit takes them. Free of any toolkit.

#include <string>
#include <string_view>
#include <vector>

#include "log/ui.h"

namespace zv::gui {

// The entry text the file dialog shows and parses: the description when it already ends with
// its pattern in parentheses ("Text Files (*.txt)"), else the description and "(pattern)".
std::string FilterText(const FileFilter& filter);

// Every entry's text, in order.
std::vector<std::string> FilterTexts(const std::vector<FileFilter>& filters);

// Whether a pattern stands for every file. "*.*" does, as on the platform the type lists come
// from: it also admits names without an extension.
bool MatchesEveryFile(std::string_view pattern);

}  // namespace zv::gui
