#include "platform/ui/DataGridParts.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Notice.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"

#include <QAccessible>
#include <QLabel>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kalto::ui {

namespace gridparts {

bool isTrue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString s = v.toString().trimmed();
    if (s.isEmpty() || s.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    if (s.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const double d = s.toDouble(&ok);
    return ok && d != 0.0;
}

}  // namespace gridparts

bool isChecked(const QVariant& value) { return gridparts::isTrue(value); }

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString formatNumber(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    const QString f = format.trimmed();
    static const QRegularExpression pattern(QStringLiteral("^[#0]*(\\.[#0]*)?$"));
    if (f.isEmpty() || !pattern.match(f).hasMatch())
        return text;
    // A typed text is shown as the number it is only when the boxes read it
    // as one: "1e2" stays as typed, for the cell check to refuse.
    bool ok = false;
    double d = 0;
    if (isNumber(value)) {
        d = value.toDouble(&ok);
    } else if (const std::optional<double> typed = readTypedNumber(text)) {
        d = *typed;
        ok = true;
    }
    if (!ok || !std::isfinite(d))
        return text;
    const int point = int(f.indexOf(u'.'));
    const QString whole = point < 0 ? f : f.left(point);
    const QString fraction = point < 0 ? QString() : f.mid(point + 1);
    const int minDecimals = int(fraction.count(u'0'));
    const int maxDecimals = int(fraction.size());
    const int minDigits = int(whole.count(u'0'));
    // Halves round away from zero, as a shown value is read by people.
    const double scale = std::pow(10.0, maxDecimals);
    d = std::round(d * scale) / scale;
    const bool negative = d < 0;
    QString out = QString::number(std::fabs(d), 'f', maxDecimals);
    if (maxDecimals > minDecimals) {
        int end = int(out.size());
        const int dot = int(out.indexOf(u'.'));
        while (end > dot + 1 + minDecimals && out.at(end - 1) == u'0')
            --end;
        if (end == dot + 1)
            --end;  // no decimals left: no point either
        out.truncate(end);
    }
    int intDigits = int(out.indexOf(u'.'));
    if (intDigits < 0)
        intDigits = int(out.size());
    if (intDigits == 1 && out.at(0) == u'0' && minDigits == 0 && out.size() > 1)
        out.remove(0, 1);  // "#.##" shows .5, not 0.5
    else if (intDigits < minDigits)
        out.prepend(QString(minDigits - intDigits, u'0'));
    if (negative && out.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        out.prepend(u'-');
    return out;
}

// --- GridColumn -------------------------------------------------------------------

int GridColumn::index() const
{
    for (int i = 0; i < m_grid->columnCount(); ++i)
        if (m_grid->column(i) == this)
            return i;
    return -1;
}

void GridColumn::setCaption(const QString& caption)
{
    m_caption = caption;
    const int i = index();
    emit m_grid->m_model->headerDataChanged(Qt::Horizontal, i, i);
}

void GridColumn::setWidth(int twips)
{
    m_width = std::max(twips, 0);
    m_grid->applyColumnLayout();
}

void GridColumn::setVisible(bool visible)
{
    m_visible = visible;
    m_grid->applyColumnLayout();
}

bool GridColumn::editable() const
{
    if (m_locked || m_style == ColumnStyle::Button)
        return false;
    if (!m_grid->m_bound)
        return true;
    if (!m_grid->updatable())
        return false;
    return m_source < 0 || m_grid->m_bound->writable[size_t(m_source)];
}

void GridColumn::setBackColor(const QColor& color)
{
    m_backColor = color;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setCellBackColor(const QColor& color)
{
    const int row = m_grid->accessRow();
    if (row < 0 || size_t(row) >= m_grid->m_rows.size())
        return;
    std::vector<QColor>& colors = m_grid->m_rows[size_t(row)].cellColors;
    const int col = index();
    if (colors.size() <= size_t(col))
        colors.resize(size_t(col) + 1);
    colors[size_t(col)] = color;
    if (m_grid->m_loadingRow < 0)
        m_grid->m_view->viewport()->update();
}

QColor GridColumn::cellBackColor(int row) const
{
    if (row < 0 || size_t(row) >= m_grid->m_rows.size())
        return {};
    const std::vector<QColor>& colors = m_grid->m_rows[size_t(row)].cellColors;
    const int col = index();
    return size_t(col) < colors.size() ? colors[size_t(col)] : QColor();
}

void GridColumn::setNumberFormat(const QString& format)
{
    m_numberFormat = format;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setStyle(ColumnStyle style)
{
    m_style = style;
    m_grid->m_view->viewport()->update();
}

void GridColumn::setDropDown(DropDown* dropDown)
{
    m_dropDown = dropDown;
    if (dropDown)
        m_style = ColumnStyle::DropDown;
    else if (m_style == ColumnStyle::DropDown)
        m_style = ColumnStyle::Edit;
}

void GridColumn::setGroup(int group)
{
    m_group = group;
    m_grid->applyColumnLayout();
}

QVariant GridColumn::value() const
{
    return m_grid->valueAt(m_grid->accessRow(), index());
}

QString GridColumn::text() const
{
    if (m_style == ColumnStyle::CheckBox)
        return value().toString();
    return m_grid->displayText(m_grid->accessRow(), index());
}

void GridColumn::setValue(const QVariant& value)
{
    m_grid->setValueAt(index(), value);
}

bool GridColumn::dataChanged() const
{
    return m_grid->changedAt(index());
}

bool GridColumn::isItemInList() const
{
    return m_dropDown && m_dropDown->isItemInList(value().toString());
}

std::optional<db::FieldInfo> GridColumn::fieldInfo() const
{
    if (m_source < 0 || !m_grid->m_bound)
        return std::nullopt;
    return m_grid->fieldInfo(m_grid->m_bound->names[m_source]);
}

QVariant GridColumn::cellValue(int row) const
{
    return m_grid->cellValue(row, index());
}

QString GridColumn::cellText(int row) const
{
    return m_grid->cellText(row, index());
}

// --- DataGrid -----------------------------------------------------------------------

DataGrid::DataGrid(QWidget* parent)
    : QWidget(parent), m_model(new Model(this)), m_view(new View(this)), m_header(new Header(this)),
      m_caption(new QLabel(this)), m_focus(new FocusWatcher(this)), m_notice(new Notice(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_caption);
    layout->addWidget(m_view);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setAutoFillBackground(true);
    m_caption->hide();

    m_view->setHorizontalHeader(m_header);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(this));
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(true);
    m_view->setWordWrap(false);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* vertical = m_view->verticalHeader();
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(fontMetrics().height() + 6);
    vertical->setSectionsClickable(true);
    vertical->setHighlightSections(false);
    vertical->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 8);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_view);

    connect(vertical, &QHeaderView::sectionPressed, this, &DataGrid::recordSelectorPressed);
    vertical->viewport()->installEventFilter(this);
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_header->pressedOnGroup(logical))
            emit groupHeadClicked(column(logical)->group());
        else
            emit headClicked(logical);
    });
    const auto place = [this] {
        if (m_editor)
            m_editor->setGeometry(cellRect(m_row, m_col));
    };
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, place);
    connect(m_header, &QHeaderView::sectionResized, this, place);
    // A column the user widens keeps its new width in twips.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applyingLayout && size > 0)
            if (GridColumn* c = column(logical))
                c->m_width = size * kTwipsPerPixel;
    });

    m_focus->beforeLeave = [this] { return leaving(); };
    connect(m_focus, &FocusWatcher::gotFocus, this, &DataGrid::gotFocus);
    connect(m_focus, &FocusWatcher::lostFocus, this, &DataGrid::lostFocus);
}

