#include "kit/controls.h"

#include "kit/input_filter.h"
#include "kit/text.h"

#include <QKeyEvent>
#include <QPointer>

namespace kit {

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, &ComboBox::itemPicked);
}

void ComboBox::addComboItem(const std::string &text, const QIcon &icon)
{
    const bool noneSelected = currentIndex() < 0;
    addItem(icon, toQString(text));
    // QComboBox selects the first item added to an empty box; the kit's box starts with none.
    if (noneSelected && currentIndex() >= 0)
        setCurrentIndex(-1);
}

int ComboBox::selectedItem() const
{
    return currentIndex() + 1;
}

void ComboBox::setSelectedItem(int position)
{
    if (position >= 1 && position <= count())
        setCurrentIndex(position - 1);
}

std::uint32_t ComboBox::inputFilterMask() const
{
    return mask_;
}

void ComboBox::setInputFilterMask(std::uint32_t mask)
{
    mask_ = mask;
}

bool ComboBox::event(QEvent *e)
{
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(e);
        const bool down = e->type() == QEvent::KeyPress;
        QPointer<ComboBox> self(this);
        if (down || !key->isAutoRepeat())
            emit keyEvent(virtualKeyOf(key->key()), down ? 1 : 0);
        if (!self)
            return true;
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            e->accept();
            return true;
        }
    }
    return QComboBox::event(e);
}

void ComboBox::keyPressEvent(QKeyEvent *e)
{
    // A refused key is eaten here, so the box's keyboard search never sees it.
    if (inputFilter::refusesKey(mask_, *e)) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace kit
