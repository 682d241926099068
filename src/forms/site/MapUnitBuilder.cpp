#include "forms/site/MapUnitBuilder.h"

#include "forms/FormControls.h"
#include "forms/site/SiteDialogSupport.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/CodeLists.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <algorithm>

namespace kalto::site {

namespace {

const QString kTitle = QStringLiteral("Map Unit Builder");
const QColor kSymbolGrey{192, 192, 192};
const QColor kMapUnitPink{255, 192, 192};

const QString kRegionFirst = QStringLiteral("Please choose a Forest Region first.");
const QString kZoneFirst = QStringLiteral("Please choose a Zone first.");
const QString kSiteSeriesFirst = QStringLiteral("Please choose a 00 SiteSeries first.");
const QString kApostrophe = QStringLiteral("Descriptions cannot contain an apostrophe, Please correct.");

// A combo of the builder: where it stands, its caption and list columns.
struct BuilderCombo {
    int index;
    int left, top, width;
    QStringList columns;
    int valueColumn;
};
// Wide enough for the longest code of each level beside the drop button.
const BuilderCombo kBuilderCombos[] = {
    {1, 120, 360, 1365, {"Code", "Description"}, 0},
    {2, 120, 1050, 1095, {"Code", "Description"}, 0},
    {3, 120, 1680, 1095, {"Code", "Description"}, 0},
    {4, 120, 2340, 1095, {"Code", "Symbol", "Description"}, 0},
    {7, 120, 3000, 720, {"Group", "Code", "Description"}, 1},
    {0, 900, 3000, 720, {"Group", "Code", "Description"}, 1},
    {5, 120, 3660, 1095, {"Code", "Description"}, 0},
};

// Boxes and combos are as high as their text needs.
constexpr int kBoxHeight = 300;

const char* const kHelpLines[] = {
    "1) Choose a Region.",
    "2) Choose a Zone.",
    "3) Choose a Subzone.",
    "4) Choose a Site Series.  If '00' then you must choose an Association.  If ",
    "     there is not an existing one, you must add one including a Site Series",
    "     Symbol.",
    "5) Choose 1 or 2 Atypical Modifiers (Typical Modifiers are assumed).",
    "6) Choose a Structural Stage.",
    "",
    "Click Reset to restore the original values.  Click Cancel to return to the ",
    "previous form without saving the values.  Click OK to save the values ",
    "and return to the previous form.",
};

// What OK writes, field by field: the combo or box it takes, and whether
// the value goes in upper case.
struct SavedField {
    const char* field;
    int combo;  // -1: the box below
    int box;
    bool upper;
};
const SavedField kSavedFields[] = {
    {"Region", 1, -1, true},         {"Zone", 2, -1, true},           {"SubZone", 3, -1, false},
    {"SiteSeries", 4, -1, false},    {"StructuralStage", 5, -1, false}, {"SiteModifier1", 7, -1, false},
    {"SiteModifier2", 0, -1, false}, {"SiteSeriesSymbol", -1, 2, false}, {"MapUnit", -1, 3, false},
};

// The builder's list check: an entry of the list, letter case aside (the
// builder turns the case of codes itself).
bool inList(const ui::DataCombo* combo)
{
    const ui::ListData& list = combo->list();
    for (int row = 0; row < list.rows(); ++row)
        if (list.value(row).compare(combo->text(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

frmBuildMapUnit::frmBuildMapUnit(SiteDialogCaller caller, QWidget* parent)
    : QDialog(parent), m_caller(std::move(caller))
{
    build();
}

frmBuildMapUnit::~frmBuildMapUnit() = default;

// --- The window ------------------------------------------------------------------------------

void frmBuildMapUnit::build()
{
    makeSiteDialog(this, QStringLiteral("frmBuildMapUnit"), QStringLiteral("Build a Map Unit"), 8145, 4185);

    // Two columns, each read whole by Tab: the unit's levels down the left;
    // the symbol, the association and the map unit at the right, with the
    // buttons.
    constexpr int kRightColumn = 2745;
    auto* unitColumn = new QWidget(this);
    unitColumn->setObjectName(QStringLiteral("picUnit"));
    placeInTwips(unitColumn, 0, 0, kRightColumn, 4185);
    auto* choiceColumn = new QWidget(this);
    choiceColumn->setObjectName(QStringLiteral("picChoice"));
    placeInTwips(choiceColumn, kRightColumn, 0, 8145 - kRightColumn, 4185);
    for (QWidget* column : {unitColumn, choiceColumn})
        ui::setTabBlock(column);
    // Places a control of the right column in the window's twips.
    const auto right = [](QWidget* w, int left, int top, int width, int height) {
        placeInTwips(w, left - kRightColumn, top, width, height);
    };

    const std::map<int, QString> captions = {
        {1, QStringLiteral("FOREST REGION")}, {2, QStringLiteral("ZONE")},
        {3, QStringLiteral("SUBZONE")},       {4, QStringLiteral("SITE SERIES")},
        {7, QStringLiteral("ATYPICAL SITE MODIFIERS")}, {5, QStringLiteral("STRUCTURAL  STAGE")},
    };
    for (const BuilderCombo& combo : kBuilderCombos) {
        auto* c = new ui::DataCombo(unitColumn);
        c->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), combo.index));
        c->setColumns(combo.columns);
        c->setValueColumn(combo.valueColumn);
        c->setColumnWidth(int(combo.columns.size()) - 1, 3000);
        placeInTwips(c, combo.left, combo.top, combo.width, kBoxHeight);
        m_combos[size_t(combo.index)] = c;
        const auto caption = captions.find(combo.index);
        if (caption != captions.end()) {
            QLabel* label = addCaption(unitColumn, QStringLiteral("lblCombo%1").arg(combo.index), caption->second, c);
            placeInTwips(label, 120, combo.top - 255, 2565, 240);
        }
    }
    // One caption stands over both modifiers; each is called by its place.
    m_combos[kModifier1]->setAccessibleName(QStringLiteral("Atypical Site Modifier 1"));
    m_combos[kModifier2]->setAccessibleName(QStringLiteral("Atypical Site Modifier 2"));

    m_text[2] = new QLineEdit(choiceColumn);
    m_text[2]->setReadOnly(true);
    setColour(m_text[2], QPalette::Base, kSymbolGrey);
    right(m_text[2], 2790, 360, 705, kBoxHeight);
    right(addCaption(choiceColumn, QStringLiteral("lblSymbol"), QStringLiteral("SITE SERIES SYMBOL"), m_text[2]), 2790,
          105, 2400, 240);

    m_picSSS = new QWidget(choiceColumn);
    m_picSSS->setObjectName(QStringLiteral("picSSS"));
    right(m_picSSS, 2760, 780, 5295, 600);
    auto* association = new ui::DataCombo(m_picSSS);
    association->setObjectName(ui::controlName(QStringLiteral("SSDBCombo1"), kAssociation));
    association->setColumns({QStringLiteral("Associations"), QStringLiteral("Symbol")});
    association->setColumnWidth(0, 4095);
    placeInTwips(association, 0, 240, 4095, kBoxHeight);
    m_combos[kAssociation] = association;
    placeInTwips(addCaption(m_picSSS, QStringLiteral("lblAssociation"), QStringLiteral("SITE ASSOCIATION"), association),
               0, 0, 4095, 240);
    m_addNew = addCommand(m_picSSS, ui::controlName(QStringLiteral("Command1"), 4), QStringLiteral("&Add New"),
                          [this] { addNew(); });
    placeInTwips(m_addNew, 4200, 240, 1005, 315);

    m_fraSSSNew = new QGroupBox(QStringLiteral("Create a new..."), choiceColumn);
    m_fraSSSNew->setObjectName(QStringLiteral("fraSSSNew"));
    setColour(m_fraSSSNew, QPalette::WindowText, Qt::white);
    right(m_fraSSSNew, 2760, 1380, 5295, 1455);
    m_text[1] = new QLineEdit(m_fraSSSNew);
    placeInTwips(m_text[1], 120, 480, 705, kBoxHeight);
    placeInTwips(addCaption(m_fraSSSNew, QStringLiteral("lblNewSymbol"), QStringLiteral("SITE SERIES SYMBOL"), m_text[1]),
               120, 240, 2400, 240);
    m_save = addCommand(m_fraSSSNew, QStringLiteral("cmdSave"), QStringLiteral("&Save"), [this] { save(); });
    placeInTwips(m_save, 4200, 510, 885, 345);
    m_text[0] = new QLineEdit(m_fraSSSNew);
    placeInTwips(m_text[0], 120, 1080, 3885, kBoxHeight);
    placeInTwips(addCaption(m_fraSSSNew, QStringLiteral("lblNewDescription"),
                          QStringLiteral("SITE ASSOCIATION OR DESCRIPTION"), m_text[0]),
               120, 840, 3885, 240);
    m_fraSSSNew->hide();

    m_text[3] = new QLineEdit(choiceColumn);
    setColour(m_text[3], QPalette::Base, kMapUnitPink);
    right(m_text[3], 2790, 3240, 1680, kBoxHeight);
    QLabel* mapUnit = addCaption(choiceColumn, QStringLiteral("lblMapUnit"), QStringLiteral("Create MAP UNIT"), m_text[3]);
    mapUnit->setFrameShape(QFrame::Box);
    mapUnit->setAlignment(Qt::AlignCenter);
    right(mapUnit, 2790, 2955, 1680, 270);
    for (int i = 0; i < 4; ++i) {
        m_text[size_t(i)]->setObjectName(ui::controlName(QStringLiteral("Text1"), i));
        ui::selectAllOnFocus(m_text[size_t(i)]);
    }

    m_reset = addCommand(choiceColumn, ui::controlName(QStringLiteral("Command1"), 0), QStringLiteral("&Reset"),
                         [this] { reset(); });
    right(m_reset, 4800, 3720, 1005, 375);
    // Cancel keeps nothing, so it checks nothing: it acts whatever the
    // entry being left holds.
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), choiceColumn);
    m_cancel->setObjectName(ui::controlName(QStringLiteral("Command1"), 2));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &frmBuildMapUnit::cancel);
    right(m_cancel, 5880, 3720, 1005, 375);
    m_ok = addCommand(choiceColumn, QStringLiteral("cmdOK"), QStringLiteral("&OK"), [this] { ok(); });
    right(m_ok, 6900, 3720, 1005, 375);
    m_helpButton = addCommand(choiceColumn, ui::controlName(QStringLiteral("Command1"), 6), QStringLiteral("Show &Help"),
                              [this] { showHelp(); });
    right(m_helpButton, 6960, 150, 1005, 375);