DataGrid::~DataGrid()
{
    // The view and the focus watcher go first: while the base class tears the
    // children down they would still ask for columns that are gone.
    delete m_focus;
    m_focus = nullptr;
    m_editor = nullptr;
    delete m_view;
    m_view = nullptr;
}

QString DataGrid::caption() const
{
    return m_caption->text();
}

void DataGrid::setCaption(const QString& caption)
{
    // The grid is named by its own caption, as a box is by its label.
    if (accessibleName().isEmpty() || accessibleName() == m_caption->text())
        setAccessibleName(caption);
    m_caption->setText(caption);
    m_caption->setVisible(!caption.isEmpty());
}

// --- Columns --------------------------------------------------------------------------

GridColumn* DataGrid::column(int index) const
{
    return index >= 0 && index < columnCount() ? m_columns[size_t(index)].get() : nullptr;
}

GridColumn* DataGrid::column(const QString& name) const
{
    for (const auto& c : m_columns)
        if (sameName(c->m_name, name))
            return c.get();
    return nullptr;
}

GridColumn* DataGrid::addColumn(const QString& name, const QString& caption, const QString& dataField)
{
    closeEditor();
    materializeCells();
    auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
    c->m_name = name;
    c->m_caption = caption.isNull() ? name : caption;
    c->m_dataField = dataField.isEmpty() ? name : dataField;
    if (m_bound) {
        c->m_source = int(std::find_if(m_bound->names.begin(), m_bound->names.end(),
                                       [&](const QString& n) { return sameName(n, c->m_dataField); })
                          - m_bound->names.begin());
        if (c->m_source >= m_bound->names.size())
            c->m_source = -1;
    }
    GridColumn* out = c.get();
    m_columns.push_back(std::move(c));
    for (RowData& r : m_rows)
        if (r.loaded)
            r.values.append(QVariant());
    if (m_edit.active) {
        m_edit.values.append(QVariant());
        m_edit.changed.push_back(false);
    }
    if (m_bound && out->m_source >= 0) {
        // A bound column added to a bound grid needs its cells read again.
        if (m_bound->readOnly) {
            for (size_t i = 0; i < m_rows.size(); ++i)
                m_rows[i].values[columnCount() - 1] = m_bound->materialized[i][out->m_source];
        } else {
            for (RowData& r : m_rows)
                r.loaded = false;
        }
    }
    resetModel();
    return out;
}

