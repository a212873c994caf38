// The key report shared by the kit's edit box and combo box.
#pragma once

#include "kit/controls.h"

#include <QKeyEvent>
#include <QPointer>

namespace kit {

// Whether a key event is reported: presses always, releases unless they belong to an auto-repeat.
// X11 sometimes hands a held key's auto-repeat on as a plain release and press that share one time
// stamp. A Tab press carrying the time stamp of the Tab release just before it, in a hold long
// enough to repeat, continues that hold, and the release that then ends the hold is not reported,
// so a hold reports at most one release however it is split. Shared by all controls: the focus may
// move while the key is held.
bool reportsKey(const QKeyEvent &key);

// The key part of a control's event(): raises keyEvent(virtual-key code, 1 down / 0 up) before the
// control handles the key (the release of an auto-repeat is not reported) and swallows Tab and
// Backtab, which type nothing and move no focus. True when the event needs no further handling.
template <class Control> bool reportKeyFirst(Control *control, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    const bool down = e->type() == QEvent::KeyPress;
    QPointer<Control> self(control);
    if (reportsKey(*key))
        emit control->keyEvent(virtualKeyOf(key->key()), down ? 1 : 0);
    if (!self)
        return true;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        e->accept();
        return true;
    }
    return false;
}

} // namespace kit
