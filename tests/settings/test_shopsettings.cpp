/*
 * Checks the shop settings window against both places its values end up: the settings file and the
 * open main window. Each test builds a program folder, in some cases writes a settings file there
 * first, opens the window through the main window's menu and then works its controls. The file has
 * to be in place before the window opens, because the boxes are filled from it. Afterwards the
 * tests read the file back, either whole or key by key, and look at the main window's labels and
 * background. Refused and failed saves must leave the shop name on the main window as it was.
 */
#include "common/Gbk.h"
#include "common/IniFile.h"
#include "common/ProgramFolder.h"
#include "gui/app/MarqueeLabel.h"
#include "gui/app/TMAIN.h"
#include "gui/settings/Tdayinshezhi.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace sd;

namespace {

Dialogs::Shown lastShown() {
    return Dialogs::shown().isEmpty() ? Dialogs::Shown{} : Dialogs::shown().last();
}

// Encodes the text as GBK, the form the file is read back in. The file is not opened in text mode,
// so the \r\n in the tests is written as it stands on each platform.
void writeSettings(const QString& text) {
    QFile f(settingsFilePath());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(toGbk(text));
}

// Gives the whole file, so that key order and line ends can be compared too. A file that cannot be
// opened or decoded comes back as an empty text.
QString settingsText() {
    QFile f(settingsFilePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return fromGbk(f.readAll()).value_or(QString());
}

// The default "<missing>" tells an absent key from one that is present but empty, which a plain
// empty default would hide.
QString setting(const QString& key) {
    return settingsFile().readString(kProgramSection, key, QStringLiteral("<missing>"));
}

} // namespace

// The window as the user opens it: from the menu of a shown main window.
Tdayinshezhi& openThroughMenu(TMAIN& main) {
    main.show();
    main.N7Click();
    // The main window owns the settings window, so the reference holds for as long as the window
    // stays open inside it.
    return *main.findChild<Tdayinshezhi*>();
}

class TestShopSettings : public QObject {
    Q_OBJECT
private slots:
    void firstSaveWritesEveryKeyInOrderAndAppliesAtOnce() {
        sdtest::ProgramFolderFixture fx;
        TMAIN main;
        main.show();
        main.N7Click();
        auto* w = main.findChild<Tdayinshezhi*>();
        QVERIFY(w);
        QCOMPARE(w->parentWidget()->windowTitle(), QStringLiteral("店铺名称设置"));
        QCOMPARE(dayinshezhi, w);
        QVERIFY(w->Edit1->text().isEmpty() && w->Edit2->text().isEmpty() && w->Edit4->text().isEmpty());
        // The main window is already shown, so false here means that these two controls are hidden
        // themselves. Their values are saved all the same, as the port and footer lines below
        // show.
        QVERIFY(!w->ComboBox1->isVisible() && !w->Memo1->isVisible());

        sdtest::typeInto(w->Edit1, QStringLiteral("红星电脑"));
        sdtest::typeInto(w->Edit2, QStringLiteral("诚信经营"));
        sdtest::click(w->BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("保存成功！")});
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Information);
        // Missing port and footer are written with the window's defaults, in the save order; the
        // intake slip's paper last.
        QCOMPARE(settingsText(),
                 QStringLiteral("[程序参数]\r\n打印端口=lpt1\r\n店铺名称=红星电脑\r\n广告语=诚信经营\r\n"
                                "背景=\r\n小票尾=欢迎您再次光临！\r\n接修单纸张=A4\r\n"));
        // The main window takes over the new texts during the save, without a restart.
        QCOMPARE(main.Label1->text(), QStringLiteral("红星电脑"));
        QCOMPARE(main.RzMarqueeStatus1->text(), QStringLiteral("诚信经营"));
    }

    void savedValuesComeBackAndAnEmptyShopNameIsKept() {
        sdtest::ProgramFolderFixture fx;
        writeSettings(
            QStringLiteral("[程序参数]\r\n店铺名称=旧店名\r\n广告语=旧标语\r\n背景=/tmp/none.jpg\r\n"
                           "打印端口=lpt3\r\n小票尾=谢谢\r\n[其他]\r\n键=值\r\n"));
        TMAIN main;
        // Puts the old name on the main window first, so that the empty label at the end is a
        // visible change.
        main.applyShopName(QStringLiteral("旧店名"));
        Tdayinshezhi& w = openThroughMenu(main);
        QCOMPARE(w.Edit1->text(), QStringLiteral("旧店名"));
        QCOMPARE(w.Edit2->text(), QStringLiteral("旧标语"));
        QCOMPARE(w.Edit4->text(), QStringLiteral("/tmp/none.jpg"));
        QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("lpt3"));
        QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("谢谢"));
        // The file has no paper key, so the first entry is chosen. Entry and stored value differ:
        // this one is saved as A4, the second as 小票.
        QCOMPARE(w.ComboSlipPaper->currentText(), QStringLiteral("A4纸（两联）"));
        w.ComboSlipPaper->setCurrentIndex(1);

        w.Edit1->clear();
        w.Memo1->setPlainText(QStringLiteral("多谢\n惠顾"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(lastShown().text, QStringLiteral("保存成功！"));
        // Empty and not "<missing>": the key is written even when the shop name has been cleared.
        QCOMPARE(setting(QStringLiteral("店铺名称")), QString());
        QCOMPARE(setting(QStringLiteral("打印端口")), QStringLiteral("lpt3"));
        // A value in the file takes one line, so the line break is dropped and the two halves are
        // joined.
        QCOMPARE(setting(QStringLiteral("小票尾")), QStringLiteral("多谢惠顾"));
        QCOMPARE(setting(QStringLiteral("接修单纸张")), QStringLiteral("小票"));
        // Saving must leave sections that belong to others untouched.
        QCOMPARE(settingsFile().readString(QStringLiteral("其他"), QStringLiteral("键")),
                 QStringLiteral("值"));
        QCOMPARE(main.Label1->text(), QString());
    }

    void emptyPortRefusesTheSave() {
        sdtest::ProgramFolderFixture fx;
        // The port key is present but empty. That is not the same as a missing key, which the
        // first test sees replaced by lpt1: an empty value stays empty and blocks the save.
        const QString text = QStringLiteral("[程序参数]\r\n店铺名称=甲\r\n打印端口=\r\n");
        writeSettings(text);
        TMAIN main;
        main.applyShopName(QStringLiteral("甲"));
        Tdayinshezhi& w = openThroughMenu(main);
        sdtest::typeInto(w.Edit1, QStringLiteral("乙"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("信息不完整！")});
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        // The whole text is compared, so not a single key may be written before the refusal.
        QCOMPARE(settingsText(), text);
        QCOMPARE(main.Label1->text(), QStringLiteral("甲"));
    }

    void unwritableSettingsFileFailsTheSave() {
        sdtest::ProgramFolderFixture fx;
        // A folder at this path cannot be opened for writing whatever rights the user has, which
        // makes the failure more dependable than a read-only file.
        QVERIFY(QDir().mkpath(settingsFilePath())); // a folder where the file should be
        TMAIN main;
        Tdayinshezhi& w = openThroughMenu(main);
        sdtest::typeInto(w.Edit1, QStringLiteral("红星电脑"));
        sdtest::click(w.BitBtn1);
        QCOMPARE(sdtest::messages(), QStringList{QStringLiteral("保存失败！")});
        QCOMPARE(lastShown().caption, QStringLiteral("提示"));
        QCOMPARE(lastShown().icon, Dialogs::Icon::Error);
        QVERIFY(main.Label1->text() != QStringLiteral("红星电脑"));
    }

    void pictureChooserStoresAndShowsTheBackgroundAtOnce() {
        sdtest::ProgramFolderFixture fx;
        // A real picture is written to disk first, since the main window has to load it before it
        // can show it.
        const QString picture = fx.file(QStringLiteral("image/shop.png"));
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(picture));
        TMAIN main;
        Tdayinshezhi& w = openThroughMenu(main);
        // The file name is queued before the click, because the chooser is answered while the
        // click is running.
        Dialogs::pushFileName(picture);
        sdtest::click(w.Button1);
        QCOMPARE(w.Edit4->text(), picture);
        // The path is already in the file although the save button was not pressed.
        QCOMPARE(setting(QStringLiteral("背景")), picture);
        QVERIFY(main.Image1->isVisible());

        // Cancel still writes the box as it stands; an empty box hides the background.
        w.Edit4->clear();
        Dialogs::pushFileCancel();
        sdtest::click(w.Button1);
        QCOMPARE(setting(QStringLiteral("背景")), QString());
        QVERIFY(!main.Image1->isVisible());
        QVERIFY(sdtest::messages().isEmpty());
    }
};

SD_TEST_MAIN(TestShopSettings)
#include "test_shopsettings.moc"
