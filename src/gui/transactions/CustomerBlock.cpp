#include "gui/transactions/CustomerBlock.h"

#include "gui/transactions/OwedLabel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

CustomerBlock::CustomerBlock(QWidget* window, QGroupBox* box, const Layout& layout)
    : QObject(window), m_window(window), m_box(box) {
    EntryFormBuilder b(box);
    m_edits.number = b.row(0, layout.numberName, QStringLiteral("客户编号"));
    m_edits.name = b.row(1, layout.nameName, QStringLiteral("客户名称"));
    m_edits.contact = b.row(2, "Edit9", QStringLiteral("联系人"), kReadOnly);
    m_edits.phone = b.row(3, "Edit3", QStringLiteral("电话"));
    m_edits.mobile = b.row(4, layout.mobileName, QStringLiteral("手机"));
    m_edits.address = b.row(5, "Edit2", QStringLiteral("地址"), layout.address, 300);
    m_edits.taxNumber = b.row(6, "Edit10", QStringLiteral("单位税号"), kReadOnly);

    m_edits.number->setToolTip(QStringLiteral("输入客户编号后请回车"));
    m_edits.name->setToolTip(QStringLiteral("输入客户名称后请回车"));
    m_edits.phone->setToolTip(layout.phoneHint);
    m_edits.mobile->setToolTip(QStringLiteral("输入手机号后请回车"));
    enterMarks[0] = b.enterMark(0, "Label18");
    enterMarks[1] = b.enterMark(1, "Label19");
    enterMarks[2] = b.enterMark(3, "Label20");
    enterMarks[3] = b.enterMark(4, "Label21");
    addCustomer = b.sideButton(0, "BitBtn6", QStringLiteral("新增客户"));
    searchByNameBtn = b.searchButton(1, "BitBtn1");
    searchByPhoneBtn = b.searchButton(3, "BitBtn7");
    searchByMobileBtn = b.searchButton(4, "BitBtn8");
    // Beside the read-only contact row, where nothing else stands.
    owed = new OwedLabel(box);
    owed->setGeometry(EntryFormBuilder::kMarkLeft, EntryFormBuilder::rowTop(2), layout.owedWidth, 22);
}

void CustomerBlock::attach(const Lookup& lookup) {
    m_lookupSetup = lookup;
    pickList = buildPickList(m_box, QRect(6, 14, lookup.pickListWidth, EntryFormBuilder::rowTop(7) - 20));

    CustomerLookup::Setup setup;
    setup.edits = m_edits;
    setup.saveButton = lookup.saveButton;
    setup.nextFocus = lookup.nextFocus;
    setup.pickList = pickList.box;
    setup.grid = pickList.grid;
    setup.notFoundText = lookup.notFoundText;
    setup.notFoundCaption = lookup.notFoundCaption;
    setup.owed = owed;
    m_lookup = new CustomerLookup(m_window, setup);
    connect(m_lookup, &CustomerLookup::gridDoubleClicked, this, &CustomerBlock::gridDoubleClicked);
}

void CustomerBlock::lookupBy(QLineEdit* source, const QString& column) {
    const CustomerLookup::Edits& e = m_edits;
    const bool rewriteNumber = source == e.number && m_lookupSetup.numberFromRow;
    CustomerLookup::Rule rule{source, column, {}, {}};
    const QList<QPair<QLineEdit*, QString>> columns = {
        {e.name, QStringLiteral("客户名称")},   {e.address, QStringLiteral("地址")},
        {e.phone, QStringLiteral("电话")},      {e.number, QStringLiteral("客户编号")},
        {e.mobile, QStringLiteral("手机")},     {e.contact, QStringLiteral("身份证号")},
        {e.taxNumber, QStringLiteral("出生年")}};
    // The edit typed in keeps its text.
    for (const auto& fill : columns)
        if (fill.first != source || rewriteNumber)
            rule.fill << fill;
    rule.clear = {e.name, e.phone, e.address, e.number, e.mobile, e.contact, e.taxNumber};
    rule.clear << m_lookupSetup.alsoCleared;
    if (source == e.name)
        rule.clear << m_lookupSetup.alsoClearedByName;
    m_lookup->lookup(rule);
}

void CustomerBlock::lookupByNumber() {
    if (!m_edits.number->text().isEmpty())
        lookupBy(m_edits.number, QStringLiteral("客户编号"));
}
void CustomerBlock::lookupByName() {
    lookupBy(m_edits.name, QStringLiteral("客户名称"));
}
void CustomerBlock::lookupByPhone() {
    lookupBy(m_edits.phone, QStringLiteral("电话"));
}
void CustomerBlock::lookupByMobile() {
    lookupBy(m_edits.mobile, QStringLiteral("手机"));
}
void CustomerBlock::searchByName() {
    m_lookup->search(QStringLiteral("客户名称"), m_edits.name);
}
void CustomerBlock::searchByPhone() {
    m_lookup->search(QStringLiteral("电话"), m_edits.phone);
}
void CustomerBlock::searchByMobile() {
    m_lookup->search(QStringLiteral("手机"), m_edits.mobile);
}
void CustomerBlock::pick() {
    m_lookup->pick();
}
void CustomerBlock::hidePickList() {
    m_lookup->hidePickList();
}

} // namespace sd
