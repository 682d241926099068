#include "platform/ui/ProgressSteps.h"

#include <QProgressBar>

namespace kalto::ui {

void moveBar(QProgressBar* bar, int value)
{
    if (!bar || value == bar->value()) return;
    const qint64 span = qMax<qint64>(1, qint64(bar->maximum()) - bar->minimum());
    const qint64 pixels = qMax(1, bar->width());
    const auto drawn = [&](int v) { return (qint64(v) - bar->minimum()) * pixels / span; };
    if (value <= bar->minimum() || value >= bar->maximum() || bar->value() < bar->minimum() ||
        drawn(value) != drawn(bar->value()))
        bar->setValue(value);
}

}  // namespace kalto::ui
