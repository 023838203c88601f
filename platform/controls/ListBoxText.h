#pragma once
// The list box's rules for text: order and prefixes ignoring the case of ASCII letters, and
// the UTF-8 characters of what is typed, which WM_CHAR brings one byte at a time.

#include <string>

namespace platform::controls::listbox {

bool LessIgnoringCase(const std::string& a, const std::string& b);
bool StartsIgnoringCase(const std::string& text, const std::string& prefix);

// Whether text ends inside a character.
bool EndsMidCharacter(const std::string& text);
// The first character of a non-empty text.
std::string FirstCharacter(const std::string& text);
// Whether text is one character, typed once or over and over.
bool SameCharacterOnly(const std::string& text);

} // namespace platform::controls::listbox
