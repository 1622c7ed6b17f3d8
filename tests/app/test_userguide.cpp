// links: data
// The user guide names buttons, boxes and menus as the windows show them: every text it marks as
// a control (<span class="ui">…</span>) is a text in the windows' sources, and its pictures are
// the ones scripts/guide-screenshots.sh makes.

#include "support/TestMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

const QString kGuideFolder = QStringLiteral(SD_SOURCE_DIR "/docs/guide");

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A label may break its text over two lines ("模糊\n地址"); the guide writes it on one.
QString oneLine(QString text) {
    return text.remove(QLatin1Char('\n'));
}

QStringList markedControls(const QString& html) {
    static const QRegularExpression mark(QStringLiteral("<span class=\"ui\">(.*?)</span>"));
    QStringList texts;
    for (const QRegularExpressionMatch& m : mark.globalMatch(html)) {
        QString text = m.captured(1);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        texts << oneLine(text);
    }
    return texts;
}

QString unescaped(const QString& literal) {
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] != QLatin1Char('\\') || i + 1 == literal.size()) {
            text += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        text += next == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : next;
    }
    return text;
}

// Every string literal of the windows, the main window's menus and the compaction tool, and each
// entry of a file-type list ("文本|*.TXT|CSV|*.CSV|…").
QSet<QString> windowTexts() {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QSet<QString> texts;
    for (const char* folder : {"src/gui", "src/compact", "src/widgets"}) {
        QDirIterator it(QStringLiteral(SD_SOURCE_DIR "/") + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            for (const QRegularExpressionMatch& m : literal.globalMatch(readText(it.next()))) {
                const QString text = oneLine(unescaped(m.captured(1)));
                texts.insert(text);
                for (const QString& entry : text.split(QLatin1Char('|')))
                    texts.insert(entry);
            }
        }
    }
    return texts;
}

QStringList missingControls(const QString& html) {
    static const QSet<QString> texts = windowTexts();
    QStringList missing;
    for (const QString& control : markedControls(html))
        if (!texts.contains(control) && !missing.contains(control))
            missing << control;
    return missing;
}

} // namespace

class TestUserGuide : public QObject {
    Q_OBJECT

private slots:
    void everyNamedControlIsInTheWindows() {
        const QString html = readText(kGuideFolder + QStringLiteral("/index.html"));
        QVERIFY2(markedControls(html).size() > 100, "the guide names hardly any control");
        const QStringList missing = missingControls(html);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("no window shows: ") + missing.join(QStringLiteral("、"))));
    }

    // The check itself: names the windows do not show are caught, the ones they show pass.
    void aNameTheWindowsDoNotShowIsCaught_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("missing");
        const auto ui = [](const char* text) -> QString {
            return QStringLiteral("<span class=\"ui\">") + QString::fromUtf8(text) +
                   QStringLiteral("</span>");
        };
        QTest::newRow("login button") << ui("进入") << QStringList();
        QTest::newRow("a label over two lines") << ui("更换主机新序列号") + ui("模糊地址") << QStringList();
        QTest::newRow("an entry of a file-type list") << ui("Excel 2007 (*.XLSX)") << QStringList();
        QTest::newRow("no such button")
            << ui("进入") + ui("确认金额后保存") << QStringList{QStringLiteral("确认金额后保存")};
        QTest::newRow("no such choice") << ui("付清") + ui("已付款") << QStringList{QStringLiteral("付清")};
        QTest::newRow("a piece of a text") << ui("开始") << QStringList{QStringLiteral("开始")};
    }
    void aNameTheWindowsDoNotShowIsCaught() {
        QFETCH(QString, html);
        QFETCH(QStringList, missing);
        QCOMPARE(missingControls(html), missing);
    }

    // Every picture the guide shows is there, and every picture there is shown.
    void picturesMatchTheGuide() {
        static const QRegularExpression image(QStringLiteral("<img src=\"img/([^\"]+)\""));
        QSet<QString> shown;
        for (const QRegularExpressionMatch& m :
             image.globalMatch(readText(kGuideFolder + QStringLiteral("/index.html"))))
            shown.insert(m.captured(1));
        const QStringList files =
            QDir(kGuideFolder + QStringLiteral("/img")).entryList({QStringLiteral("*.png")}, QDir::Files);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(QSet<QString>(files.begin(), files.end()), shown);
    }
};

SD_TEST_GUILESS_MAIN(TestUserGuide)
#include "test_userguide.moc"
