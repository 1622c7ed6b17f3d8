#include "gui/ui/DBGrid.h"

#include "core/data/Query.h"
#include "core/data/QueryModel.h"
#include "gui/ui/ColumnFit.h"
#include "gui/ui/Dialogs.h"
#include "widgets/DialogFrame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace sd {

namespace {

// Room the item delegate and the footer keep beside a cell's text.
constexpr int kTextMargin = 10;

// Amounts, counts, dates, times and phone numbers: texts that must be read whole.
bool isNumberLike(const QString& text) {
    bool digit = false;
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'.':
        case u'-':
        case u'+':
        case u':':
        case u'/':
        case u'(':
        case u')':
        case u'#':
        case u',':
        case u' ':
            break;
        default:
            if (!ch.isDigit())
                return false;
            digit = true;
        }
    }
    return digit;
}

// Columns whose texts name a record or a machine ("订购12", a serial number), a state (a ticket's,
// an entry's payment) or a logged action: the word a row is read for, read whole like numbers,
// whatever their letters.
bool isIdentifierField(const QString& field) {
    return field.compare(QLatin1String("id"), Qt::CaseInsensitive) == 0 || field.endsWith(u"编号") ||
           field.endsWith(u"序列号") || field.endsWith(u"号码") || field == u"状态" || field == u"付款情况" ||
           field == u"操作";
}

bool allAsciiDigits(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; });
}

// isNumberLike on the UTF-8 bytes of a stored text, without decoding it: Ascii when it is number-like
// and ASCII, Other when it holds a digit outside ASCII (decode it and ask isNumberLike), else No.
enum class StoredNumber { No, Ascii, Other };
StoredNumber storedNumberLike(const char* text, qsizetype size) {
    bool digit = false;
    bool other = false;
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char ch = static_cast<unsigned char>(text[i]);
        if (ch >= '0' && ch <= '9') {
            digit = true;
            continue;
        }
        if (ch < 0x80) {
            if (!std::strchr(".-+:/()#, ", ch) || ch == 0)
                return StoredNumber::No;
            continue;
        }
        // The character that starts here: most are no digit, and end the question at once.
        int length = ch >= 0xf0 ? 4 : ch >= 0xe0 ? 3 : ch >= 0xc0 ? 2 : 0;
        if (length == 0 || i + length > size)
            return StoredNumber::Other; // not UTF-8 as written: let the decoder judge
        char32_t code = ch & (0x7f >> length);
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        if (!QChar::isDigit(code))
            return StoredNumber::No;
        other = true;
        i += length - 1;
    }
    return other ? StoredNumber::Other : digit ? StoredNumber::Ascii : StoredNumber::No;
}

} // namespace

// The grid's own columns (titles, alignment, sort markers) over the data source's query.
class DBGridModel : public QAbstractTableModel {
public:
    DBGridModel(DBGrid* grid, Query* query) : QAbstractTableModel(grid), m_grid(grid), m_query(query) {
        connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
        connect(query, &Query::wasReset, this, [this] {
            mapColumns();
            endResetModel();
        });
        connect(query, &Query::aboutToInsertRow, this, [this](int row) { beginInsertRows({}, row, row); });
        connect(query, &Query::rowInserted, this, [this](int) { endInsertRows(); });
        connect(query, &Query::aboutToRemoveRow, this, [this](int row) { beginRemoveRows({}, row, row); });
        connect(query, &Query::rowRemoved, this, [this](int) { endRemoveRows(); });
        connect(query, &Query::rowChanged, this, [this](int row) {
            emit dataChanged(index(row, 0), index(row, std::max(0, columnCount() - 1)));
        });
        mapColumns();
    }

    void reset() {
        beginResetModel();
        forgetMapping();
        mapColumns();
        endResetModel();
    }