    // The help list only ever shows at the top edge of the window.
    m_help = new QListWidget(this);
    m_help->setObjectName(QStringLiteral("List1"));
    m_help->setFocusPolicy(Qt::NoFocus);
    // Its lines wrap at the list's width, which showHelp() fits to the window.
    m_help->setWordWrap(true);
    m_help->setTextElideMode(Qt::ElideNone);
    m_help->setResizeMode(QListView::Adjust);
    m_help->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (const char* line : kHelpLines)
        m_help->addItem(QString::fromLatin1(line));
    placeInTwips(m_help, 1380, 0, 5295, 2400);
    m_help->hide();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &frmBuildMapUnit::fillFixedLists);

    for (int i = 0; i < 8; ++i) {
        ui::DataCombo* c = combo(i);
        connect(c, &ui::DataCombo::textChanged, this, [this, i] { comboChanged(i); });
        connect(c, &ui::DataCombo::picked, this, [this, i] { comboPicked(i); });
        connect(c, &ui::DataCombo::gotFocus, this, [this, i] { comboGotFocus(i); });
        connect(c, &ui::DataCombo::lostFocus, this, [this, i] { comboLostFocus(i); });
    }
    auto* description = new ui::FocusWatcher(m_text[0]);
    connect(description, &ui::FocusWatcher::lostFocus, this, &frmBuildMapUnit::descriptionLeft);
    auto* symbol = new ui::FocusWatcher(m_text[1]);
    connect(symbol, &ui::FocusWatcher::lostFocus, this, &frmBuildMapUnit::symbolLeft);
    ui::applyWindowRules(this);
}

