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
    if (e.matches(QKeySequence::Paste) || (key == Qt::Key_Insert && (mods & Qt::ShiftModifier)))
        return KeyAction::Paste;
    if (e.matches(QKeySequence::Cut) || e.matches(QKeySequence::DeleteEndOfLine)
        || e.matches(QKeySequence::DeleteCompleteLine)
        || (key == Qt::Key_Delete && mods == Qt::ShiftModifier))
        return KeyAction::Cut;
    if (e.matches(QKeySequence::Copy) || (key == Qt::Key_Insert && mods == Qt::ControlModifier))
        return KeyAction::Copy;
    if (e.matches(QKeySequence::SelectAll))
        return KeyAction::SelectAll;
    if (e.matches(QKeySequence::Undo) || e.matches(QKeySequence::Redo))
        return KeyAction::Undo;
    switch (key) {
    case Qt::Key_Backspace:
        return KeyAction::Backspace;
    case Qt::Key_Delete:
        return KeyAction::Delete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyAction::Enter;
    default:
        break;
    }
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
    }
    return false;
}

} // namespace kit::inputFilter