GridColumn* DataGrid::addUnboundColumn(const QString& name, const QString& caption)
{
    return insertColumn(columnCount(), name, caption);
}

GridColumn* DataGrid::insertColumn(int position, const QString& name, const QString& caption)
{
    closeEditor();
    materializeCells();
    position = std::clamp(position, 0, columnCount());
    auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
    c->m_name = name;
    c->m_caption = caption.isNull() ? name : caption;
    GridColumn* out = c.get();
    m_columns.insert(m_columns.begin() + position, std::move(c));
    for (RowData& r : m_rows)
        if (r.loaded)
            r.values.insert(position, QVariant());
    if (m_edit.active) {
        m_edit.values.insert(position, QVariant());
        m_edit.changed.insert(m_edit.changed.begin() + position, false);
    }
    if (m_col >= position && columnCount() > 1)
        ++m_col;
    resetModel();
    return out;
}

int DataGrid::addGroup(const QString& caption)
{
    m_groups.push_back({caption, true});
    applyColumnLayout();
    return groupCount() - 1;
}

QString DataGrid::groupCaption(int group) const
{
    return group >= 0 && group < groupCount() ? m_groups[size_t(group)].caption : QString();
}

void DataGrid::setGroupCaption(int group, const QString& caption)
{
    if (group < 0 || group >= groupCount())
        return;
    m_groups[size_t(group)].caption = caption;
    m_header->viewport()->update();
}

bool DataGrid::groupVisible(int group) const
{
    return group >= 0 && group < groupCount() && m_groups[size_t(group)].visible;
}

void DataGrid::setGroupVisible(int group, bool visible)
{
    if (group < 0 || group >= groupCount())
        return;
    m_groups[size_t(group)].visible = visible;
    applyColumnLayout();
}

void DataGrid::setCaptionLines(int lines)
{
    m_header->setCaptionLines(lines);
    applyColumnLayout();
}

void DataGrid::applyColumnLayout()
{
    const QScopedValueRollback<bool> applying(m_applyingLayout, true);
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn* c = column(i);
        const bool hidden = !c->m_visible || (c->m_group >= 0 && c->m_group < groupCount() && !groupVisible(c->m_group));
        m_view->setColumnHidden(i, hidden);
        if (!hidden)
            m_view->setColumnWidth(i, std::max(twipsToPixels(c->m_width), 4));
    }
    m_header->setFixedHeight(m_header->sizeHint().height());
    m_header->viewport()->update();
    if (m_editor)
        m_editor->setGeometry(cellRect(m_row, m_col));
}

int DataGrid::firstVisibleColumn() const
{
    for (int i = 0; i < columnCount(); ++i)
        if (!m_view->isColumnHidden(i))
            return i;
    return 0;
}

int DataGrid::nextColumn(int col, int step) const
{
    for (int i = col + step; i >= 0 && i < columnCount(); i += step)
        if (!m_view->isColumnHidden(i))
            return i;
    return -1;
}

