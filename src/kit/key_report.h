// The key report shared by the kit's edit box and combo box.
#pragma once

#include "kit/controls.h"

#include <QKeyEvent>
#include <QPointer>

#include <functional>

namespace kit {

enum class KeyReport {
    Now,
    None, // the release of an auto-repeat
    Held, // a Tab release whose report waits: see holdTabRelease
};

// When a key event is reported: presses at once, releases unless they belong to an auto-repeat.
// X11 sometimes hands a held key's auto-repeat on as a plain release and a press that share one
// time stamp. Tab moves the focus on its release, so a plain Tab release in a hold long enough to
// repeat is held back. A Tab press of the held release's time stamp continues the hold: the
// release is never reported and the press is reported as a repeated press, so a hold reports one
// release, when the key really goes up, however often it is split. Shared by all controls.
KeyReport keyReportOf(const QKeyEvent &key);

// Keeps report, of a Tab release with the given time stamp, back until it is known how the hold
// goes on: it runs before the next key, button, wheel or touch event reaches any window or widget,
// unless that is the press that continues the hold, and otherwise after a wait of a few tens of
// milliseconds. The report is the one thing the release still does (Tab types nothing), so it
// checks itself that its control still exists.
void holdTabRelease(quint64 time, std::function<void()> report);

// The key part of a control's event(): raises keyEvent(virtual-key code, 1 down / 0 up) before the
// control handles the key (the release of an auto-repeat is not reported; a held Tab release
// later) and swallows Tab and Backtab, which type nothing and move no focus. True when the event
// needs no further handling.
template <class Control> bool reportKeyFirst(Control *control, QEvent *e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(e);
    const bool down = e->type() == QEvent::KeyPress;
    const int virtualKey = virtualKeyOf(key->key());
    QPointer<Control> self(control);
    switch (keyReportOf(*key)) {
    case KeyReport::Now:
        emit control->keyEvent(virtualKey, down ? 1 : 0);
        break;
    case KeyReport::Held:
        holdTabRelease(key->timestamp(), [self, virtualKey] {
            if (self)
                emit self->keyEvent(virtualKey, 0);
        });
        break;
    case KeyReport::None:
        break;
    }
    if (!self)
        return true;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        e->accept();
        return true;
    }
    return false;
}

} // namespace kit
