/*
 * Key and focus handlers for the four range edit boxes, which pass the focus on to the next box in
 * the chain.
 */
#include "app/main_window.h"
#include "kit/controls.h"
#include "kit/edit_box.h"
#include "platform/text.h"

namespace {
constexpr int TabKey = 9;
}

void MainWindow::onRangeTextChanged(kit::EditBox *box, kit::EditBox *next)
{
    // Four or more bytes, such as "1234", move the focus to the next box.
    if (textByteLength(box->editText()) > 3)
        kit::setControlFocus(next);
}

void MainWindow::onRangeKey(QWidget *, QWidget *next, int virtualKey, int down)
{
    if (virtualKey == TabKey && down == 0)
        kit::setControlFocus(next);
}

void MainWindow::onRangeFocus(kit::EditBox *box, int state, int)
{
    // State 2 selects the whole text, state 0 writes the text back unchanged, and any other state
    // does nothing.
    if (state == 2) {
        box->selectEditText(0, textByteLength(box->editText()));
        return;
    }
    if (state != 0)
        return;
    box->setEditText(box->editText());
}
