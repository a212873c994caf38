// What part of its text an edit box shows, as the user sees it after the box is drawn.
#pragma once

#include <QLineEdit>

namespace testEditView {

// The position of the character drawn at the left edge of the box's text area: 0 when the view
// starts at the first character.
inline int firstShownCharacter(QLineEdit *box)
{
    box->grab(); // QLineEdit scrolls its view while it draws
    return box->cursorPositionAt(QPoint(4, box->height() / 2));
}

} // namespace testEditView