ui::DataCombo* frmBuildMapUnit::SSDBCombo1(int index) const
{
    return index >= 0 && index < 8 ? m_combos[size_t(index)] : nullptr;
}

QLineEdit* frmBuildMapUnit::Text1(int index) const
{
    return index >= 0 && index < 4 ? m_text[size_t(index)] : nullptr;
}

QPushButton* frmBuildMapUnit::Command1(int index) const
{
    switch (index) {
    case 0:
        return m_reset;
    case 2:
        return m_cancel;
    case 4:
        return m_addNew;
    case 6:
        return m_helpButton;
    default:
        return nullptr;
    }
}

QString frmBuildMapUnit::text(int index) const
{
    return combo(index)->text();
}

void frmBuildMapUnit::setText(int index, const QString& text)
{
    // Only a real change of the text is a change.
    if (combo(index)->text() != text)
        combo(index)->setText(text);
}

MapUnitKey frmBuildMapUnit::unit() const
{
    return {text(kRegion), text(kZone), text(kSubzone), text(kSiteSeries)};
}

// --- Activation ------------------------------------------------------------------------------

void frmBuildMapUnit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_utilities)
        return;
    m_utilities.emplace();
    ui::centreOnScreen(this);
    activate();
}

void frmBuildMapUnit::activate()
{
    for (int i = 0; i < 8; ++i) {
        setText(i, QString());
        if (i < 3)
            m_text[size_t(i)]->clear();
    }
    m_loadingRecord = true;
    if (!m_utilities)
        m_utilities.emplace();
    m_timer->start();  // the fixed lists, once the activation is over
    ReadGlobalRec();
    m_loadingRecord = false;
}

