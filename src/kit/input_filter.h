// The input filter mask shared by the edit box and the combo box: which typed characters and
// editing keys a mask refuses.
#pragma once

#include <QString>

#include <cstdint>

class QKeyEvent;

namespace kit::inputFilter {

// A mask of 0 or exactly 2 filters nothing.
inline bool isActive(std::uint32_t mask)
{
    return mask != 0 && mask != 2;
}

// The class bit (4 to 256) of one typed character.
std::uint32_t characterClass(char32_t c);

// True when the mask refuses the typed character c.
bool refusesCharacter(std::uint32_t mask, char32_t c);

// The characters of text that the mask lets through, in order.
QString allowedCharacters(std::uint32_t mask, const QString &text);

// What a key press asks of a text box.
enum class KeyAction {
    Other, // navigation and keys without text
    Typing, // inserts the event's text
    Backspace,
    Delete,
    Enter,
    Paste,
    Cut,
    Copy,
    SelectAll,
    Undo,
    OtherEdit, // an edit no bit names: redo, deleting a word or a line
};

KeyAction keyActionOf(const QKeyEvent &e);

// True when the mask refuses the key press e. An active mask refuses every OtherEdit.
bool refusesKey(std::uint32_t mask, const QKeyEvent &e);

} // namespace kit::inputFilter
