#include "forms/trees/TreeGrid.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"

#include <QFontMetrics>

#include <cmath>

namespace kalto::trees {

namespace {

// Room around a caption in its header cell, in pixels.
constexpr int kCaptionPadding = 12;

int captionTwips(const QFontMetrics& metrics, const QString& caption)
{
    return caption.isEmpty() ? 0 : (metrics.horizontalAdvance(caption) + kCaptionPadding) * ui::kTwipsPerPixel;
}

}  // namespace

std::map<int, ui::DropDown*> MakeDropDowns(QObject* owner, const std::vector<TreeDropDown>& table)
{
    std::map<int, ui::DropDown*> made;
    for (const TreeDropDown& d : table) {
        auto* dropDown = new ui::DropDown(owner);
        dropDown->setObjectName(ui::controlName(QStringLiteral("ddwn"), d.index));
        dropDown->setColumns(d.captions);
        for (const QString& row : d.fixedRows)
            dropDown->addItem(row);
        made[d.index] = dropDown;
    }
    return made;
}

void AddTreeColumns(ui::DataGrid& grid, const std::vector<TreeColumn>& table,
                    const std::map<int, ui::DropDown*>& dropDowns)
{
    const QFontMetrics metrics(grid.header() ? grid.header()->font() : grid.font());
    QString groupCaption;
    int group = -1;
    ui::GridColumn* lastShown = nullptr;  // of the current group
    int groupWidth = 0;
    const auto closeGroup = [&] {
        // A group caption wider than its columns widens its last column.
        const int needed = captionTwips(metrics, groupCaption);
        if (lastShown && needed > groupWidth)
            lastShown->setWidth(lastShown->width() + needed - groupWidth);
    };
    for (const TreeColumn& entry : table) {
        const QString field = QString::fromLatin1(entry.field);
        if (group < 0 || groupCaption != QLatin1String(entry.group)) {
            closeGroup();
            groupCaption = QString::fromLatin1(entry.group);
            group = grid.addGroup(groupCaption);
            lastShown = nullptr;
            groupWidth = 0;
        }
        ui::GridColumn* column = grid.addColumn(field, QString::fromLatin1(entry.caption), field);
        column->setGroup(group);
        column->setWidth(std::max(entry.width, captionTwips(metrics, column->caption())));
        if (*entry.format)
            column->setNumberFormat(QString::fromLatin1(entry.format));
        if (entry.kind == CellKind::YesNo)
            column->setStyle(ui::ColumnStyle::CheckBox);
        if (entry.dropDown >= 0)
            if (const auto it = dropDowns.find(entry.dropDown); it != dropDowns.end())
                column->setDropDown(it->second);
        column->setLocked(entry.locked);
        column->setVisible(!entry.hidden);
        if (!entry.hidden) {
            lastShown = column;
            groupWidth += column->width();
        }
    }
    closeGroup();
}

bool CellEmpty(const ui::GridColumn* column)
{
    if (!column)
        return true;
    const QVariant value = column->value();
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

std::optional<double> CellNumber(const ui::GridColumn* column)
{
    if (CellEmpty(column))
        return 0.0;
    const QVariant value = column->value();
    bool ok = false;
    if (value.typeId() != QMetaType::QString) {
        const double d = value.toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return ui::readTypedNumber(value.toString());
}

double CellOrZero(const ui::GridColumn* column)
{
    return CellNumber(column).value_or(0.0);
}

void ApplyHeights(ui::DataGrid& grid, const QString& field)
{
    const auto cell = [&grid](const char* name) { return CellOrZero(grid.column(QString::fromLatin1(name))); };
    HeightReadings readings;
    readings.slopeTop = cell("SlopeTop");
    readings.slopeBottom = cell("SlopeBottom");
    readings.slopeDistance = cell("SlopeDistance");
    readings.slope = cell("Slope");
    readings.horizontalDistance = cell("HorizontalDistance");
    readings.height = cell("Height");
    readings.height2Dbh = cell("Height2DBH");
    const DerivedHeights derived = RecomputeHeights(field, readings);
    const auto write = [&grid](const char* name, const std::optional<double>& value) {
        if (!value)
            return;
        if (ui::GridColumn* c = grid.column(QString::fromLatin1(name)))
            c->setValue(*value);
    };
    write("HorizontalDistance", derived.horizontalDistance);
    write("Height", derived.height);
    write("TotalHtCalc", derived.totalHtCalc);
}

void ApplyTreeLength(ui::DataGrid& grid, const QString& field)
{
    // In the order an empty reading is set to 0.
    static constexpr const char* kLengthReadings[] = {"TopPercent", "BottomPercent", "BottomPosition", "SlopeDistance"};
    bool reading = false;
    for (const char* name : kLengthReadings)
        reading = reading || field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    if (!reading)
        return;
    const auto cell = [&grid](const char* name) { return grid.column(QString::fromLatin1(name)); };
    for (const char* name : kLengthReadings)
        if (ui::GridColumn* c = cell(name); c && CellEmpty(c))
            c->setValue(0);
    const std::optional<double> top = CellNumber(cell("TopPercent"));
    const std::optional<double> bottom = CellNumber(cell("BottomPercent"));
    // The bottom position is kept as text: one that is no number gives no length.
    const std::optional<double> position = CellNumber(cell("BottomPosition"));
    if (!top || !bottom || !position)
        return;
    if (ui::GridColumn* length = cell("TreeLength"))
        length->setValue(TreeLength(CellOrZero(cell("SlopeDistance")), *top, *bottom, *position));
}

}  // namespace kalto::trees