void frmBuildMapUnit::ReadGlobalRec()
{
    if ((m_caller.isSiteForm() || m_caller.isGroundInspection()) && m_caller.hasPlot()) {
        setText(kRegion, m_caller.plotText(QStringLiteral("Region")));
        setText(kZone, m_caller.plotText(QStringLiteral("Zone")));
        setText(kSubzone, m_caller.plotText(QStringLiteral("SubZone")));
        setText(kSiteSeries, m_caller.plotText(QStringLiteral("SiteSeries")));
        setText(kStructuralStage, m_caller.plotText(QStringLiteral("StructuralStage")));
        setText(kModifier1, m_caller.plotText(QStringLiteral("SiteModifier1")));
        setText(kModifier2, m_caller.plotText(QStringLiteral("SiteModifier2")));
        m_text[2]->setText(m_caller.plotText(QStringLiteral("SiteSeriesSymbol")));
        m_text[3]->setText(m_caller.plotText(QStringLiteral("MapUnit")));
    }

    std::optional<UnitRow> row;
    if (gUserDatabase) {
        try {
            row = unitRow(*gUserDatabase, unit(), m_text[2]->text());
        } catch (const db::DbError& e) {
            ui::ShowDbError(e, QStringLiteral("The site association of this plot could not be read."));
        }
    }
    if (text(kSiteSeries) == kUnclassifiedSiteSeries) {
        if (row)
            setText(kAssociation, row->description);
        m_picSSS->show();
        m_fraSSSNew->hide();
    } else {
        if (row && row->userAdded)
            setText(kAssociation, row->description);
        m_fraSSSNew->hide();
        m_text[0]->clear();
        m_text[1]->clear();
    }
}