    void mapColumns() {
        // A query opened again over the same table has the same columns: no names to look up.
        if (m_mapped && m_mappedNames == m_query->columnNames())
            return;
        m_map.clear();
        for (const GridColumn& c : m_grid->columns())
            m_map << m_query->columnIndex(c.field);
        if (m_grid->columns().isEmpty()) {
            for (int i = 0; i < m_query->columnCount(); ++i)
                m_map << i;
        }
        m_mappedNames = m_query->columnNames();
        m_mapped = true;
    }

    // The grid's columns changed: they are looked up again.
    void forgetMapping() { m_mapped = false; }

    int queryColumn(int column) const { return column >= 0 && column < m_map.size() ? m_map[column] : -1; }
    Query* query() const { return m_query; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_query->recordCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_map.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        int column = queryColumn(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return column < 0 ? QString() : m_query->displayText(index.row(), column);
        case Qt::EditRole: {
            QVariant v = m_query->value(index.row(), column);
            if (auto m = Money::fromVariant(v); m && isMoney(column))
                return m->toPlainString();
            return v.isNull() || !v.isValid() ? QVariant(QString()) : v;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_grid->columnAlignment(index.column()) | Qt::AlignVCenter);
        case Qt::ToolTipRole: {
            // A text cut to its column shows itself whole; other cells leave the grid's hint.
            const QString text = column < 0 ? QString() : m_query->displayText(index.row(), column);
            return m_grid->isCut(index.column(), text) ? QVariant(text) : QVariant();
        }
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return role == Qt::DisplayRole ? QVariant()
                                           : QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        if (role != Qt::DisplayRole)
            return {};
        return m_grid->titleLines(section, m_grid->m_wrappedTitles.value(section)).join(QLatin1Char('\n'));
    }

    QString plainTitle(int section) const {
        return section < m_grid->columns().size() ? m_grid->columns()[section].title
                                                  : m_query->columnNames().value(queryColumn(section));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (!m_grid->isReadOnly() && m_query->isEditable() && queryColumn(index.column()) >= 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        int column = queryColumn(index.column());
        if (role != Qt::EditRole || column < 0 || m_grid->isReadOnly())
            return false;
        QVariant stored = value;
        if (isMoney(column)) {
            auto m = Money::parse(value.toString());
            if (!m)
                return false;
            stored = m->toVariant();
        }
        if (m_query->currentRow() != index.row())
            m_query->setCurrentRow(index.row());
        if (m_query->currentRow() != index.row())
            return false;
        m_query->setFieldValue(column, stored);
        return true;
    }

private:
    bool isMoney(int queryColumn) const;

public:
    bool isMoneyGridColumn(int column) const { return isMoney(queryColumn(column)); }

private:
    DBGrid* m_grid;
    Query* m_query;
    QList<int> m_map;
    QStringList m_mappedNames;
    bool m_mapped = false;
};

} // namespace sd

#include "core/data/Schema.h"

namespace sd {

bool DBGridModel::isMoney(int queryColumn) const {
    return m_query->isMoney(queryColumn);
}

// The footer row: one cell under each visible column, scrolled with the view.
class DBGridFooter : public QWidget {
public:
    explicit DBGridFooter(DBGrid* grid) : QWidget(grid), m_grid(grid) {
        setObjectName(QStringLiteral("footer"));
        setFixedHeight(fontMetrics().height() + 8);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* header = m_grid->view()->horizontalHeader();
        int offset =
            m_grid->view()->verticalHeader()->isVisible() ? m_grid->view()->verticalHeader()->width() : 0;
        offset += m_grid->view()->frameWidth();
        p.setPen(palette().color(QPalette::Mid));
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            QRect cell(offset + header->sectionViewportPosition(i), 0, header->sectionSize(i), height() - 1);
            p.drawRect(cell);
            p.save();
            p.setPen(palette().color(QPalette::WindowText));
            // Centred text wider than its cell loses both ends; elided at its end it shows it is cut.
            // A cell scrolled partly out of view counts only its visible part, so a total is never
            // shown as its first digits.
            const QRect shown =
                cell.intersected(QRect(offset, 0, m_grid->view()->viewport()->width(), height()));
            const QRect inner = shown.adjusted(kTextMargin / 2, 0, -kTextMargin / 2, 0);
            const QString text =
                fontMetrics().elidedText(m_grid->footerText(i), Qt::ElideRight, inner.width());
            p.drawText(inner, static_cast<int>(m_grid->footerAlignment(i) | Qt::AlignVCenter), text);
            p.restore();
        }
    }

private:
    DBGrid* m_grid;
};

// Cells as the view draws them; a number that turns out wider than its column (a row not looked
// at before) widens the column rather than staying cut.
class DBGridDelegate : public QStyledItemDelegate {
public:
    explicit DBGridDelegate(DBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const int column = index.column();
        if (column < 0 || column >= m_grid->m_minWidths.size())
            return;
        const int needed = m_grid->numberWidth(index.data(Qt::DisplayRole).toString());
        if (needed <= m_grid->m_minWidths[column] || needed <= option.rect.width())
            return;
        m_grid->m_minWidths[column] = needed;
        if (!m_grid->m_widenPending) {
            m_grid->m_widenPending = true;
            QMetaObject::invokeMethod(
                m_grid,
                [grid = m_grid] {
                    grid->m_widenPending = false;
                    grid->fitColumns();
                },
                Qt::QueuedConnection);
        }
    }

private:
    DBGrid* m_grid;
};

// The row markers are a fixed narrow strip without texts; measuring the section of every shown
// row after each new result, as a header's size hint does, bought nothing but time.
class DBGridRowHeader : public QHeaderView {
public:
    explicit DBGridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

// Column titles are laid out again for the header's size hint after every new result; a grid's
// titles are few and fixed, so each is measured once per font and style.
class DBGridColumnHeader : public QHeaderView {
public:
    explicit DBGridColumnHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        const QString title =
            model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
        auto it = m_sizes.constFind(title);
        if (it == m_sizes.constEnd()) {
            if (m_sizes.size() >= 256)
                m_sizes.clear();
            it = m_sizes.insert(title, QHeaderView::sectionSizeFromContents(logicalIndex));
        }
        return *it;
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            m_sizes.clear();
        QHeaderView::changeEvent(event);
    }

private:
    mutable QHash<QString, QSize> m_sizes;
};

DBGrid::DBGrid(QWidget* parent) : QWidget(parent) {
    m_view = new QTableView(this);
    m_view->setHorizontalHeader(new DBGridColumnHeader(m_view));
    m_view->setVerticalHeader(new DBGridRowHeader(m_view));
    m_view->setObjectName(QStringLiteral("view"));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 6);
    m_view->verticalHeader()->setFixedWidth(14);
    m_view->horizontalHeader()->setSectionsClickable(true);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);
    m_view->setTextElideMode(Qt::ElideRight);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_view->setItemDelegate(new DBGridDelegate(this));
    m_footer = new DBGridFooter(this);
    m_footer->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_view->horizontalHeader()->viewport()->installEventFilter(this);
    m_view->verticalHeader()->viewport()->installEventFilter(this);

    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        sortByColumn(section, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, m_footer,
            qOverload<>(&QWidget::update));
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex&) {
        if (m_readOnly)
            emit doubleClicked();
    });
}

