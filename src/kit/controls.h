// Combo box, radio button, group box and progress bar of the kit, and the focus request.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QTimer>

#include <cstdint>
#include <string>

namespace kit {

// Moves the keyboard focus to target, drawn as keyboard focus; does nothing when target is
// disabled or has it already. The control losing the focus reports it before the target reports
// gaining it, both before this returns.
void setControlFocus(QWidget *target);

// Qt key code to Windows virtual-key code (Tab 9, Backspace 8, Enter 13, digits and letters as
// their upper-case ASCII, ...); 0 when there is none.
int virtualKeyOf(int qtKey);

class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void addComboItem(const std::string &text, const QIcon &icon);
    // 1-based position of the selected item, 0 when none; a write outside 1..count is ignored.
    int selectedItem() const;
    void setSelectedItem(int position);
    // Filters typing in the text part as the edit box's mask does.
    std::uint32_t inputFilterMask() const;
    void setInputFilterMask(std::uint32_t mask);

signals:
    void keyEvent(int virtualKey, int down);
    // An item picked in the drop-down list by the user.
    void itemPicked();

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    std::uint32_t mask_ = 0;
};

// A user click (press and release anywhere on the control) selects the radio, clears selected
// sibling radios without an event and raises radioClicked, also when it was selected already.
// A program write changes this radio alone. The keyboard selects nothing.
class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget *parent = nullptr);

    int radioSelected() const;
    void setRadioSelected(int selected);

signals:
    void radioClicked();

protected:
    bool hitButton(const QPoint &pos) const override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
};

// groupDisabled 1 disables the box and every control inside it (a focused child loses the
// focus and reports it); 0 enables them again.
class GroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupBox(QWidget *parent = nullptr);

    bool groupDisabled() const;
    void setGroupDisabled(bool disabled);
};

// Position, minimum and maximum are plain 32-bit integers held here; a written position is kept
// within 0 to the maximum, a written maximum moves nothing. What is drawn follows at most once
// per screen frame.
class ProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget *parent = nullptr);

    int progressPosition() const;
    void setProgressPosition(int position);
    int progressMinimum() const;
    int progressMaximum() const;
    void setProgressMaximum(int maximum);

private:
    void scheduleDraw();
    void draw();

    int position_ = 0;
    int minimum_ = 0;
    int maximum_ = 100;
    bool drawPending_ = false;
    QTimer drawTimer_;
};

} // namespace kit