// --- Unbound rows -------------------------------------------------------------------

void DataGrid::addItem(const QString& text)
{
    if (m_bound)
        return;
    const QStringList parts = text.split(m_separator);
    QVariantList values(columnCount());
    for (int c = 0; c < columnCount() && c < parts.size(); ++c)
        values[c] = parts[c];
    addRow(std::move(values));
}

void DataGrid::addRow(QVariantList values)
{
    if (m_bound)
        return;
    materializeCells();
    if (values.size() != columnCount())
        values.resize(columnCount());  // a shared list of the right size is kept shared
    RowData row;
    row.values = std::move(values);
    row.loaded = true;
    const int r = rows();
    const bool pendingNew = m_edit.active && m_edit.isNew;
    m_model->beginInsert(r);
    m_rows.push_back(std::move(row));
    if (pendingNew || m_row >= r)
        ++m_row;  // the new-row line moves down with what it holds
    m_model->endInsert();
    const int saved = m_loadingRow;
    m_loadingRow = r;
    emit rowLoaded(r);
    m_loadingRow = saved;
    if (m_redraw)
        m_model->rowChanged(r);
}

void DataGrid::removeAll()
{
    if (m_bound)
        return;
    // A row being typed goes in before the rows go (the form's before-update
    // handler writes it). A new row the form refused, the user told why, is
    // kept on the new-row line under the rows added next (a cell it refused
    // was told and is not); a refused change of a row that goes cannot be
    // kept.
    const PendingRow pending = writePendingRow();
    closeEditor();
    m_edit = EditBuffer();
    m_rows.clear();
    m_cells.reset();
    m_keys.clear();
    m_selected.clear();
    m_row = 0;
    if (pending.held && pending.edit.isNew)
        m_edit = pending.edit;
    resetModel();
}

void DataGrid::removeAllColumns()
{
    replaceColumns({});
}

void DataGrid::replaceColumns(const std::vector<ColumnSpec>& columns)
{
    if (m_bound)
        return;
    closeEditor();
    m_edit = EditBuffer();
    m_rows.clear();
    m_cells.reset();
    m_selected.clear();
    m_columns.clear();
    for (const ColumnSpec& column : columns) {
        auto c = std::unique_ptr<GridColumn>(new GridColumn(this));
        c->m_name = c->m_caption = column.name;
        c->m_width = column.width;
        c->m_numberFormat = column.numberFormat;
        m_columns.push_back(std::move(c));
    }
    m_row = 0;
    m_col = 0;
    resetModel();
}

// --- Rows and cells ---------------------------------------------------------------

int DataGrid::rows() const
{
    readAllKeys();
    return heldRows();
}

int DataGrid::heldRows() const
{
    return m_cells ? m_cells->rowCount() : int(m_rows.size());
}

bool DataGrid::keysPending() const
{
    return m_bound && !m_bound->keysDone;
}

bool DataGrid::pastRows(int row) const
{
    if (row < heldRows())
        return false;
    holdRowsThrough(row);
    return row >= heldRows();
}

void DataGrid::setCells(CellStore cells)
{
    if (m_bound)
        return;
    closeEditor();
    m_edit = EditBuffer();
    m_rows.clear();
    m_selected.clear();
    m_cells = std::make_unique<CellStore>(std::move(cells));
    m_row = 0;
    resetModel();
}

void DataGrid::materializeCells()
{
    if (!m_cells)
        return;
    const std::unique_ptr<CellStore> cells = std::move(m_cells);
    const int stored = std::min(cells->columnCount(), columnCount());
    m_rows.resize(size_t(cells->rowCount()));
    for (int r = 0; r < cells->rowCount(); ++r) {
        RowData& row = m_rows[size_t(r)];
        row.values = QVariantList(columnCount());
        for (int c = 0; c < stored; ++c)
            row.values[c] = cells->text(r, c);
        row.loaded = true;
    }
}

int DataGrid::modelRows() const
{
    // The new-row line comes after the last row, so only once that is known.
    const bool addLine = (m_allowAddNew && (!m_bound || updatable())) || (m_edit.active && m_edit.isNew);
    return heldRows() + (addLine && !keysPending() ? 1 : 0);
}

