#pragma once
// The window that opens one of the site classification dialogs (multiple
// site series, subdominant moisture regime, map unit builder), as those
// dialogs see it: its marker, the plot recordset whose current row they
// read and write, its validation label, the boxes that show the plot's
// classification, and the window itself, which a small dialog disables
// while it is up and enables again when it returns.
//
// Two windows open them: the Site form (marker "frmSite1", gFullPlots) and
// page 1 of the ground-inspection form (marker "frmORLANTI",
// gGroundInspectionPlots). Each hands itself over and the dialog finds the
// rest by the names that window gives its controls:
//
//   ShowMapUnitBuilder(dialogCaller(kGroundInspectionMarker, this));

#include "platform/db/Recordset.h"

#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>

namespace kalto {
class PlotHold;
}

namespace kalto::site {

inline const QString kSiteFormMarker = QStringLiteral("frmSite1");
inline const QString kGroundInspectionMarker = QStringLiteral("frmORLANTI");

struct SiteDialogCaller {
    // "frmSite1" or "frmORLANTI"; any other marker is no caller: nothing is
    // read from or written to any plot.
    QString marker;
    // The caller's plot (the current row of its plot recordset when the
    // caller was made), by its key: the dialogs read and write that plot
    // whichever plot the forms show meanwhile. Null when there was none.
    db::RecordsetPtr plots;
    // The forms of the caller's kind stay on the plot while a copy lives.
    std::shared_ptr<PlotHold> hold;
    QPointer<QWidget> window;
    // "ON" while the caller's validation is on.
    QPointer<QLabel> lblValidation;
    // The caller's boxes by the plot field they show: Region, Zone, SubZone,
    // SiteSeries, StructuralStage, SiteModifier1, SiteModifier2,
    // SiteSeriesSymbol and MapUnit (and MoistureRegime on the Site form).
    std::map<QString, QPointer<QWidget>> boxes;

    bool isSiteForm() const { return marker == kSiteFormMarker; }
    bool isGroundInspection() const { return marker == kGroundInspectionMarker; }
    bool validationOn() const;
    // Whether the recordset stands on a row.
    bool hasPlot() const;
    // The stored value of a field of the plot, Null as an empty text.
    QString plotText(const QString& field) const;
    // The text of the caller's box for a field; empty when it has none.
    QString boxText(const QString& field) const;
    void setBoxText(const QString& field, const QString& text) const;
};

// The caller for a marker: the plot at the current row of the marker's plot
// recordset, held, and the validation label and classification boxes found
// by name on `window` (the Site form's "Text1(28)" ..., the
// ground-inspection page's "Text1(25)" ...).
SiteDialogCaller dialogCaller(const QString& marker, QWidget* window);

}  // namespace kalto::site