DBGrid::~DBGrid() {
    // ~QWidget would delete the children after this grid's members are gone, and a grid that is
    // its own window is hidden then: the headers ask the model for titles, the view's signals reach
    // this grid, all reading those members. The children go first, while the grid is whole; its
    // filters come off before, as they would look into the view being torn down.
    const QList<QObject*> watched{m_view, m_view->viewport(), m_view->horizontalHeader()->viewport(),
                                  m_view->verticalHeader()->viewport()};
    for (QObject* w : watched)
        w->removeEventFilter(this);
    for (const auto& c : m_connections)
        disconnect(c);
    delete m_view;
    delete m_footer;
    delete m_model;
}

Query* DBGrid::query() const {
    return m_source ? m_source->query() : nullptr;
}

void DBGrid::setDataSource(QueryModel* source) {
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    delete m_model;
    m_model = nullptr;
    m_sortKeys.clear();
    if (!source) {
        m_view->setModel(nullptr);
        return;
    }
    Query* q = source->query();
    m_model = new DBGridModel(this, q);
    m_view->setModel(m_model);
    m_connections << connect(q, &Query::wasReset, this, [this] {
        m_sortKeys.clear();
        recomputeFooters();
        layOutColumns();
        syncFromQuery(query()->currentRow());
    });
    m_connections << connect(q, &Query::rowRemoved, this, [this] { footersChanged(); });
    m_connections << connect(q, &Query::rowInserted, this, [this] { footersChanged(); });
    m_connections << connect(q, &Query::rowChanged, this, [this] { footersChanged(); });
    m_connections << connect(q, &Query::currentChanged, this, [this](int row) { syncFromQuery(row); });
    m_connections << connect(q, &Query::postFailed, this,
                             [this](const QString& error) { Dialogs::standardError(this, error); });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid() || !query())
                    return;
                query()->setCurrentRow(current.row());
            });
    recomputeFooters();
    layOutColumns();
    syncFromQuery(q->currentRow());
}

