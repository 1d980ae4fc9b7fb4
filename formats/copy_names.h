// The characters a DOS file name may hold, and the name a file from elsewhere gets as a copy
// of the game: a stem the save and load prompts take as it is.
#pragma once

#include <string>
#include <string_view>

namespace marl::formats {

// The most characters of a name before its extension.
inline constexpr std::size_t kStemLength = 8;

// Characters no DOS file name holds: controls and * ? " | + , : ; < = > [ ].
bool ForbiddenInDosName(unsigned char c);

// The stem a copy of the game gets from a file's name (UTF-8): the name before its last dot,
// in small letters, every character that could not be typed as one item of a name at the
// prompt (a blank, a dot, a slash, a character outside printable ASCII or one the name rules
// refuse) turned into '_', cut at 8. Empty when the name has nothing before its last dot.
std::string CopyStem(std::string_view file_name);

// Whether `stem` is such a stem: 1 to 8 of those characters, none of them a capital.
bool IsCopyStem(std::string_view stem);

}  // namespace marl::formats
