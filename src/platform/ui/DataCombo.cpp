#include "platform/ui/DataCombo.h"

#include "platform/ui/DropButton.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace kalto::ui {

DataCombo::DataCombo(QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_popup(new ListPopup(this)),
      m_focus(new FocusWatcher(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);
    styleDropButton(m_button);
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->setFixedWidth(m_button->sizeHint().height());
    // The form handles a right click on the combo (its Edit menu).
    m_edit->setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_edit);
    m_edit->installEventFilter(this);
    m_list.setColumnCount(1);

    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) {
        followText(text);
        describeText(text);
        emit textChanged(text);
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (!m_edit->hasFocus())
            m_edit->setFocus(Qt::MouseFocusReason);
        if (isDroppedDown())
            closeUp();
        else
            dropDown();
    });
    connect(m_popup, &ListPopup::picked, this, &DataCombo::pick);
    connect(m_focus, &FocusWatcher::gotFocus, this, &DataCombo::gotFocus);
    connect(m_focus, &FocusWatcher::lostFocus, this, [this] {
        takeListLetters();
        emit lostFocus();
    });
}

DataCombo::~DataCombo()
{
    // No focus events for a control half torn down.
    delete m_focus;
}

void DataCombo::setColumns(const QStringList& captions)
{
    m_list.setColumns(captions);
}

void DataCombo::setColumnCaption(int column, const QString& caption)
{
    m_list.setCaption(column, caption);
}

void DataCombo::setColumnWidth(int column, int twips)
{
    m_list.setColumnWidth(column, twips);
}

void DataCombo::addItem(const QString& row)
{
    m_list.addItem(row);
}

void DataCombo::removeAll()
{
    m_list.removeAll();
}

QString DataCombo::text() const
{
    return m_edit->text();
}

void DataCombo::setText(const QString& text)
{
    m_edit->setText(text);
}

bool DataCombo::takeListLetters()
{
    const int row = m_list.find(text());
    if (row < 0)
        return false;
    if (m_list.value(row) != text())
        setText(m_list.value(row));
    return true;
}

void DataCombo::selectAll()
{
    m_edit->selectAll();
}

void DataCombo::dropDown()
{
    if (isDroppedDown())
        return;
    emit droppedDown();
    // A combo without rows opens nothing: its drop-down event is its action.
    if (m_list.rows() == 0 || !isVisible())
        return;
    m_popup->popup(m_list, QRect(mapToGlobal(QPoint(0, 0)), size()), m_listWidth);
}

void DataCombo::closeUp()
{
    m_popup->hide();
}

bool DataCombo::isDroppedDown() const
{
    return m_popup->isVisible();
}

void DataCombo::pick(int row)
{
    if (row < 0 || row >= m_list.rows())
        return;
    // The picked row stays current even when an earlier row has the same value.
    m_list.setRow(row);
    m_picking = true;
    setText(m_list.value(row));
    m_picking = false;
    m_edit->selectAll();
    emit picked();
}

void DataCombo::followText(const QString& text)
{
    if (m_picking)
        return;
    if (m_list.value(m_list.row()) == text)
        return;
    const int row = m_list.find(text);
    if (row >= 0)
        m_list.setRow(row);
}

void DataCombo::describeText(const QString& text)
{
    // A code is said with what it means, as its row in the list shows it
    // beside the code: a screen reader says the description as it changes.
    QString meaning;
    const int row = text.isEmpty() ? -1 : (m_list.value(m_list.row()) == text ? m_list.row() : m_list.find(text));
    if (row >= 0 && row < m_list.rows()) {
        QStringList cells;
        for (int c = 0; c < m_list.columnCount(); ++c) {
            if (c == m_list.valueColumn() || m_list.columnWidth(c) <= 0)
                continue;
            if (const QString cell = m_list.cell(row, c).trimmed(); !cell.isEmpty() && cell != text)
                cells << cell;
        }
        meaning = cells.join(QStringLiteral(", "));
    }
    if (m_edit->accessibleDescription() != meaning)
        m_edit->setAccessibleDescription(meaning);
}

bool DataCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_edit)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        QPointer<DataCombo> self(this);
        emit keyPressed(key->key(), key->modifiers());
        if (!self || !isEnabled())
            return true;
        if (key->key() == Qt::Key_F4 || ((key->modifiers() & Qt::AltModifier) && key->key() == Qt::Key_Down)) {
            dropDown();
            return true;
        }
        break;
    }
    case QEvent::FocusIn: {
        // The list may have been filled since the text was set.
        describeText(text());
        selectAllForFocus(m_edit, static_cast<QFocusEvent*>(event)->reason());
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DataCombo::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        closeUp();
    QWidget::changeEvent(event);
}

}  // namespace kalto::ui
