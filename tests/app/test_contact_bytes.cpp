// The contact of the count-limit warning cannot be read from the program's bytes: neither the
// name nor the e-mail address stands in the program or its window library, in code page 936,
// UTF-8 or UTF-16, while the key text, stored in plain, is found there.
#include "platform/cp936.h"

#include <QFile>
#include <QtTest>

namespace {

QByteArray readAll(const char *path)
{
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf16(const char *utf8)
{
    const QString text = QString::fromUtf8(utf8);
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray codePage936(const char *utf8)
{
    return QByteArray::fromStdString(cp936::fromUtf8(utf8));
}

} // namespace

class TestContactBytes : public QObject {
    Q_OBJECT
private slots:
    void contactIsNotInThePlain_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("found");
        const struct {
            const char *name;
            const char *utf8;
            bool found;
        } texts[] = {{"name", PHONEGEN_CONTACT_NAME, false},
            {"e-mail address", PHONEGEN_CONTACT_EMAIL, false},
            {"key text", PHONEGEN_CONTACT_KEY_TEXT, true}};
        for (const auto &text : texts) {
            QTest::addRow("%s, code page 936", text.name) << codePage936(text.utf8) << text.found;
            if (!text.found) {
                QTest::addRow("%s, UTF-8", text.name) << QByteArray(text.utf8) << false;
                QTest::addRow("%s, UTF-16", text.name) << utf16(text.utf8) << false;
            }
        }
    }

    void contactIsNotInThePlain()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, found);
        QVERIFY(!bytes.isEmpty());
        for (const char *path : {PHONEGEN_PROGRAM, PHONEGEN_UI_LIBRARY}) {
            const QByteArray file = readAll(path);
            QVERIFY2(file.size() > 100000, path);
            QVERIFY2(file.contains(bytes) == found, path);
        }
    }
};

QTEST_APPLESS_MAIN(TestContactBytes)
#include "test_contact_bytes.moc"
