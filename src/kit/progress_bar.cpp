/*
 * Keeps the bar's position and maximum in its own fields and hands them to QProgressBar at most
 * once per 16 ms: each setter schedules a single-shot draw that pushes the whole range and value
 * in one go.
 */
#include "kit/controls.h"

#include <algorithm>

namespace kit {

namespace {
// 16 ms is roughly one screen frame at 60 Hz, so all changes made within it end in one repaint.
constexpr int frameMs = 16;
}

ProgressBar::ProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    setTextVisible(false);
    drawTimer_.setSingleShot(true);
    drawTimer_.setInterval(frameMs);
    connect(&drawTimer_, &QTimer::timeout, this, &ProgressBar::draw);
    // Drawn once at construction, so the bar gets a non-empty range without waiting for a setter.
    draw();
}

int ProgressBar::progressPosition() const
{
    return position_;
}

void ProgressBar::setProgressPosition(int position)
{
    // Clamped against the maximum first and zero second, so a negative maximum leaves the position
    // at 0.
    if (position > maximum_)
        position = maximum_;
    if (position < 0)
        position = 0;
    position_ = position;
    scheduleDraw();
}

int ProgressBar::progressMinimum() const
{
    return minimum_;
}

int ProgressBar::progressMaximum() const
{
    return maximum_;
}

void ProgressBar::setProgressMaximum(int maximum)
{
    // The stored position is not clamped again here; draw clamps it to the new range.
    maximum_ = maximum;
    scheduleDraw();
}

void ProgressBar::scheduleDraw()
{
    // The flag keeps the first start rather than restarting the timer, so a steady stream of
    // updates cannot postpone the draw.
    if (drawPending_)
        return;
    drawPending_ = true;
    drawTimer_.start();
}

void ProgressBar::draw()
{
    drawPending_ = false;
    // An empty range would make QProgressBar show its busy animation; draw an empty bar instead.
    const int top = std::max(maximum_, std::max(minimum_ + 1, 1));
    const int value = std::clamp(position_, minimum_, top);
    setRange(minimum_, top);
    setValue(value);
}

} // namespace kit
