#include "support/TestSupport.h"

#include "common/DatabasePassword.h"
#include "common/ProgramFolder.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMdiSubWindow>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace sdtest {

ProgramFolderFixture::ProgramFolderFixture(bool connect) {
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("database"));
    root.mkpath(QStringLiteral("backup"));
    root.mkpath(QStringLiteral("image"));
    sd::setProgramFolderOverride(m_dir.path());
    sd::Dialogs::setTestMode(true);
    QString error;
    if (!sd::createShopDatabase(sd::databasePath(), sd::kDefaultDatabasePassword, &error))
        qFatal("cannot create the test database: %s", qPrintable(error));
    m_dm = std::make_unique<sd::TDM1>();
    sd::DM1 = m_dm.get();
    if (connect && !m_dm->connectDatabase(&error))
        qFatal("cannot connect the test database: %s", qPrintable(error));
}

ProgramFolderFixture::~ProgramFolderFixture() {
    m_dm.reset();
    sd::DM1 = nullptr;
    sd::setProgramFolderOverride(QString());
}

QString ProgramFolderFixture::file(const QString& relative) const {
    return QDir(m_dir.path()).filePath(relative);
}

void ProgramFolderFixture::exec(const QString& sql, const QVariantList& params) {
    QString error;
    if (!db().exec(sql, params, &error))
        qFatal("statement failed: %s: %s", qPrintable(sql), qPrintable(error));
}

QVariant ProgramFolderFixture::scalar(const QString& sql, const QVariantList& params) {
    return db().scalar(sql, params);
}

QList<QVariantList> ProgramFolderFixture::rows(const QString& sql, const QVariantList& params) {
    sd::Statement st(db(), sql);
    st.bindAll(params);
    QList<QVariantList> out;
    while (st.next()) {
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i);
        out << row;
    }
    if (st.hasError())
        qFatal("select failed: %s: %s", qPrintable(sql), qPrintable(st.error()));
    return out;
}

void typeInto(QWidget* widget, const QString& text, bool clearFirst) {
    widget->setFocus();
    if (clearFirst) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget))
            edit->clear();
    }
    // Key by key as a keyboard types, Chinese included (QTest::keyClicks carries Latin-1 only).
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void pressEnter(QWidget* widget) {
    QTest::keyClick(widget, Qt::Key_Return);
}

void click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

void doubleClickRow(QAbstractItemView* view, int row) {
    const QPoint cell = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
}

void minimiseAndRestore(QWidget* window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        frame->showMinimized();
        QVERIFY(!window->isVisible());
        QCoreApplication::processEvents();
        frame->showNormal();
        QVERIFY(window->isVisible());
        QCoreApplication::processEvents();
    }
    QWidget* program = window->window();
    program->showMinimized();
    QCoreApplication::processEvents();
    program->showNormal();
    QCoreApplication::processEvents();
    QVERIFY(window->isVisible());
}

QStringList messages() {
    return sd::Dialogs::shownTexts();
}

QString lastMessage() {
    QStringList all = messages();
    return all.isEmpty() ? QString() : all.last();
}

DiskFull::DiskFull(qint64 bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_soft = limit.rlim_cur;
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        qFatal("cannot lower RLIMIT_FSIZE");
}

DiskFull::~DiskFull() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = static_cast<rlim_t>(m_soft);
    setrlimit(RLIMIT_FSIZE, &limit);
}

struct FifoWatchdog::State {
    std::atomic<bool> done{false};
    std::atomic<bool> fired{false};
    std::thread thread;
};

FifoWatchdog::FifoWatchdog(const QString& fifo) : m_state(std::make_shared<State>()) {
    const QByteArray path = QFile::encodeName(fifo);
    m_state->thread = std::thread([state = m_state, path] {
        for (int i = 0; i < 50 && !state->done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Succeeds only while a reader has the FIFO open, that is while the program blocks on it.
        while (!state->done) {
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                state->fired = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

FifoWatchdog::~FifoWatchdog() {
    m_state->done = true;
    m_state->thread.join();
}

bool FifoWatchdog::fired() {
    return m_state->fired;
}

} // namespace sdtest
