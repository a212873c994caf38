// Single-line edit box with an input filter mask, byte-based selection and the key and focus
// reports the window's handlers rely on.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <string>

namespace kit {

// Bits of inputFilterMask: what the user may type and do in the box.
enum InputFilter : std::uint32_t {
    RefuseAllTyping = 1, // every typed character, Backspace, Delete and Enter
    RefuseLower = 4,
    RefuseUpper = 8,
    RefuseDigits = 16,
    RefuseDoubleByte = 32,
    RefuseOther = 64,
    RefuseFullStop = 128,
    RefuseSpace = 256,
    RefuseContextMenu = 512,
    RefusePaste = 1024,
    RefuseCut = 2048,
    RefuseCopy = 4096,
    RefuseSelectAll = 8192,
    RefuseUndo = 16384,
};

class EditBox : public QLineEdit {
    Q_OBJECT
public:
    explicit EditBox(QWidget *parent = nullptr);

    // Code page 936 text. A program write raises no contentChanged and ignores the filter;
    // it leaves no selection and the caret after the last character. In a box without the
    // focus the view then starts at the first character: QLineEdit scrolls its view to its
    // caret, so the caret waits at the start until the box gains the focus.
    std::string editText() const;
    void setEditText(const std::string &text);

    std::uint32_t inputFilterMask() const;
    void setInputFilterMask(std::uint32_t mask);

    // Selects from byte offset start over length bytes; the end goes to the next character
    // boundary at or after start + length. Anchor at start, caret at end.
    void selectEditText(int start, int length);

signals:
    // After every user edit the filter lets through (also Backspace/Delete removing nothing).
    void contentChanged();
    // Windows virtual-key code; down is 1 on press, 0 on release. Raised before the box handles it.
    void keyEvent(int virtualKey, int down);
    // 2 when the box gains keyboard focus, 0 when it loses it; the second value is always 0.
    void focusChanged(int state, int zero);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    class EditScope;
    void noteUserEdit();

    std::uint32_t mask_ = 0;
    int editScopes_ = 0;
    bool edited_ = false;
    bool caretWaitsAtStart_ = false;
};

} // namespace kit
