// Image list: pictures decoded from stored bytes (PNG, JPEG), each with a handle that outlives
// the list.
#pragma once

#include <QIcon>

#include <vector>

namespace kit {

class ImageList {
public:
    // Appends the picture decoded from bytes; returns its 1-based position, 0 when it cannot be
    // decoded.
    int loadImageListPicture(const QByteArray &bytes);
    int imageCount() const;
    // The picture at position (1-based) as an icon; a null icon for a bad position.
    QIcon imageListPictureHandle(int position) const;

private:
    std::vector<QIcon> pictures_;
};

} // namespace kit
