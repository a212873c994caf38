/*
 * Tests kit::ImageList as a store of decoded pictures addressed by one-based position.
 * loadImageListPicture decodes encoded bytes and returns the new position, or 0 when decoding
 * fails, and imageListPictureHandle turns a position into a QIcon. Each test builds its input with
 * the local encoder, so no picture files are needed, and checks counts, sizes and pixel colours of
 * what comes back, including an icon drawn after its list is gone.
 */
#include "kit/image_list.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QtTest>

namespace {

// Encodes a solid-colour image of the given size into memory in the named Qt image format, giving
// the same bytes a file would hold; RGB32 carries no alpha, so a lossless format gives back the
// exact colour.
QByteArray encoded(const QSize &size, QColor colour, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class TestImageList : public QObject {
    Q_OBJECT

private slots:
    void picturesAreAppendedInOrder()
    {
        kit::ImageList list;

        QCOMPARE(list.loadImageListPicture(encoded({88, 87}, Qt::blue, "PNG")), 1);
        QCOMPARE(list.loadImageListPicture(encoded({91, 91}, Qt::green, "JPEG")), 2);

        QCOMPARE(list.imageCount(), 2);
        QImage first = list.imageListPictureHandle(1).pixmap(QSize(88, 87)).toImage();
        QImage second = list.imageListPictureHandle(2).pixmap(QSize(91, 91)).toImage();
        QCOMPARE(first.size(), QSize(88, 87));
        QCOMPARE(second.size(), QSize(91, 91));
        QCOMPARE(first.pixelColor(40, 40), QColor(Qt::blue));
        // JPEG is lossy, so the green channel is checked within a tolerance of 8 rather than
        // compared exactly.
        QVERIFY(qAbs(second.pixelColor(40, 40).green() - 255) < 8);
    }

    void undecodableBytesAreRefused()
    {
        kit::ImageList list;
        list.loadImageListPicture(encoded({4, 4}, Qt::red, "PNG"));

        // A failed decode returns 0 and adds nothing, so the count stays at the one picture loaded
        // above.
        QCOMPARE(list.loadImageListPicture(QByteArray("not a picture")), 0);
        QCOMPARE(list.loadImageListPicture(QByteArray()), 0);
        QCOMPARE(list.imageCount(), 1);
    }

    void badPositionGivesNullIcon_data()
    {
        QTest::addColumn<int>("position");
        // With one picture loaded, only position 1 is valid; 0, 2 and -1 each fall outside it.
        QTest::newRow("0") << 0;
        QTest::newRow("past the end") << 2;
        QTest::newRow("negative") << -1;
    }

    void badPositionGivesNullIcon()
    {
        QFETCH(int, position);
        kit::ImageList list;
        list.loadImageListPicture(encoded({4, 4}, Qt::red, "PNG"));

        QVERIFY(list.imageListPictureHandle(position).isNull());
    }

    void iconsOutliveTheList()
    {
        QIcon icon;
        {
            kit::ImageList list;
            list.loadImageListPicture(encoded({16, 16}, Qt::red, "PNG"));
            // The icon is taken while the list exists and drawn only after the list's scope has
            // ended.
            icon = list.imageListPictureHandle(1);
        }

        QImage drawn = icon.pixmap(QSize(16, 16)).toImage();
        QCOMPARE(drawn.size(), QSize(16, 16));
        QCOMPARE(drawn.pixelColor(8, 8), QColor(Qt::red));
    }
};

QTEST_MAIN(TestImageList)
#include "tst_image_list.moc"