void DBGrid::setColumns(const QList<GridColumn>& columns) {
    m_columns = columns;
    m_sortKeys.clear();
    if (m_model) {
        m_model->reset();
        syncFromQuery(query()->currentRow());
    }
    bool footer = hasFooter();
    m_footer->setVisible(footer);
    recomputeFooters();
    layOutColumns();
}

void DBGrid::layOutColumns() {
    // A query can stand behind grids of several windows (the customer pick lists): its rows are
    // measured for the grids that are seen, and for the others when they are shown.
    if (!isVisible()) {
        m_layoutPending = true;
        return;
    }
    layOutNow();
}

void DBGrid::layOutNow() {
    m_layoutPending = false;
    measureColumns();
    widenForFooters();
    fitColumns();
}

void DBGrid::ensureLaidOut() const {
    if (m_layoutPending)
        const_cast<DBGrid*>(this)->layOutNow();
}

void DBGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_layoutPending)
        layOutNow();
    if (m_syncPending && query())
        syncFromQuery(query()->currentRow());
}

void DBGrid::footersChanged() {
    recomputeFooters();
    if (!m_layoutPending && widenForFooters())
        fitColumns();
}

void DBGrid::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                                           QAbstractItemView::EditKeyPressed);
}

void DBGrid::setAutoFitColWidths(bool on) {
    m_autoFit = on;
    fitColumns();
}

void DBGrid::setHint(const QString& hint) {
    setToolTip(hint);
    m_view->setToolTip(hint);
    m_view->viewport()->setToolTip(hint);
}

QList<int> DBGrid::visibleColumns() const {
    QList<int> out;
    QHeaderView* header = m_view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            out << logical;
    }
    return out;
}

QString DBGrid::cellText(int row, int column) const {
    return m_model ? m_model->data(m_model->index(row, column), Qt::DisplayRole).toString() : QString();
}

QVariant DBGrid::cellValue(int row, int column) const {
    if (!m_model)
        return {};
    return m_model->query()->value(row, m_model->queryColumn(column));
}

bool DBGrid::hasFooter() const {
    for (const GridColumn& c : m_columns) {
        if (c.footer != GridColumn::Footer::None)
            return true;
    }
    return false;
}

QString DBGrid::footerText(int column) const {
    return m_footerTexts.value(column);
}

Qt::Alignment DBGrid::columnAlignment(int column) const {
    if (m_model && m_model->isMoneyGridColumn(column))
        return Qt::AlignRight;
    return column >= 0 && column < m_columns.size() ? m_columns[column].alignment : Qt::AlignLeft;
}

Qt::Alignment DBGrid::footerAlignment(int column) const {
    const GridColumn::Footer kind =
        column >= 0 && column < m_columns.size() ? m_columns[column].footer : GridColumn::Footer::None;
    if (kind == GridColumn::Footer::Count || kind == GridColumn::Footer::Sum ||
        kind == GridColumn::Footer::SumWhere)
        return Qt::AlignRight;
    return columnAlignment(column) & Qt::AlignHorizontal_Mask;
}

