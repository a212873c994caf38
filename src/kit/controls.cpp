#include "kit/controls.h"

#include "kit/key_report.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

#include <functional>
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

namespace {

constexpr int tabKey = 9;
// No desktop repeats a key held for less than this (milliseconds): a release and a press of one
// time stamp sooner than that are two quick presses, as a program typing for the user sends them.
constexpr quint64 shortestRepeatDelay = 100;
// How long a Tab release waits for a press of its time stamp (milliseconds). X11 sends both halves
// of a repeat at once; the wait covers a busy machine's delay in reading the second half and an
// input method's round trip, and stays below a delay the user notices. Any key or button pressed
// sooner ends the wait at once.
constexpr int splitRepeatWait = 50;

// Time stamps of the Tab press that began the hold, and of the release dropped as the first half
// of a split repeat until the press of that time stamp has been reported; 0: none (a synthetic
// event may carry no time stamp).
quint64 holdStart = 0;
quint64 continuedAt = 0;

// The one Tab release whose report waits. An application event filter, so that it sees a window's
// key and mouse events before they are routed to the focus widget: a report that moves the focus
// goes first, and the key then lands where the focus went.
class HeldTabRelease : public QObject {
public:
    static HeldTabRelease &instance()
    {
        static QPointer<HeldTabRelease> held;
        if (!held) {
            held = new HeldTabRelease(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(held);
        }
        return *held;
    }

    void hold(quint64 time, std::function<void()> report)
    {
        reportNow();
        time_ = time;
        report_ = std::move(report);
        timer_.start(splitRepeatWait);
    }

    void reportNow()
    {
        std::function<void()> report = take();
        if (report)
            report();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (!report_)
            return false;
        switch (e->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(e);
            if (virtualKeyOf(key->key()) == tabKey && key->timestamp() == time_) {
                // The second half of a split repeat: the key is still down.
                continuedAt = time_;
                take();
            } else {
                reportNow();
            }
            break;
        }
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            reportNow();
            break;
        default:
            break;
        }
        return false;
    }

private:
    explicit HeldTabRelease(QObject *parent)
        : QObject(parent)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, &HeldTabRelease::reportNow);
    }

    std::function<void()> take()
    {
        timer_.stop();
        time_ = 0;
        return std::exchange(report_, nullptr);
    }

    quint64 time_ = 0;
    std::function<void()> report_;
    QTimer timer_;
};

} // namespace

KeyReport keyReportOf(const QKeyEvent &key)
{
    const bool down = key.type() == QEvent::KeyPress;
    if (virtualKeyOf(key.key()) != tabKey)
        return down || !key.isAutoRepeat() ? KeyReport::Now : KeyReport::None;
    const quint64 time = key.timestamp();
    if (down) {
        const bool continued = time != 0 && time == std::exchange(continuedAt, 0);
        if (!key.isAutoRepeat() && !continued)
            holdStart = time;
        return KeyReport::Now;
    }
    if (key.isAutoRepeat())
        return KeyReport::None;
    // Only a hold long enough to repeat may go on past this release.
    if (time != 0 && time >= holdStart + shortestRepeatDelay)
        return KeyReport::Held;
    return KeyReport::Now;
}

void holdTabRelease(quint64 time, std::function<void()> report)
{
    HeldTabRelease::instance().hold(time, std::move(report));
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
