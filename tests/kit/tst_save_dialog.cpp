#include "kit/save_dialog.h"
#include "kit/text.h"
#include "support/modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using kit::gbk;
using testModal::whenOpen;
namespace seam = kit::saveDialogSeam;

namespace {

void typeFileName(QFileDialog *dialog, const QString &name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->clear();
    QTest::keyClicks(edit, name);
}

void pressSave(QFileDialog *dialog)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(buttons);
    QPushButton *save = buttons->button(QDialogButtonBox::Save);
    QVERIFY(save && save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
}

std::string cp936Path(const QString &path)
{
    return kit::fromQString(QDir::toNativeSeparators(path));
}

} // namespace

class TestSaveDialog : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;

    void setUpForExport(kit::SaveFileDialog &dialog)
    {
        dialog.setDialogInitialDirectory(kit::fromQString(dir_.path()));
        dialog.setDialogFilter(gbk("文本文件|*.txt"));
        dialog.setDialogDefaultExtension("txt");
    }

private slots:
    void init() { seam::clear(); }

    void propertiesRoundTrip()
    {
        kit::SaveFileDialog dialog;
        QCOMPARE(dialog.dialogFileName(), std::string());

        dialog.setDialogFileName(gbk("/数据/号码.txt"));
        dialog.setDialogFilter(gbk("文本文件|*.txt"));
        dialog.setDialogInitialDirectory(gbk("/程序"));
        dialog.setDialogDefaultExtension("txt");

        QCOMPARE(dialog.dialogFileName(), gbk("/数据/号码.txt"));
        QCOMPARE(dialog.dialogFilter(), gbk("文本文件|*.txt"));
        QCOMPARE(dialog.dialogInitialDirectory(), gbk("/程序"));
        QCOMPARE(dialog.dialogDefaultExtension(), std::string("txt"));
    }

    void filterBecomesQtNameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one entry") << "文本文件|*.txt" << QStringList{"文本文件 (*.txt)"};
        QTest::newRow("two entries")
            << "文本文件|*.txt|所有文件|*.*" << QStringList{"文本文件 (*.txt)", "所有文件 (*.*)"};
        QTest::newRow("several patterns")
            << "Logs|*.log;*.txt" << QStringList{"Logs (*.log *.txt)"};
        QTest::newRow("description without pattern") << "A|*.a|B" << QStringList{"A (*.a)"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void filterBecomesQtNameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(kit::toQtNameFilters(kit::fromQString(filter)), expected);
    }

    void seamConfirmsOrCancels()
    {
        kit::SaveFileDialog dialog;
        dialog.setDialogFileName("/old.txt");
        seam::pushFileName(std::nullopt);
        seam::pushFileName(gbk("/新/号码.txt"));
        QCOMPARE(seam::pendingFileNames(), 2);

        QVERIFY(!dialog.showFileDialog(nullptr));
        QCOMPARE(dialog.dialogFileName(), std::string("/old.txt"));
        QVERIFY(dialog.showFileDialog(nullptr));
        QCOMPARE(dialog.dialogFileName(), gbk("/新/号码.txt"));
        QCOMPARE(seam::pendingFileNames(), 0);
    }

    void realDialogSavesTypedNameWithDefaultExtension()
    {
        QVERIFY(dir_.isValid());
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogFilter(gbk("文本文件|*.txt|所有文件|*.*"));
        QStringList filters;
        QString selectedFilter;
        QString folder;
        QString suffix;
        bool saveMode = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            filters = box->nameFilters();
            selectedFilter = box->selectedNameFilter();
            folder = box->directory().absolutePath();
            suffix = box->defaultSuffix();
            saveMode = box->acceptMode() == QFileDialog::AcceptSave
                && box->fileMode() == QFileDialog::AnyFile
                && box->testOption(QFileDialog::DontUseNativeDialog);
            typeFileName(box, QStringLiteral("numbers"));
            pressSave(box);
        });

        QVERIFY(dialog.showFileDialog(nullptr));

        QCOMPARE(filters, (QStringList{"文本文件 (*.txt)", "所有文件 (*.*)"}));
        QCOMPARE(selectedFilter, QStringLiteral("文本文件 (*.txt)"));
        QCOMPARE(folder, QDir(dir_.path()).absolutePath());
        QCOMPARE(suffix, QStringLiteral("txt"));
        QVERIFY(saveMode);
        QCOMPARE(dialog.dialogFileName(), cp936Path(dir_.filePath("numbers.txt")));
    }

    void realDialogRefusesMissingFolder()
    {
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogFileName("/earlier.txt");
        bool warned = false;
        bool stillOpen = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            typeFileName(box, QStringLiteral("missing/numbers.txt"));
            whenOpen<QMessageBox>([&](QMessageBox *warning) {
                warned = true;
                warning->accept();
            });
            pressSave(box);
            stillOpen = box->isVisible();
            box->reject();
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QVERIFY(warned);
        QVERIFY(stillOpen);
        QCOMPARE(dialog.dialogFileName(), std::string("/earlier.txt"));
    }

    void realDialogAsksBeforeReplacing()
    {
        QFile existing(dir_.filePath("exists.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        bool asked = false;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            typeFileName(box, QStringLiteral("exists.txt"));
            whenOpen<QMessageBox>([&](QMessageBox *question) {
                asked = true;
                question->button(QMessageBox::Yes)->click();
            });
            pressSave(box);
        });

        QVERIFY(dialog.showFileDialog(nullptr));

        QVERIFY(asked);
        QCOMPARE(dialog.dialogFileName(), cp936Path(existing.fileName()));
    }

    void realDialogProposesEarlierPath()
    {
        QVERIFY(QDir(dir_.path()).mkpath("earlier"));
        const QString earlier = dir_.filePath("earlier/last.txt");
        kit::SaveFileDialog dialog;
        setUpForExport(dialog);
        dialog.setDialogFileName(cp936Path(earlier));
        QString folder;
        QString proposed;
        whenOpen<QFileDialog>([&](QFileDialog *box) {
            folder = box->directory().absolutePath();
            proposed = box->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            box->reject();
        });

        QVERIFY(!dialog.showFileDialog(nullptr));

        QCOMPARE(folder, QDir(dir_.filePath("earlier")).absolutePath());
        QCOMPARE(proposed, QStringLiteral("last.txt"));
        QCOMPARE(dialog.dialogFileName(), cp936Path(earlier));
    }
};

QTEST_MAIN(TestSaveDialog)
#include "tst_save_dialog.moc"