std::optional<Money> DBGrid::footerNumber(int column) const {
    return column < m_footerNumbers.size() ? m_footerNumbers[column] : std::nullopt;
}

void DBGrid::recomputeFooters() {
    m_footerTexts.clear();
    m_footerNumbers.clear();
    Query* q = query();
    for (const GridColumn& c : m_columns) {
        switch (c.footer) {
        case GridColumn::Footer::None:
            m_footerTexts << QString();
            m_footerNumbers << std::nullopt;
            break;
        case GridColumn::Footer::Text:
            m_footerTexts << c.footerText;
            m_footerNumbers << std::nullopt;
            break;
        case GridColumn::Footer::Count: {
            int n = q ? q->recordCount() : 0;
            m_footerTexts << QString::number(n);
            m_footerNumbers << Money::fromYuan(n);
            break;
        }
        case GridColumn::Footer::Sum:
        case GridColumn::Footer::SumWhere: {
            // The database adds the whole result up; no rows need to be loaded for it.
            const int column = q ? q->columnIndex(c.field) : -1;
            std::optional<Money> sum = Money();
            if (column >= 0 && c.footer == GridColumn::Footer::Sum)
                sum = q->footerSum(column);
            else if (column >= 0)
                sum = q->footerSumWhere(column, q->columnIndex(c.whereField), c.whereValue);
            if (!sum) {
                m_footerTexts << kSumOutOfRange;
                m_footerNumbers << std::nullopt;
                break;
            }
            m_footerTexts << sum->toString(2);
            m_footerNumbers << sum;
            break;
        }
        }
    }
    m_footer->update();
}

bool DBGrid::widenForFooters() {
    // A total or a footer's label wider than its column widens it.
    bool wider = false;
    for (int i = 0; i < m_footerTexts.size() && i < m_minWidths.size(); ++i) {
        if (m_footerTexts[i].isEmpty())
            continue;
        const int needed = (m_footerNumbers[i] && m_footer->font() == m_view->font()
                                ? numberWidth(m_footerTexts[i])
                                : m_footer->fontMetrics().horizontalAdvance(m_footerTexts[i]) + kTextMargin) +
                           2;
        if (needed > m_minWidths[i]) {
            m_minWidths[i] = needed;
            wider = true;
        }
    }
    return wider;
}

void DBGrid::checkNumberFont() const {
    // Laying out a text is costly and a grid's numbers have few shapes: each is measured once.
    if (!m_numberFontMeasured || m_view->font() != m_numberFont) {
        m_numberFontMeasured = true;
        m_numberWidths.clear();
        m_numberFont = m_view->font();
        const QFontMetrics metrics(m_numberFont);
        const int zero = metrics.horizontalAdvance(QStringLiteral("0000"));
        m_evenDigits = true;
        for (char16_t d = u'1'; d <= u'9'; ++d)
            m_evenDigits = m_evenDigits && metrics.horizontalAdvance(QString(4, QChar(d))) == zero;
        m_digitRunWidths.clear();
    }
}

int DBGrid::digitRunWidth(qsizetype length) const {
    if (m_digitRunWidths.size() <= length)
        m_digitRunWidths.resize(length + 1, -1);
    int& width = m_digitRunWidths[length];
    if (width < 0)
        width = m_view->fontMetrics().horizontalAdvance(QString(length, u'0')) + kTextMargin;
    return width;
}

int DBGrid::shapeWidth() const {
    auto it = m_numberWidths.constFind(m_shape);
    if (it == m_numberWidths.constEnd() && m_numberWidths.size() >= 4096)
        m_numberWidths.clear(); // a grid scrolled through many texts of uneven digits
    if (it == m_numberWidths.constEnd())
        it = m_numberWidths.insert(m_shape, m_view->fontMetrics().horizontalAdvance(m_shape) + kTextMargin);
    return *it;
}

