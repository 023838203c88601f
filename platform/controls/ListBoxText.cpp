/*
 * Compares list box texts with only ASCII letters folded, and measures UTF-8 characters from their
 * first bytes to tell whether typed text is still incomplete or just one character repeated.
 */
#include "platform/controls/ListBoxText.h"

#include "platform/kernel/Utf8.h"

#include <algorithm>
#include <cstddef>

namespace platform::controls::listbox {

namespace {

unsigned char Fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Bytes of the character a byte starts; a byte that starts none stands for itself.
std::size_t CharacterSize(char lead)
{
    // At least 1, because SameCharacterOnly divides and steps by the size of the first character.
    return std::size_t(std::max(1, utf8::SequenceLength(static_cast<unsigned char>(lead))));
}

} // namespace

bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return Fold(static_cast<unsigned char>(x)) < Fold(static_cast<unsigned char>(y));
    });
}

bool StartsIgnoringCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (Fold(static_cast<unsigned char>(text[i])) != Fold(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool EndsMidCharacter(const std::string& text)
{
    // Steps back over at most three continuation bytes to the lead byte, then compares the bytes
    // present with the size it announces: E2 82 has 2 of 3, so the text ends inside a character.
    std::size_t lead = text.size();
    while (lead > 0 && utf8::IsContinuation(static_cast<unsigned char>(text[lead - 1])) && text.size() - lead < 3)
        --lead;
    if (lead == 0)
        return false;
    return text.size() - (lead - 1) < CharacterSize(text[lead - 1]);
}

std::string FirstCharacter(const std::string& text) { return text.substr(0, CharacterSize(text[0])); }

bool SameCharacterOnly(const std::string& text)
{
    const std::size_t n = FirstCharacter(text).size();
    // A length that is no multiple of n cannot be whole repeats.
    if (text.size() % n)
        return false;
    for (std::size_t i = n; i < text.size(); i += n)
        if (text.compare(i, n, text, 0, n))
            return false;
    return true;
}

} // namespace platform::controls::listbox