void frmBuildMapUnit::fillFixedLists()
{
    const auto fill = [](ui::DataCombo* c, const QString& fixedRow, const QStringList& list) {
        c->removeAll();
        c->addItem(fixedRow);
        // Up to and including the list's empty last element.
        for (const QString& element : list)
            c->addItem(element);
    };
    const QString blank = QStringLiteral("\t(blank)");
    const QString blankModifier = QStringLiteral("(blank)\t\t(blank)");
    fill(combo(kRegion), blank, gListRegion);
    fill(combo(kModifier1), blankModifier, gListSiteModifiers);
    fill(combo(kModifier2), blankModifier, gListSiteModifiers);
    fill(combo(kStructuralStage), blank, gListStructuralStage);
}

// --- Lists read on focus -------------------------------------------------------------------------

bool frmBuildMapUnit::levelsChosen(bool siteSeries)
{
    struct Level {
        int combo;
        const QString& message;
    };
    std::vector<Level> levels{{kRegion, kRegionFirst}, {kZone, kZoneFirst}};
    if (siteSeries)
        levels.push_back({kSiteSeries, kSiteSeriesFirst});
    for (const Level& level : levels) {
        if (!text(level.combo).isEmpty())
            continue;
        ui::MsgBox(level.message, ui::vbOKOnly | ui::vbInformation, kTitle);
        ui::refuseFocus(combo(level.combo));
        return false;
    }
    return true;
}

void frmBuildMapUnit::loadList(int index, const QStringList& fixedRows,
                               const std::function<QStringList(db::Database&)>& read)
{
    if (!gUserDatabase)
        return;
    QStringList rows;
    try {
        rows = read(*gUserDatabase);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The list could not be read."));
        return;
    }
    ui::DataCombo* c = combo(index);
    c->removeAll();
    for (const QString& row : fixedRows + rows)
        c->addItem(row);
}

void frmBuildMapUnit::LoadZone()
{
    // The zone needs only the region.
    if (text(kRegion).isEmpty()) {
        ui::MsgBox(kRegionFirst, ui::vbOKOnly | ui::vbInformation, kTitle);
        ui::refuseFocus(combo(kRegion));
        return;
    }
    const QString region = text(kRegion);
    loadList(kZone, {QStringLiteral("\t(blank)")}, [&region](db::Database& db) { return zoneRows(db, region); });
}

void frmBuildMapUnit::LoadSubZone()
{
    if (!levelsChosen(false))
        return;
    const MapUnitKey key = unit();
    loadList(kSubzone, {QStringLiteral("\t(blank)")},
             [&key](db::Database& db) { return subzoneRows(db, key.region, key.zone); });
}

void frmBuildMapUnit::LoadSiteSeries()
{
    if (!levelsChosen(false))
        return;
    const MapUnitKey key = unit();
    // The unclassified row stands second in every site series list.
    loadList(kSiteSeries, {QStringLiteral("\t\t(blank)"), kUnclassifiedSiteSeries + QStringLiteral("\t\t") + kUnclassifiedDescription},
             [&key](db::Database& db) { return siteSeriesRows(db, key); });
}

void frmBuildMapUnit::LoadSiteAssociations()
{
    if (!levelsChosen(true))
        return;
    const MapUnitKey key = unit();
    loadList(kAssociation, {}, [&key](db::Database& db) { return associationRows(db, key); });
}

// --- The combos ----------------------------------------------------------------------------------

void frmBuildMapUnit::comboGotFocus(int index)
{
    ui::BusyCursor busy;
    switch (index) {
    case kZone:
        LoadZone();
        break;
    case kSubzone:
        LoadSubZone();
        break;
    case kSiteSeries:
        LoadSiteSeries();
        break;
    case kAssociation:
        m_help->hide();
        LoadSiteAssociations();
        break;
    default:
        break;
    }
}