QVariant DataGrid::storedValue(int row, int col) const
{
    if (row < 0 || col < 0 || col >= columnCount() || pastRows(row))
        return {};
    if (m_cells)
        return col < m_cells->columnCount() ? QVariant(m_cells->text(row, col)) : QVariant();
    ensureLoaded(row);
    const QVariantList& values = m_rows[size_t(row)].values;
    return col < values.size() ? values[col] : QVariant();
}

QVariant DataGrid::valueAt(int row, int col) const
{
    if (col < 0 || col >= columnCount())
        return {};
    if (row == m_row && m_loadingRow < 0) {
        if (m_editor && col == m_col)
            return m_editor->lineEdit()->text();
        if (m_edit.active)
            return m_edit.values[col];
    }
    return storedValue(row, col);
}

QString DataGrid::displayText(int row, int col) const
{
    const QVariant v = valueAt(row, col);
    const GridColumn* c = column(col);
    if (c && !c->m_numberFormat.isEmpty() && !(m_editor && row == m_row && col == m_col))
        return formatNumber(v, c->m_numberFormat);
    return v.toString();
}

QVariant DataGrid::cellValue(int row, int col) const
{
    return storedValue(row, col);
}

QVariantList DataGrid::rowValues(int row) const
{
    if (row < 0 || pastRows(row))
        return QVariantList(columnCount());
    if (m_cells) {
        QVariantList values(columnCount());
        for (int c = 0; c < std::min(columnCount(), m_cells->columnCount()); ++c)
            values[c] = m_cells->text(row, c);
        return values;
    }
    ensureLoaded(row);
    QVariantList values = m_rows[size_t(row)].values;
    if (values.size() != columnCount())
        values.resize(columnCount());
    return values;
}

QString DataGrid::cellText(int row, int col) const
{
    const QVariant v = storedValue(row, col);
    const GridColumn* c = column(col);
    if (c && !c->m_numberFormat.isEmpty())
        return formatNumber(v, c->m_numberFormat);
    return v.toString();
}

QString DataGrid::columnNumberFormat(int col) const
{
    const GridColumn* c = column(col);
    return c ? c->m_numberFormat : QString();
}

bool DataGrid::changedAt(int col) const
{
    if (m_loadingRow >= 0 || !m_edit.active || col < 0 || col >= columnCount())
        return false;
    return m_edit.changed[size_t(col)];
}

void DataGrid::beginRowEdit()
{
    if (m_edit.active)
        return;
    materializeCells();
    m_edit.active = true;
    m_edit.isNew = isAddRow();
    m_edit.dirty = false;
    m_edit.values = m_edit.isNew ? QVariantList(columnCount()) : QVariantList();
    if (!m_edit.isNew) {
        ensureLoaded(m_row);
        m_edit.values = m_rows[size_t(m_row)].values;
        while (m_edit.values.size() < columnCount())
            m_edit.values.append(QVariant());
    }
    m_edit.changed.assign(size_t(columnCount()), false);
}

bool DataGrid::startNewRow()
{
    if (!isAddRow() || (m_edit.active && m_edit.isNew))
        return true;
    bool cancel = false;
    ++m_inEvent;
    emit beforeInsert(cancel);
    --m_inEvent;
    if (cancel)
        return false;
    beginRowEdit();
    return true;
}

void DataGrid::setValueAt(int col, const QVariant& value)
{
    if (col < 0 || col >= columnCount())
        return;
    if (m_loadingRow >= 0) {
        RowData& row = m_rows[size_t(m_loadingRow)];
        if (row.values.size() < columnCount())
            row.values.resize(columnCount());
        row.values[col] = value;
        return;
    }
    if (pastRows(m_row)
        && (m_row > rows() || (m_row == rows() && !(m_edit.active && m_edit.isNew) && modelRows() == rows())))
        return;  // no current row to hold it
    // Setting what the cell already holds is no change ("1" for 1, "" for Null).
    const QVariant current = valueAt(m_row, col);
    const bool currentEmpty = !current.isValid() || current.isNull() || current.toString().isEmpty();
    const bool valueEmpty = !value.isValid() || value.isNull() || value.toString().isEmpty();
    if (currentEmpty ? valueEmpty : (!valueEmpty && current.toString() == value.toString()))
        return;
    beginRowEdit();
    m_edit.values[col] = value;
    m_edit.changed[size_t(col)] = true;
    m_edit.dirty = true;
    if (m_editor && col == m_col) {
        m_editor->lineEdit()->setText(value.toString());
        m_editStartText = value.toString();
    }
    m_model->rowChanged(m_row);
    if (m_columns[size_t(col)]->style() == ColumnStyle::CheckBox)
        announceCellValue(col);
}

