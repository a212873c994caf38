/*
 * Keeps decoded pictures as icons in a vector, addressed by 1-based position. A picture that
 * cannot be decoded is not appended, and its load returns 0.
 */
#include "kit/image_list.h"

#include <QImage>
#include <QPixmap>

namespace kit {

int ImageList::loadImageListPicture(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return 0;
    pictures_.emplace_back(QPixmap::fromImage(image));
    return imageCount();
}

int ImageList::imageCount() const
{
    return static_cast<int>(pictures_.size());
}

QIcon ImageList::imageListPictureHandle(int position) const
{
    // Position 1 is element 0; zero, negative and past-the-end positions give a null icon.
    if (position < 1 || position > imageCount())
        return {};
    return pictures_[static_cast<size_t>(position - 1)];
}

} // namespace kit