bool frmBuildMapUnit::comboLostFocus(int index)
{
    if (leavingForCancel())
        return true;
    ui::DataCombo* c = combo(index);
    if (index == kSubzone || index == kModifier1 || index == kModifier2 || index == kStructuralStage)
        setText(index, text(index).toLower());
    if (text(index).isEmpty())
        return true;

    QString message;
    if (m_caller.isSiteForm())
        message = QStringLiteral(
            "Validation for the Site form is on. If you want to turn it off, please go back to the Site form.");
    else if (m_caller.isGroundInspection())
        message = QStringLiteral(
            "Validation for the Orlanti form is on. If you want to turn it off, please go back to the Orlanti form.");
    if (!message.isEmpty() && (m_caller.validationOn() || index == kAssociation) && !inList(c)) {
        if (index == kAssociation)
            message = QStringLiteral(
                "Entry must be in the list. If you want to add a new Site Association, please click the Add New button.");
        ui::MsgBox(message, ui::vbOKOnly);
        ui::refuseFocus(c);
        setText(index, QString());
        return false;
    }
    if (index == kRegion || index == kZone)
        setText(index, text(index).toUpper());
    return true;
}

void frmBuildMapUnit::comboPicked(int index)
{
    m_pickingEntry = true;
    ui::BusyCursor busy;
    ui::DataCombo* c = combo(index);
    switch (index) {
    case kRegion:
        for (int below : {kZone, kSubzone, kSiteSeries})
            setText(below, QString());
        m_text[2]->clear();
        setText(kAssociation, QString());
        break;
    case kZone:
        setText(kSubzone, QString());
        setText(kSiteSeries, QString());
        m_text[2]->clear();
        break;
    case kSubzone:
        setText(kSiteSeries, QString());
        m_text[2]->clear();
        break;
    case kSiteSeries:
        if (c->columnText(2) == kUnclassifiedDescription)
            unclassifiedLookup();
        else
            m_text[2]->setText(c->columnText(1));
        break;
    case kAssociation:
        m_text[2]->setText(c->columnText(1));
        break;
    default:
        break;
    }
    GetMapUnit();
    m_pickingEntry = false;
}

void frmBuildMapUnit::comboChanged(int index)
{
    // A code whose letter case alone changed (as leaving its combo turns
    // it) names the same level: the levels below it stay.
    const bool sameCode = m_previous[size_t(index)].compare(text(index), Qt::CaseInsensitive) == 0;
    m_previous[size_t(index)] = text(index);
    // A pick sets the text before it is handled as a pick.
    if (m_pickingEntry || combo(index)->picking())
        return;
    ui::BusyCursor busy;
    if (m_loadingRecord)
        return;
    const auto emptyBelow = [this, sameCode](int below) {
        if (!sameCode)
            setText(below, QString());
    };
    switch (index) {
    case kRegion:
        emptyBelow(kZone);
        break;
    case kZone:
        emptyBelow(kSubzone);
        break;
    case kSubzone:
        emptyBelow(kSiteSeries);
        break;
    case kSiteSeries:
        if (text(kSiteSeries) == kUnclassifiedSiteSeries || combo(kSiteSeries)->columnText(2) == kUnclassifiedDescription)
            unclassifiedLookup();
        break;
    default:
        break;
    }
    if (!m_savingAssociation)
        GetMapUnit();
}

void frmBuildMapUnit::unclassifiedLookup()
{
    if (!gUserDatabase)
        return;
    std::optional<QString> symbol;
    try {
        symbol = unclassifiedSymbol(*gUserDatabase, unit());
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The site series could not be looked up."));
        return;
    }
    if (symbol) {
        m_text[2]->setText(*symbol);
        return;
    }
    // The subzone has no "00" row: an association must be chosen.
    m_picSSS->show();
    QCoreApplication::processEvents();
    combo(kAssociation)->setFocus(Qt::OtherFocusReason);
}

void frmBuildMapUnit::GetMapUnit()
{
    if (!gUserDatabase)
        return;
    const bool byAssociation = text(kSiteSeries) == kUnclassifiedSiteSeries || !text(kAssociation).isEmpty();
    std::optional<QString> symbol;
    try {
        symbol = unitSymbol(*gUserDatabase, unit(),
                            byAssociation ? std::optional<QString>(text(kAssociation)) : std::nullopt);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The site series symbol could not be looked up."));
        return;
    }
    if (symbol)
        m_text[2]->setText(*symbol);
    else if (combo(kSiteSeries)->columnText(1).isEmpty())
        m_text[2]->clear();
}