void DataGrid::refreshRow(int row)
{
    if (m_redraw)
        m_model->rowChanged(row);
}

void DataGrid::refreshRows()
{
    if (m_redraw)
        m_model->allChanged();
}

void DataGrid::resetModel()
{
    m_model->reset();
    applyColumnLayout();
    if (m_row >= modelRows())
        m_row = std::max(0, modelRows() - 1);
    if (m_col >= columnCount())
        m_col = std::max(0, columnCount() - 1);
    ensureVisible();
}

void DataGrid::ensureVisible()
{
    const QModelIndex index = m_model->index(m_row, m_col);
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid() && m_redraw)
        m_view->scrollTo(index);
}

// --- The row cursor ------------------------------------------------------------------

bool DataGrid::setRow(int row)
{
    if (row < 0 || (row > 0 && pastRows(row - 1)))
        return false;  // neither a row nor the new-row line
    return moveTo(row, m_col);
}

bool DataGrid::moveNext()
{
    if (pastRows(m_row))
        return false;
    return setRow(m_row + 1);
}

void DataGrid::setCol(int col)
{
    if (col >= 0 && col < columnCount())
        moveTo(m_row, col);
}

bool DataGrid::moveTo(int row, int col)
{
    if (m_inEvent > 0 || m_loadingRow >= 0)
        return false;  // the row cursor stays put while a before-event runs
    if (!commitCell())
        return false;
    if (row != m_row && !commitRow())
        return false;
    holdRowsThrough(row);  // the row, or the new-row line once every key is read
    const int lastRow = m_row;
    const int lastCol = m_col;
    const int oldRowsShown = modelRows();
    m_row = row;
    m_col = std::clamp(col, 0, std::max(0, columnCount() - 1));
    if (modelRows() < oldRowsShown)
        m_model->reset();
    ensureVisible();
    if (lastRow != m_row) {
        refreshRow(lastRow);
        refreshRow(m_row);
    }
    if (lastRow != m_row || lastCol != m_col)
        emit rowColChanged(lastRow, lastCol);
    return true;
}

void DataGrid::selectRow(int row, bool add)
{
    if (row < 0 || pastRows(row))
        return;
    if (!add)
        m_selected.clear();
    if (!m_selected.contains(row))
        m_selected.append(row);
    refreshRows();
}

void DataGrid::clearSelection()
{
    if (m_selected.isEmpty())
        return;
    m_selected.clear();
    refreshRows();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    // The record selectors' press carries the keys held (Ctrl, Shift).
    if (event->type() == QEvent::MouseButtonPress && m_view && watched == m_view->verticalHeader()->viewport())
        m_selectorModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    return QWidget::eventFilter(watched, event);
}

void DataGrid::recordSelectorPressed(int row)
{
    const Qt::KeyboardModifiers mods = m_selectorModifiers;
    m_selectorModifiers = {};
    if (!m_view->hasFocus() && !(m_editor && m_editor->lineEdit()->hasFocus()))
        m_view->setFocus(Qt::MouseFocusReason);
    if (!moveTo(row, m_col))
        return;
    if (pastRows(row)) {
        clearSelection();
        return;
    }
    if (mods & Qt::ControlModifier) {
        if (m_selected.contains(row))
            m_selected.removeAll(row);
        else
            m_selected.append(row);
        m_anchor = row;
    } else if ((mods & Qt::ShiftModifier) && m_anchor >= 0) {
        m_selected.clear();
        const int step = row >= m_anchor ? 1 : -1;
        for (int r = m_anchor; r != row + step; r += step)
            m_selected.append(r);
    } else {
        m_selected = {row};
        m_anchor = row;
    }
    refreshRows();
}

// --- Geometry ------------------------------------------------------------------------------

QRect DataGrid::cellRect(int row, int col) const
{
    return m_view->visualRect(m_model->index(row, col));
}

QRect DataGrid::groupHeaderRect(int group) const
{
    return m_header->groupRect(group);
}

QTableView* DataGrid::view() const
{
    return m_view;
}

QWidget* DataGrid::header() const
{
    return m_header;
}

}  // namespace kalto::ui
