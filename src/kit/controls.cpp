#include "kit/controls.h"

#include "kit/key_report.h"

#include <QKeyEvent>

#include <utility>

namespace kit {

void setControlFocus(QWidget *target)
{
    if (!target || !target->isEnabled() || target->hasFocus())
        return;
    // A focus the program moves in answer to the keyboard is drawn as keyboard focus.
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(Qt::OtherFocusReason);
}

bool reportsKey(const QKeyEvent &key)
{
    const bool down = key.type() == QEvent::KeyPress;
    if (virtualKeyOf(key.key()) != 9)
        return down || !key.isAutoRepeat();
    // No desktop repeats a key held for less than this (milliseconds): a release and a press of
    // one time stamp sooner than that are two quick presses, as a program typing for the user
    // sends them.
    constexpr quint64 shortestRepeatDelay = 100;
    // Time stamps of the press that began the hold and of the last Tab release, this one kept
    // until the next Tab press; 0: none (a synthetic event may carry no time stamp).
    static quint64 holdStart = 0;
    static quint64 lastRelease = 0;
    // The hold goes on past a release that was an auto-repeat.
    static bool continued = false;
    const quint64 time = key.timestamp();
    if (down) {
        if (!key.isAutoRepeat()) {
            continued = time != 0 && time == lastRelease
                && lastRelease - holdStart >= shortestRepeatDelay;
            if (!continued)
                holdStart = time;
        }
        lastRelease = 0;
        return true;
    }
    if (key.isAutoRepeat())
        return false;
    lastRelease = time;
    return !std::exchange(continued, false);
}

int virtualKeyOf(int qtKey)
{
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return 0;
    }
}

RadioButton::RadioButton(QWidget *parent)
    : QRadioButton(parent)
{
    setAutoExclusive(false);
    connect(this, &QAbstractButton::clicked, this, &RadioButton::radioClicked);
}

int RadioButton::radioSelected() const
{
    return isChecked() ? 1 : 0;
}

void RadioButton::setRadioSelected(int selected)
{
    setChecked(selected != 0);
}

bool RadioButton::hitButton(const QPoint &pos) const
{
    // The whole control, not only Qt's indicator and caption.
    return rect().contains(pos);
}

void RadioButton::nextCheckState()
{
    setChecked(true);
    if (!parentWidget())
        return;
    const auto siblings
        = parentWidget()->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    for (QRadioButton *other : siblings) {
        if (other != this && other->isChecked())
            other->setChecked(false);
    }
}

static bool isSelectionKey(int key)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

void RadioButton::keyPressEvent(QKeyEvent *e)
{
    if (isSelectionKey(e->key()))
        e->accept();
    else
        e->ignore();
}

void RadioButton::keyReleaseEvent(QKeyEvent *e)
{
    if (isSelectionKey(e->key()))
        e->accept();
    else
        e->ignore();
}

GroupBox::GroupBox(QWidget *parent)
    : QGroupBox(parent)
{
}

bool GroupBox::groupDisabled() const
{
    return testAttribute(Qt::WA_ForceDisabled);
}

void GroupBox::setGroupDisabled(bool disabled)
{
    setEnabled(!disabled);
}

} // namespace kit
