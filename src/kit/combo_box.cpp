#include "kit/controls.h"

#include "kit/input_filter.h"
#include "kit/key_report.h"
#include "kit/text.h"

#include <QKeyEvent>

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
    return reportKeyFirst(this, e) || QComboBox::event(e);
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
