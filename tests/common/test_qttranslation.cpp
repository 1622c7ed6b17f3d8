/*
 * Checks that installQtTranslations turns Qt's own texts Chinese, by comparing a button box made
 * before the call with one made after it and then looking through the labels of a file dialog.
 */
#include "common/QtTranslation.h"
#include "support/TestMain.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace sd;

class TestQtTranslation : public QObject {
    Q_OBJECT
private slots:
    void standardDialogsSpeakChinese() {
        QDialogButtonBox before(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
        // The English text shows that no translation was active yet, so this has to come before
        // the install.
        QCOMPARE(before.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));

        QVERIFY(installQtTranslations(qApp));
        QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Yes);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("保存"));
        QCOMPARE(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("是(&Y)"));

        // Qt's own file dialog, as the save and open dialogs show it.
        QFileDialog dialog(nullptr, QString(), QDir::tempPath());
        // A native dialog would have no QLabel children to search; Qt's own one is built of
        // widgets.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList labels;
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        // On failure the labels found are printed.
        QVERIFY2(labels.contains(QStringLiteral("文件名称(&N)：")), qPrintable(labels.join(u'|')));
    }
};

SD_TEST_MAIN(TestQtTranslation)
#include "test_qttranslation.moc"
