/*
 * Extends QLineEdit so that each user path that can change the text (key presses, the context
 * menu, input-method commits, mouse release) first passes the input filter mask and then runs
 * inside an EditScope. QLineEdit's textEdited is routed to noteUserEdit, which marks the open
 * scope as edited. The outermost scope's finish then raises contentChanged once, after the action.
 * Key events reach reportKeyFirst before QLineEdit sees them, and text is exchanged as code page
 * 936 strings whose byte offsets selectEditText maps to character positions.
 */
#include "kit/edit_box.h"

#include "kit/controls.h"
#include "kit/input_filter.h"
#include "kit/key_report.h"
#include "kit/text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

#include <utility>

namespace kit {

// Gathers the edits that one user action makes, so that contentChanged is raised once, after
// the action has been applied.
class EditBox::EditScope {
public:
    explicit EditScope(EditBox *box)
        : box_(box)
    {
        // Only the outermost scope clears edited_, so a nested scope cannot lose an edit noted by
        // the enclosing action.
        if (box_->editScopes_++ == 0)
            box_->edited_ = false;
    }
    ~EditScope()
    {
        // Reached with box_ set only when finish was not called; a box deleted during the action
        // is skipped.
        if (box_)
            --box_->editScopes_;
    }
    // Raises contentChanged when the action edited the text or always is set.
    void finish(bool always = false)
    {
        if (!box_)
            return;
        --box_->editScopes_;
        const bool raise = box_->editScopes_ == 0 && (box_->edited_ || always);
        EditBox *box = box_;
        // Cleared before the signal, so the destructor does not decrement editScopes_ a second
        // time.
        box_.clear();
        if (raise)
            emit box->contentChanged();
    }

private:
    // Guarded pointer because the box can be deleted while the action runs, for example inside the
    // menu's exec.
    QPointer<EditBox> box_;
};

EditBox::EditBox(QWidget *parent)
    : QLineEdit(parent)
{
    // A drop would insert text outside the key, menu and input-method paths that the filter
    // checks.
    setAcceptDrops(false);
    connect(this, &QLineEdit::textEdited, this, &EditBox::noteUserEdit);
}

void EditBox::noteUserEdit()
{
    // An edit outside any scope raises contentChanged at once instead of waiting for a finish.
    if (editScopes_ > 0)
        edited_ = true;
    else
        emit contentChanged();
}

std::string EditBox::editText() const
{
    return fromQString(text());
}

void EditBox::setEditText(const std::string &text)
{
    // setText replaces the text even when it is equal, drops the selection and puts the caret
    // at the end; it raises textChanged only, never textEdited.
    setText(toQString(text));
    // With the caret at 0, QLineEdit scrolls its view to the first character.
    caretWaitsAtStart_ = !hasFocus();
    if (caretWaitsAtStart_)
        setCursorPosition(0);
}

std::uint32_t EditBox::inputFilterMask() const
{
    return mask_;
}

void EditBox::setInputFilterMask(std::uint32_t mask)
{
    mask_ = mask;
}

void EditBox::selectEditText(int start, int length)
{
    const QString current = text();
    if (current.isEmpty())
        return;
    // Character positions (UTF-16 units) with the byte offset at which each character starts.
    const qsizetype count = current.size();
    int bytes = 0;
    int anchor = -1;
    int caret = -1;
    // Computed in long long so start + length cannot overflow int; a negative length counts as 0.
    const long long end = static_cast<long long>(start) + (length > 0 ? length : 0);
    qsizetype i = 0;
    while (i < count) {
        const qsizetype width = (current.at(i).isHighSurrogate() && i + 1 < count
                                    && current.at(i + 1).isLowSurrogate())
            ? 2
            : 1;
        // Byte width in code page 936, e.g. 1 for 'a' and 2 for 中.
        const int charBytes = static_cast<int>(fromQString(current.mid(i, width)).size());
        // The anchor is the character containing byte start. For "a中b" with start 2 and length 1:
        // 中 spans bytes 1–2, so anchor is 1; b starts at byte 3 >= end 3, so caret is 2 and only 中
        // is selected.
        if (anchor < 0 && start < bytes + charBytes)
            anchor = static_cast<int>(i);
        if (anchor >= 0 && end <= bytes) {
            caret = static_cast<int>(i);
            break;
        }
        bytes += charBytes;
        i += width;
    }
    // A start past the last byte leaves an empty selection at the end.
    if (anchor < 0)
        anchor = static_cast<int>(count);
    if (caret < 0)
        caret = static_cast<int>(count);
    setSelection(anchor, caret - anchor);
}

bool EditBox::event(QEvent *e)
{
    // A true result (Tab or Backtab swallowed, or the box deleted by a keyEvent handler) keeps
    // QLineEdit from seeing the key.
    return reportKeyFirst(this, e) || QLineEdit::event(e);
}

void EditBox::keyPressEvent(QKeyEvent *e)
{
    // A refused key is accepted so it does not travel on to the parent.
    if (inputFilter::refusesKey(mask_, *e)) {
        e->accept();
        return;
    }
    const inputFilter::KeyAction action = inputFilter::keyActionOf(*e);
    // Backspace and Delete raise contentChanged even when they remove nothing.
    const bool always
        = action == inputFilter::KeyAction::Backspace || action == inputFilter::KeyAction::Delete;
    EditScope scope(this);
    QLineEdit::keyPressEvent(e);
    if (always)
        e->accept();
    scope.finish(always);
}

void EditBox::contextMenuEvent(QContextMenuEvent *e)
{
    // Accepted first, so a refused menu is not passed to the parent either.
    e->accept();
    const bool filtering = inputFilter::isActive(mask_);
    auto allowed = [&](std::uint32_t bit) { return !filtering || !(mask_ & bit); };
    if (!allowed(RefuseContextMenu))
        return;

    // QPointer because deleting the box during exec deletes its child menu too, and deleting a
    // null QPointer does nothing.
    QPointer<QMenu> menu = new QMenu(this);
    auto add = [&](const char *label, QKeySequence::StandardKey key, bool enabled, auto slot) {
        // QLineEdit's translation context, so the captions match Qt's standard menu.
        QString caption = QLineEdit::tr(label);
        const QKeySequence shortcut(key);
        if (!shortcut.isEmpty())
            caption += QLatin1Char('\t') + shortcut.toString(QKeySequence::NativeText);
        QAction *action = menu->addAction(caption);
        action->setEnabled(enabled);
        connect(action, &QAction::triggered, this, slot);
    };
    const bool writable = !isReadOnly();
    const bool canCopy = hasSelectedText() && echoMode() == QLineEdit::Normal;
    const bool clipboardHasText = !QGuiApplication::clipboard()->text().isEmpty();
    if (writable) {
        add("&Undo", QKeySequence::Undo, isUndoAvailable() && allowed(RefuseUndo),
            &QLineEdit::undo);
        // No bit names redo: an active mask refuses it, as it refuses the redo keys.
        add("&Redo", QKeySequence::Redo, isRedoAvailable() && !filtering, &QLineEdit::redo);
        menu->addSeparator();
        add("Cu&t", QKeySequence::Cut, writable && canCopy && allowed(RefuseCut), &QLineEdit::cut);
    }
    add("&Copy", QKeySequence::Copy, canCopy && allowed(RefuseCopy), &QLineEdit::copy);
    if (writable) {
        add("&Paste", QKeySequence::Paste, clipboardHasText && allowed(RefusePaste),
            &QLineEdit::paste);
        // UnknownKey gives an empty sequence, so this entry shows no shortcut.
        add("Delete", QKeySequence::UnknownKey, hasSelectedText() && allowed(RefuseAllTyping),
            &QLineEdit::del);
    }
    menu->addSeparator();
    const bool allSelected = selectedText().size() == text().size();
    add("Select All", QKeySequence::SelectAll,
        !text().isEmpty() && !allSelected && allowed(RefuseSelectAll), &QLineEdit::selectAll);

    // The picked action runs inside exec, so its edits raise contentChanged once, after the menu
    // closes.
    EditScope scope(this);
    menu->exec(e->globalPos());
    delete menu;
    scope.finish();
}

void EditBox::focusInEvent(QFocusEvent *e)
{
    // A click places the caret after this, where the user sees the text.
    if (std::exchange(caretWaitsAtStart_, false) && cursorPosition() == 0 && !hasSelectedText())
        setCursorPosition(static_cast<int>(text().size()));
    QLineEdit::focusInEvent(e);
    // Focus moving to or back from a popup such as the context menu is not reported.
    if (e->reason() != Qt::PopupFocusReason)
        emit focusChanged(2, 0);
}

void EditBox::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason)
        emit focusChanged(0, 0);
}

void EditBox::inputMethodEvent(QInputMethodEvent *e)
{
    const QString commit = e->commitString();
    const QString kept = inputFilter::allowedCharacters(mask_, commit);
    EditScope scope(this);
    if (kept == commit) {
        QLineEdit::inputMethodEvent(e);
    } else {
        QInputMethodEvent filtered(e->preeditString(), e->attributes());
        // With nothing left, the commit is empty and its replacement range is dropped, so no
        // existing text is replaced.
        if (kept.isEmpty())
            filtered.setCommitString(QString());
        else
            filtered.setCommitString(kept, e->replacementStart(), e->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
        e->setAccepted(filtered.isAccepted());
    }
    scope.finish();
}

// A middle-click paste is accepted and dropped when an active mask has RefusePaste; other releases
// run in a scope that gathers any paste they cause.
void EditBox::mouseReleaseEvent(QMouseEvent *e)
{
    // A middle click pastes the selection clipboard where the platform has one.
    if (e->button() == Qt::MiddleButton && inputFilter::isActive(mask_) && (mask_ & RefusePaste)) {
        e->accept();
        return;
    }
    EditScope scope(this);
    QLineEdit::mouseReleaseEvent(e);
    scope.finish();
}

} // namespace kit
