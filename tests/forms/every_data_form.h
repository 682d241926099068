#pragma once
// Every data form a plot is keyed in, as the main window opens it: by its
// button, or, for a page of the ground inspection form, through that form.

#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/soil/SoilFormLayout.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "shell/MdiForm.h"

#include <QString>

class QPushButton;

namespace kalto::test {

struct DataFormCase {
    const char* name;
    QString formName;
    QPushButton* (MdiForm::*button)() const;  // nullptr: a ground inspection page
};

inline const DataFormCase kEveryDataForm[] = {
    {"Site", site::kSiteFormName, &MdiForm::cmdSite},
    {"Soil", soil::kSoilFormName, &MdiForm::cmdSoil},
    {"Vegetation", veg::kVegFormName, &MdiForm::cmdVeg},
    {"Mensuration", trees::kMensurationFormName, &MdiForm::cmdMensuration},
    {"Tree attributes", trees::kTreeAttributesFormName, &MdiForm::cmdTreeAttributes},
    {"Woody debris", trees::kCoarseWoodyFormName, &MdiForm::cmdCWD},
    {"Wildlife habitat", wildlife::kWildlifeFormName, &MdiForm::cmdWildlifeHabitat},
    {"Ground inspection page 2", gif::kPage2Name, nullptr},
    {"Ground inspection page 1", gif::kPage1Name, nullptr},
};

}  // namespace kalto::test
