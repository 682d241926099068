#include "shell/ShellWidgets.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace kalto {

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setBackColor(const QColor& colour)
{
    m_back = colour;
    update();
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    if (m_autoSize && !m_picture.isNull()) resize(m_picture.deviceIndependentSize().toSize());
    update();
}

void PictureBox::setAutoSize(bool on)
{
    m_autoSize = on;
    if (on && !m_picture.isNull()) resize(m_picture.deviceIndependentSize().toSize());
}

bool PictureBox::loadPicture(const QString& path)
{
    QPixmap pixmap;
    const bool ok = pixmap.load(path);
    setPicture(ok ? pixmap : QPixmap());
    return ok;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_back.isValid()) p.fillRect(rect(), m_back);
    if (!m_picture.isNull()) p.drawPixmap(0, 0, m_picture);
}

ShapeBox::ShapeBox(const QColor& border, int borderWidth, QWidget* parent)
    : QWidget(parent), m_border(border), m_borderWidth(borderWidth)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QPen pen(m_border, m_borderWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    const int inset = m_borderWidth / 2;
    p.drawRect(rect().adjusted(inset, inset, -inset - (m_borderWidth % 2 ? 1 : 0), -inset - (m_borderWidth % 2 ? 1 : 0)));
}

QString WrapButton::shownCaption() const
{
    static const QRegularExpression severalBlanks(QStringLiteral(" {2,}"));
    return text().replace(severalBlanks, QStringLiteral("\n"));
}

void WrapButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = shownCaption();
    option.text.clear();
    p.drawControl(QStyle::CE_PushButton, option);
    const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(QColor(0, 128, 0));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 255, 192));
    QPainterPath tree;
    tree.moveTo(16, 3);
    tree.lineTo(26, 17);
    tree.lineTo(21, 17);
    tree.lineTo(28, 26);
    tree.lineTo(4, 26);
    tree.lineTo(11, 17);
    tree.lineTo(6, 17);
    tree.closeSubpath();
    p.drawPath(tree);
    p.setBrush(QColor(96, 64, 32));
    p.drawRect(14, 26, 4, 4);
    p.end();
    return QIcon(pixmap);
}

}  // namespace kalto