// --- The new-association frame -------------------------------------------------------------------

void frmBuildMapUnit::addNew()
{
    if (m_fraSSSNew->isVisible()) {
        m_fraSSSNew->hide();
        return;
    }
    m_fraSSSNew->show();
    m_text[1]->setFocus(Qt::OtherFocusReason);
}

void frmBuildMapUnit::descriptionLeft()
{
    if (!leavingForCancel() && m_text[0]->text().contains(u'\''))
        ui::MsgBox(kApostrophe, ui::vbOKOnly);
}

bool frmBuildMapUnit::symbolLeft()
{
    const QString symbol = m_text[1]->text().trimmed();
    if (symbol.isEmpty() || leavingForCancel())
        return true;
    // The walk leaves the site series list's current row where it was:
    // OK and the symbol lookup read that row afterwards.
    ui::DataCombo* siteSeries = combo(kSiteSeries);
    const int current = siteSeries->row();
    bool exists = false;
    for (int row = 0; row < siteSeries->rows() && !exists; ++row) {
        siteSeries->setRow(row);
        exists = siteSeries->columnText(1).trimmed() == symbol;
    }
    siteSeries->setRow(current);
    if (!exists)
        return true;
    if (ui::MsgBox(QStringLiteral("This Site Series Symbol already exists.  Do you want to Retry?."), ui::vbRetryCancel,
                   QStringLiteral("Warning")) == ui::vbRetry) {
        ui::refuseFocus(m_text[1]);
        return false;
    }
    m_text[1]->clear();
    return true;
}

void frmBuildMapUnit::save()
{
    if (!commitFocused())
        return;
    m_savingAssociation = true;
    SaveNewAssociation();
    m_savingAssociation = false;
}