int DBGrid::numberWidth(const QString& text) const {
    if (!isNumberLike(text))
        return 0;
    checkNumberFont();
    // Whole numbers and phone numbers, the commonest: a run of digits is known by its length.
    if (m_evenDigits && text.size() < 64 && allAsciiDigits(text))
        return digitRunWidth(text.size());
    return textShapeWidth(text);
}

int DBGrid::textShapeWidth(const QString& text) const {
    checkNumberFont();
    // Made in a kept buffer: most lookups find their shape, and need no text of their own.
    m_shape.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        m_shape[i] = m_evenDigits && ch >= u'1' && ch <= u'9' ? QChar(u'0') : ch;
    }
    return shapeWidth();
}

int DBGrid::asciiNumberWidth(const char* text, qsizetype size) const {
    if (m_evenDigits && size < 64 &&
        std::all_of(text, text + size, [](char ch) { return ch >= '0' && ch <= '9'; }))
        return digitRunWidth(size);
    m_shape.resize(size);
    for (qsizetype i = 0; i < size; ++i) {
        const char ch = text[i];
        m_shape[i] = QLatin1Char(m_evenDigits && ch >= '1' && ch <= '9' ? '0' : ch);
    }
    return shapeWidth();
}

int DBGrid::storedCellWidth(const Query& query, int row, int column, const Cell& cell) const {
    // What numberWidth(displayText) gives, read from the stored value without making the text.
    char text[Money::kMaxTextLength];
    switch (cell.kind) {
    case Cell::Kind::Null:
        return 0;
    case Cell::Kind::Integer:
        if (query.isBoolean(column))
            return 0; // 是 / 否
        if (query.isMoney(column))
            return asciiNumberWidth(text, Money::fromUnits(cell.integer).write(text, 2));
        return asciiNumberWidth(text, std::to_chars(text, text + sizeof text, cell.integer).ptr - text);
    case Cell::Kind::Text:
        if (!query.isMoney(column) && !query.isBoolean(column)) {
            switch (storedNumberLike(cell.data, cell.size)) {
            case StoredNumber::No:
                return 0;
            case StoredNumber::Ascii:
                return asciiNumberWidth(cell.data, cell.size);
            case StoredNumber::Other:
                break;
            }
        }
        break;
    case Cell::Kind::Real:
    case Cell::Kind::Blob:
        break;
    }
    return numberWidth(query.displayText(row, column));
}

void DBGrid::measureColumns() {
    const int n = m_model ? m_model->columnCount() : 0;
    m_minWidths = QList<int>(n, 0);
    // The first rows stand for the rest; wider numbers further down widen their column as they
    // are drawn.
    const int rows = std::min(m_model ? m_model->rowCount() : 0, 200);
    QList<int> columns(n);
    for (int c = 0; c < n; ++c)
        columns[c] = m_model->queryColumn(c);
    const Query* q = m_model ? m_model->query() : nullptr;
    checkNumberFont();
    QList<bool> identifier(n, false);
    for (int c = 0; c < n; ++c)
        identifier[c] = c < m_columns.size() && isIdentifierField(m_columns[c].field);
    for (int row = 0; row < rows; ++row) {
        for (int c = 0; c < n; ++c) {
            const int column = columns[c];
            if (column < 0 || column >= q->columnCount())
                continue;
            int width = 0;
            Cell cell;
            // Serial numbers, record numbers and the like share a few shapes (laying out each of
            // them was most of a small result's column measuring).
            if (identifier[c])
                width = textShapeWidth(q->displayText(row, column));
            else if (q->storedCell(row, column, &cell))
                width = storedCellWidth(*q, row, column, cell);
            else
                width = numberWidth(q->displayText(row, column));
            m_minWidths[c] = std::max(m_minWidths[c], width);
        }
    }
}

QStringList DBGrid::titleLines(int column, bool wrapped) const {
    QString title = m_model ? m_model->plainTitle(column) : QString();
    QString marker;
    for (int i = 0; i < m_sortKeys.size(); ++i) {
        if (m_sortKeys[i].first != column)
            continue;
        marker = m_sortKeys[i].second == Qt::AscendingOrder ? QStringLiteral(" ▲") : QStringLiteral(" ▼");
        if (m_sortKeys.size() > 1)
            marker += QString::number(i + 1);
    }
    if (!wrapped || title.size() < 2)
        return {title + marker};
    const qsizetype half = (title.size() + 1) / 2;
    return {title.left(half), title.mid(half) + marker};
}

