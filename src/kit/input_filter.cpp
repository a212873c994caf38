#include "kit/input_filter.h"

#include "kit/edit_box.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace kit::inputFilter {

std::uint32_t characterClass(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return RefuseLower;
    if (c >= 'A' && c <= 'Z')
        return RefuseUpper;
    if (c >= '0' && c <= '9')
        return RefuseDigits;
    if (c > 0x7F)
        return RefuseDoubleByte;
    if (c == '.')
        return RefuseFullStop;
    if (c == ' ')
        return RefuseSpace;
    return RefuseOther;
}

bool refusesCharacter(std::uint32_t mask, char32_t c)
{
    if (!isActive(mask))
        return false;
    return (mask & RefuseAllTyping) || (mask & characterClass(c));
}

QString allowedCharacters(std::uint32_t mask, const QString &text)
{
    if (!isActive(mask))
        return text;
    QString kept;
    for (char32_t c : text.toUcs4()) {
        if (!refusesCharacter(mask, c))
            kept.append(QString::fromUcs4(&c, 1));
    }
    return kept;
}

KeyAction keyActionOf(const QKeyEvent &e)
{
    const int key = e.key();
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return KeyAction::Enter;
    // The standard keys in the order in which QLineEdit tries them, so that a key bound to two
    // of them counts as what the box does with it. The bindings differ between key schemes
    // (the X11 scheme adds Ctrl+K, Ctrl+U and Ctrl+D).
    if (e.matches(QKeySequence::Undo))
        return KeyAction::Undo;
    if (e.matches(QKeySequence::Redo))
        return KeyAction::OtherEdit;
    if (e.matches(QKeySequence::SelectAll))
        return KeyAction::SelectAll;
    if (e.matches(QKeySequence::Copy))
        return KeyAction::Copy;
    if (e.matches(QKeySequence::Paste))
        return KeyAction::Paste;
    if (e.matches(QKeySequence::Cut))
        return KeyAction::Cut;
    if (e.matches(QKeySequence::DeleteEndOfLine))
        return KeyAction::OtherEdit;
    if (e.matches(QKeySequence::Delete))
        return key == Qt::Key_Delete ? KeyAction::Delete : KeyAction::OtherEdit;
    if (e.matches(QKeySequence::DeleteEndOfWord) || e.matches(QKeySequence::DeleteStartOfWord)
        || e.matches(QKeySequence::DeleteCompleteLine))
        return KeyAction::OtherEdit;
    // The Insert and Delete forms of paste, copy and cut, also where a scheme leaves them out.
    if (key == Qt::Key_Insert && (mods & Qt::ShiftModifier))
        return KeyAction::Paste;
    if (key == Qt::Key_Insert && mods == Qt::ControlModifier)
        return KeyAction::Copy;
    if (key == Qt::Key_Delete && mods == Qt::ShiftModifier)
        return KeyAction::Cut;
    if (key == Qt::Key_Backspace)
        return (mods & Qt::ControlModifier) ? KeyAction::OtherEdit : KeyAction::Backspace;
    // Delete with modifiers that no standard key binds: QLineEdit does nothing with it.
    if (key == Qt::Key_Delete)
        return KeyAction::Other;
    return e.text().isEmpty() ? KeyAction::Other : KeyAction::Typing;
}

bool refusesKey(std::uint32_t mask, const QKeyEvent &e)
{
    if (!isActive(mask))
        return false;
    switch (keyActionOf(e)) {
    case KeyAction::Other:
        return false;
    case KeyAction::Typing:
        for (char32_t c : e.text().toUcs4()) {
            if (refusesCharacter(mask, c))
                return true;
        }
        return false;
    case KeyAction::Backspace:
    case KeyAction::Delete:
    case KeyAction::Enter:
        return mask & RefuseAllTyping;
    case KeyAction::Paste:
        return mask & RefusePaste;
    case KeyAction::Cut:
        return mask & RefuseCut;
    case KeyAction::Copy:
        return mask & RefuseCopy;
    case KeyAction::SelectAll:
        return mask & RefuseSelectAll;
    case KeyAction::Undo:
        return mask & RefuseUndo;
    case KeyAction::OtherEdit:
        return true;
    }
    return false;
}

} // namespace kit::inputFilter
