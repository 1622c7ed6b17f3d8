/*
 * Fills the main window's table of captions and factories, so that a command needs only a caption
 * and not the window class behind it. Nothing is built at registration: a factory runs when
 * TMAIN::openChild finds no open window with that caption. Windows that depend on each other are
 * wired here by signals, such as the workshop list that hands a ticket to the repair entry. The
 * captions are lookup keys and must match, character for character, what the click handlers pass
 * to openRegistered.
 */
#include "gui/app/TMAIN.h"
#include "gui/counter/Tjiexiu.h"
#include "gui/counter/Tzaixiu.h"
#include "gui/maintenance/Tzhengli.h"
#include "gui/masterdata/Tkehu.h"
#include "gui/masterdata/Txiangmu.h"
#include "gui/masterdata/Txiangzhen.h"
#include "gui/reports/Tcaozuorizhi.h"
#include "gui/reports/Tchaxun.h"
#include "gui/reports/Thuizong.h"
#include "gui/reports/Tjiaokuanjilu.h"
#include "gui/reports/Tyiri.h"
#include "gui/security/Tcaozuorenyuan.h"
#include "gui/security/Txinzengcaozuorenyuan.h"
#include "gui/security/Txiugaimima.h"
#include "gui/settings/Tdayinshezhi.h"
#include "gui/transactions/Tbushou.h"
#include "gui/transactions/Tdinggou.h"
#include "gui/transactions/Tdingxiugai.h"
#include "gui/transactions/Tweixiu.h"
#include "gui/transactions/Tweixiugai.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace sd {

namespace {

// The repair entry; a repair that closes an intake ticket takes it off the workshop list.
QWidget* newRepairEntry() {
    auto* window = new Tweixiu;
    // The list need not be open when a repair closes a ticket, hence the test before the reload.
    QObject::connect(window, &Tweixiu::ticketClosed, window, [] {
        if (zaixiu)
            zaixiu->reload();
    });
    return window;
}

// 修好取机: the repair entry (the open one, or a new one) filled from the ticket.
void finishTicket(TMAIN* main, qint64 ticket) {
    // Must equal the caption under which newRepairEntry is registered: an entry already opened
    // from the menu is then reused, and no second one is built.
    const QString caption = QStringLiteral("维修记录录入");
    main->openChild(caption, newRepairEntry);
    // openChild returns null when it only activated an open window, so its result cannot serve
    // here. Searching the frames by title finds the entry in both cases.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
        if (sub->windowTitle() == caption) {
            if (auto* repair = qobject_cast<Tweixiu*>(sub->widget()))
                repair->fillFromTicket(ticket);
        }
    }
}

} // namespace

// Every working window opened from the main window's commands, by the caption it is given.
void registerChildWindows(TMAIN* main) {
    main->registerChild(QStringLiteral("操作人员设置"), [main] {
        auto* window = new Tcaozuorenyuan;
        // The window for a new operator is not registered; this signal passes its factory straight
        // to openChild, which still activates an open one before building another.
        QObject::connect(window, &Tcaozuorenyuan::addOperatorRequested, main, [main] {
            main->openChild(QStringLiteral("新增操作人员"), [] { return new Txinzengcaozuorenyuan; });
        });
        return window;
    });
    main->registerChild(QStringLiteral("修改操作人员密码"), [] { return new Txiugaimima; });
    main->registerChild(QStringLiteral("店铺名称设置"), [main] {
        auto* window = new Tdayinshezhi;
        // FormCreate reads the shop's heading and background once, at the start, so the running
        // main window learns of later changes through these two signals.
        QObject::connect(window, &Tdayinshezhi::backgroundChosen, main, &TMAIN::loadBackground);
        QObject::connect(window, &Tdayinshezhi::settingsSaved, main, &TMAIN::applyShopSettings);
        return window;
    });
    main->registerChild(QStringLiteral("数据整理"), [] { return new Tzhengli; });
    main->registerChild(QStringLiteral("操作日志查询"), [] { return new Tcaozuorizhi; });
    main->registerChild(QStringLiteral("客户档案"), [] { return new Tkehu; });
    main->registerChild(QStringLiteral("维修项目设置"), [] { return new Txiangmu; });
    main->registerChild(QStringLiteral("乡镇、村庄设置"), [] { return new Txiangzhen; });
    main->registerChild(QStringLiteral("查询客户所有资料"), [] { return new Tchaxun; });
    main->registerChild(QStringLiteral("查询客户交款记录"), [] { return new Tjiaokuanjilu; });
    main->registerChild(QStringLiteral("一日销售、维修及帐款情况一览"), [] { return new Tyiri; });
    main->registerChild(QStringLiteral("销售、维修及帐款情况汇总"), [] { return new Thuizong; });
    main->registerChild(QStringLiteral("补收欠款"), [] { return new Tbushou; });
    main->registerChild(QStringLiteral("订购（销售）记录修改"), [] { return new Tdingxiugai; });
    main->registerChild(QStringLiteral("维修记录修改"), [] { return new Tweixiugai; });
    main->registerChild(QStringLiteral("订购（销售）记录录入"), [] { return new Tdinggou; });
    // The same factory as in finishTicket, so an entry opened either way reloads the workshop list
    // when it closes a ticket.
    main->registerChild(QStringLiteral("维修记录录入"), newRepairEntry);
    main->registerChild(QStringLiteral("接修登记"), [] { return new Tjiexiu; });
    main->registerChild(QStringLiteral("在修机器"), [main] {
        auto* window = new Tzaixiu;
        QObject::connect(window, &Tzaixiu::finishRequested, main,
                         [main](qint64 ticket) { finishTicket(main, ticket); });
        return window;
    });
}

} // namespace sd