int DBGrid::titleWidth(int column, bool wrapped) const {
    QHeaderView* header = m_view->horizontalHeader();
    const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 2;
    int width = 0;
    for (const QString& line : titleLines(column, wrapped))
        width = std::max(width, header->fontMetrics().horizontalAdvance(line) + margin);
    return width;
}

bool DBGrid::isCut(int column, const QString& text) const {
    return !text.isEmpty() &&
           m_view->fontMetrics().horizontalAdvance(text) + kTextMargin > m_view->columnWidth(column);
}

void DBGrid::fitColumns() {
    if (!m_model)
        return;
    QHeaderView* header = m_view->horizontalHeader();
    const int n = m_model->columnCount();
    QList<int> base(n), least(n), wholeTitles(n);
    for (int i = 0; i < n; ++i) {
        base[i] = i < m_columns.size() ? m_columns[i].width : 80;
        wholeTitles[i] = titleWidth(i, false);
        least[i] = std::max({20, m_minWidths.value(i), wholeTitles[i]});
    }
    const int available = m_view->viewport()->width();
    QList<int> widths = fitWidths(base, least, available);
    auto total = [](const QList<int>& w) { return std::accumulate(w.begin(), w.end(), qint64(0)); };
    if (available > 50 && total(widths) > available) {
        // Too many columns for the width even with every text cut: titles take two lines, those
        // that gain most first, until amounts and numbers stay in view rather than beyond a
        // scroll bar.
        QList<QPair<int, int>> gains; // what wrapping saves, column
        for (int i = 0; i < n; ++i) {
            const int wrapped = std::max({20, m_minWidths.value(i), titleWidth(i, true)});
            if (wrapped < least[i])
                gains << qMakePair(least[i] - wrapped, i);
        }
        std::stable_sort(gains.begin(), gains.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [gain, i] : gains) {
            least[i] -= gain;
            widths = fitWidths(base, least, available);
            if (total(widths) <= available)
                break;
        }
    }
    QList<bool> wrapped(n);
    for (int i = 0; i < n; ++i)
        wrapped[i] = widths[i] < wholeTitles[i];
    for (int i = 0; i < n; ++i) {
        // Asking the header costs little; a resize, even to the same width, lays it out again.
        if (header->sectionSize(i) != widths[i])
            header->resizeSection(i, widths[i]);
    }
    if (wrapped != m_wrappedTitles) {
        m_wrappedTitles = wrapped;
        emit m_model->headerDataChanged(Qt::Horizontal, 0, std::max(0, n - 1));
        // The header's height follows its titles only when the view lays itself out again.
        QMetaObject::invokeMethod(m_view, "updateGeometries");
    }
    m_footer->update();
}

QList<int> DBGrid::fitWidths(const QList<int>& base, const QList<int>& least, int available) const {
    QList<ColumnSpace> columns(base.size());
    for (qsizetype i = 0; i < base.size(); ++i)
        columns[i] = {base[i], least[i], m_minWidths.value(i) == 0}; // no number measured: a text
    return fitColumnWidths(columns, available,
                           m_autoFit ? ColumnFitMode::Proportional : ColumnFitMode::Designed);
}

void DBGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitColumns();
}

void DBGrid::syncFromQuery(int row) {
    if (!m_model)
        return;
    // A grid not shown takes up the query's current row when it is shown.
    if (!isVisible()) {
        m_syncPending = true;
        return;
    }
    m_syncPending = false;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        int column = std::max(0, m_view->currentIndex().column());
        QModelIndex index = m_model->index(row, column);
        if (m_view->currentIndex() != index)
            m_view->setCurrentIndex(index);
    } else {
        m_view->setCurrentIndex({});
    }
    m_syncing = false;
}