void frmBuildMapUnit::SaveNewAssociation()
{
    const QString symbol = m_text[1]->text();
    const QString description = m_text[0]->text();
    struct Check {
        bool fails;
        QString message;
        int flags;
        QString title;
        QLineEdit* focus;  // nullptr: the focus stays where it is
    };
    const Check checks[] = {
        {symbol.isEmpty(), QStringLiteral("A New Symbol is required."), ui::vbInformation, kTitle, m_text[1]},
        {symbol.size() > 3, QStringLiteral("Please limit your entry for SiteSeriesSymbol to 3 characters."),
         ui::vbCritical, kInvalidDataEntryTitle, m_text[1]},
        {description.isEmpty(), QStringLiteral("A Site Association is required."), ui::vbInformation, kTitle,
         m_text[0]},
        {description.size() > 50, QStringLiteral("Please limit your entry for SiteSeriesDescription to 50 characters."),
         ui::vbCritical, kInvalidDataEntryTitle, m_text[0]},
        {description.contains(u'\''), kApostrophe, 0, QString(), nullptr},
    };
    for (const Check& check : checks) {
        if (!check.fails)
            continue;
        ui::MsgBox(check.message, ui::vbOKOnly | check.flags, check.title);
        if (check.focus)
            check.focus->setFocus(Qt::OtherFocusReason);
        return;
    }
    // An association belongs to a unit: no row without its region, zone and
    // site series reaches the shared list.
    if (!levelsChosen(true))
        return;
    if (!gUserDatabase)
        return;
    try {
        if (!addAssociation(*gUserDatabase, unit(), symbol, description)) {
            ui::MsgBox(QStringLiteral("There is already a Site Series Symbol for this QEL Unit. Please choose another Symbol."),
                       ui::vbOKOnly | ui::vbInformation, kTitle);
            return;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The new site association could not be saved."));
        return;
    }
    m_text[2]->setText(symbol);
    setText(kAssociation, description);
    m_fraSSSNew->hide();
    m_text[0]->clear();
    m_text[1]->clear();
}

// --- The buttons ---------------------------------------------------------------------------------

bool frmBuildMapUnit::leavingForCancel() const
{
    return QApplication::focusWidget() == m_cancel;
}

bool frmBuildMapUnit::commitFocused()
{
    // A button reached by its access key leaves the focus where it was.
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return true;
    for (int i = 0; i < 8; ++i)
        if (focus == combo(i) || combo(i)->isAncestorOf(focus))
            return comboLostFocus(i);
    if (focus == m_text[1])
        return symbolLeft();
    return true;
}

void frmBuildMapUnit::ok()
{
    if (!commitFocused())
        return;
    if (text(kSiteSeries) == kUnclassifiedSiteSeries && combo(kSiteSeries)->columnText(1).isEmpty() &&
        text(kAssociation).isEmpty()) {
        ui::MsgBox(QStringLiteral("You must select a Site Association when you are using a Site Series of '00'"),
                   ui::vbOKOnly | ui::vbInformation, kTitle);
        return;
    }
    if (!Save2Site())
        return;
    m_help->hide();
    accept();
}

bool frmBuildMapUnit::Save2Site()
{
    if (!m_caller.isSiteForm() && !m_caller.isGroundInspection())
        return true;
    FieldValues values;
    for (const SavedField& saved : kSavedFields) {
        QWidget* control = saved.combo >= 0 ? static_cast<QWidget*>(combo(saved.combo)) : m_text[size_t(saved.box)];
        QString value = saved.combo >= 0 ? text(saved.combo) : m_text[size_t(saved.box)]->text();
        if (saved.upper)
            value = value.toUpper();
        // A value longer than its field is told before anything is written.
        if (m_caller.plots) {
            const std::optional<db::FieldInfo> info = m_caller.plots->fieldInfo(QString::fromLatin1(saved.field));
            if (info && info->size > 0 && value.size() > info->size) {
                showInvalidEntry(QStringLiteral("Please limit your entry for %1 to %2 characters.")
                                     .arg(QString::fromLatin1(saved.field))
                                     .arg(info->size));
                control->setFocus(Qt::OtherFocusReason);
                return false;
            }
        }
        values.emplace_back(QString::fromLatin1(saved.field), value);
    }
    try {
        if (!m_caller.plots)
            throw db::DbError(db::errNoCurrentRecord, QStringLiteral("No current record."));
        writeCurrentRow(*m_caller.plots, values);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The map unit could not be saved."));
        return false;
    }
    // The caller shows what its plot now holds.
    for (const auto& [field, value] : values)
        m_caller.setBoxText(field, value.toString());
    return true;
}

void frmBuildMapUnit::cancel()
{
    m_help->hide();
    QDialog::reject();
}

void frmBuildMapUnit::reject()
{
    cancel();
}

void frmBuildMapUnit::reset()
{
    ui::BusyCursor busy;
    activate();
    QCoreApplication::processEvents();
}

void frmBuildMapUnit::showHelp()
{
    if (m_help->isVisible()) {
        m_helpButton->setText(QStringLiteral("Show &Help"));
        m_help->hide();
        return;
    }
    m_helpButton->setText(QStringLiteral("Hide &Help"));
    // From where it stands to just short of this button, so that the button
    // can hide it again, and as high as its wrapped lines need within the
    // window.
    const int gap = ui::twipsToPixels(60);
    const int right = m_helpButton->mapTo(this, QPoint(0, 0)).x() - gap;
    m_help->setGeometry(m_help->x(), 0, std::max(right - m_help->x(), 0), height());
    m_help->show();
    m_help->doItemsLayout();
    int lines = 0;
    for (int i = 0; i < m_help->count(); ++i)
        lines += m_help->visualItemRect(m_help->item(i)).height();
    m_help->resize(m_help->width(), std::min(lines + 2 * m_help->frameWidth(), height()));
    m_help->raise();
}

void ShowMapUnitBuilder(const SiteDialogCaller& caller)
{
    frmBuildMapUnit builder(caller, frmMdiForm());
    builder.exec();
}

}  // namespace kalto::site