void DBGrid::sortByColumn(int column, bool addToSort) {
    Query* q = query();
    if (!q || column < 0 || !m_model || m_model->queryColumn(column) < 0)
        return;
    int existing = -1;
    for (int i = 0; i < m_sortKeys.size(); ++i) {
        if (m_sortKeys[i].first == column)
            existing = i;
    }
    Qt::SortOrder order = Qt::AscendingOrder;
    if (existing >= 0 && m_sortKeys[existing].second == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    if (addToSort) {
        if (existing >= 0)
            m_sortKeys[existing].second = order;
        else
            m_sortKeys << qMakePair(column, order);
    } else {
        m_sortKeys = {qMakePair(column, order)};
    }
    QList<QPair<int, Qt::SortOrder>> queryKeys;
    for (const auto& key : m_sortKeys)
        queryKeys << qMakePair(m_model->queryColumn(key.first), key.second);
    auto keys = m_sortKeys;
    q->sortRows(queryKeys);
    m_sortKeys = keys; // the reset of the query clears the markers of a new result only
    updateSortMarkers();
}

void DBGrid::updateSortMarkers() {
    if (!m_model)
        return;
    emit m_model->headerDataChanged(Qt::Horizontal, 0, std::max(0, m_model->columnCount() - 1));
    // A marker lengthens its title, which stays whole.
    layOutColumns();
}

bool DBGrid::findNext(const QString& text, int column, bool caseSensitive) {
    Query* q = query();
    if (!q || !m_model || text.isEmpty() || q->isEmpty())
        return false;
    int n = q->recordCount();
    int start = q->currentRow();
    for (int step = 1; step <= n; ++step) {
        int row = (start + step) % n;
        for (int c = 0; c < m_model->columnCount(); ++c) {
            if (column >= 0 && c != column)
                continue;
            if (cellText(row, c).contains(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)) {
                q->setCurrentRow(row);
                m_view->setCurrentIndex(m_model->index(row, c));
                return true;
            }
        }
    }
    return false;
}

void DBGrid::openFindDialog() {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("findDialog"));
    dialog.setWindowTitle(QStringLiteral("查找"));
    setDialogFrame(&dialog, TitleButtons::Close);
    auto* edit = new QLineEdit(m_lastFind, &dialog);
    auto* currentOnly = new QCheckBox(QStringLiteral("只在当前列中查找"), &dialog);
    auto* caseBox = new QCheckBox(QStringLiteral("区分大小写"), &dialog);
    auto* findButton = new QPushButton(QStringLiteral("查找下一个"), &dialog);
    auto* closeButton = new QPushButton(QStringLiteral("关闭"), &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("查找内容:"), &dialog));
    row->addWidget(edit);
    layout->addLayout(row);
    layout->addWidget(currentOnly);
    layout->addWidget(caseBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(findButton);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    findButton->setDefault(true);
    connect(closeButton, &QPushButton::clicked, &dialog, &QDialog::reject);
    connect(findButton, &QPushButton::clicked, &dialog, [&] {
        m_lastFind = edit->text();
        int column = currentOnly->isChecked() ? m_view->currentIndex().column() : -1;
        if (!findNext(m_lastFind, column, caseBox->isChecked()))
            Dialogs::information(&dialog, QStringLiteral("找不到“") + m_lastFind + QStringLiteral("”。"));
    });
    dialog.exec();
}

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Find)) {
            openFindDialog();
            return true;
        }
    }
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // A title bar being shown would lay the whole view out again (its sections keep their fixed
    // sizes): the view lays itself out when it is shown after a change, and on every resize.
    if (event->type() == QEvent::Show && (watched == m_view->horizontalHeader()->viewport() ||
                                          watched == m_view->verticalHeader()->viewport()))
        return true;
    // The view reports double-clicks on cells only; below the rows, or in an empty grid, the
    // grid was double-clicked all the same.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonDblClick && m_readOnly) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !m_view->indexAt(mouse->position().toPoint()).isValid())
            emit doubleClicked();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace sd
