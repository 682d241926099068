#include "forms/vegetation/SynonymTool.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"
#include "shell/ProjectChanges.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace kalto::veg {

namespace {

constexpr int kWindowWidth = 9000;
constexpr int kWindowHeight = 7500;
constexpr int kGridLeft = 100;
constexpr int kGridTop = 4680;

const QString kNone = QStringLiteral("(none found)");

// The six searches in the order they run: each finds current species, by
// their own fields or through the old codes merged into them.
struct Search {
    const char* caption;
    const char* condition;
    bool throughOldCodes;
    bool pattern;
};
const Search kSearches[frmSynonym::kSearchCount] = {
    {"New Code (exact match)", "a.Code = ?", false, false},
    {"Old Code (exact match)", "o.OldCode = ?", true, false},
    {"New Scientific Name (substring)", "a.LatinName LIKE ? ESCAPE '\\'", false, true},
    {"Old Scientific Name (substring)", "o.ScientificName LIKE ? ESCAPE '\\'", true, true},
    {"New Common Name (substring)", "a.CommonName LIKE ? ESCAPE '\\'", false, true},
    {"Old Common Name (substring)", "o.CommonName LIKE ? ESCAPE '\\'", true, true},
};

QString searchSql(const Search& search)
{
    QString sql = QStringLiteral("SELECT DISTINCT a.Code, a.LatinName, a.CommonName, a.Lifeform FROM USysAllSpecs a");
    if (search.throughOldCodes)
        sql += QStringLiteral(" JOIN USysAllSpecsOLD o ON a.Code = o.NewCode");
    return sql + QStringLiteral(" WHERE ") + QLatin1String(search.condition) +
           QStringLiteral(" AND (a.UserAdded = 0 OR a.UserAdded IS NULL) ORDER BY a.Code");
}

QString text(const QVariant& value) { return value.isNull() ? QString() : value.toString(); }

}  // namespace

QString LifeformLayers(const QString& lifeform)
{
    static const struct {
        QStringList forms;
        const char* layers;
    } kTable[] = {
        {{"0"}, "Tree/Shrub, Herb, or Moss"},
        {{"1", "2", "3", "4"}, "Tree/Shrub or Moss"},
        {{"5", "6", "7", "8", "12"}, "Herb"},
        {{"9", "10", "11"}, "Moss"},
    };
    if (lifeform.isEmpty())
        return {};
    for (const auto& row : kTable)
        if (row.forms.contains(lifeform))
            return QLatin1String(row.layers);
    return QStringLiteral("Other");
}

QString SynonymLikePattern(const QString& text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : text) {
        if (c == u'*')
            pattern += u'%';
        else if (c == u'?')
            pattern += u'_';
        else if (c == u'%' || c == u'_' || c == u'\\')
            pattern += u'\\' + QString(c);
        else
            pattern += c;
    }
    return pattern + u'%';
}

frmSynonym::frmSynonym(const QString& tag, const QString& code, QWidget* parent) : QDialog(parent), m_tag(tag)
{
    setObjectName(QStringLiteral("frmSynonym"));
    setWindowTitle(QStringLiteral("Synonym Tool"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setModal(true);
    ui::setWindowColours(this, QColor(0, 128, 0));
    resize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kWindowHeight));
    setMinimumSize(ui::twipsToPixels(kWindowWidth), ui::twipsToPixels(kGridTop + 2400));
    buildControls();

    // Each mode as its caller sets it up.
    if (renameMode()) {
        m_cmdSearch->hide();
        m_enterName->setText(code);
        m_enterName->setEnabled(false);
        // Its answer is for the rename of the open project's codes.
        WhenOpenProjectChanges(this, [this] { reject(); });
    } else {
        for (QPushButton* button : m_cmdBtn)
            button->hide();
        m_frame->hide();
    }
    ui::applyWindowRules(this);
}

frmSynonym::~frmSynonym() = default;

QLabel* frmSynonym::Label1(int index) const
{
    if (index == 0)
        return m_searchFor;
    if (index >= 4 && index < 4 + kSearchCount)
        return m_captions[size_t(index - 4)];
    if (index >= 10 && index < 10 + kSearchCount)
        return m_markers[size_t(index - 10)];
    return nullptr;
}

void frmSynonym::buildControls()
{
    m_searchFor = new QLabel(QStringLiteral("Search for:"), this);
    m_searchFor->setObjectName(ui::controlName(QStringLiteral("Label1"), 0));
    ui::placeInTwips(m_searchFor, 120, 120, 2400, 285);

    m_enterName = new QLineEdit(this);
    m_enterName->setObjectName(QStringLiteral("txtEnterName"));
    ui::placeInTwips(m_enterName, 120, 420, 3000, 345);
    m_searchFor->setBuddy(m_enterName);
    ui::selectAllOnFocus(m_enterName);
    connect(m_enterName, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_cmdSearch->setEnabled(!text.trimmed().isEmpty()); });
    auto* searchFocus = new ui::FocusWatcher(m_enterName);
    connect(searchFocus, &ui::FocusWatcher::lostFocus, this, [this] { m_enterName->setText(m_enterName->text().toUpper()); });

    m_cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    m_cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    m_cmdSearch->setFont(ui::sansFont(9.75, true));
    m_cmdSearch->setEnabled(false);
    m_cmdSearch->setDefault(true);
    ui::placeInTwips(m_cmdSearch, 120, 900, 1500, 450);
    connect(m_cmdSearch, &QPushButton::clicked, this, [this] { search(); });

    for (int i = 0; i < kSearchCount; ++i) {
        const int top = 120 + i * 330;
        m_markers[size_t(i)] = new QLabel(this);
        m_markers[size_t(i)]->setObjectName(ui::controlName(QStringLiteral("Label1"), 10 + i));
        m_markers[size_t(i)]->setFont(ui::serifFont(9.75));
        ui::placeInTwips(m_markers[size_t(i)], 3600, top, 300, 300);
        m_captions[size_t(i)] = new QLabel(QLatin1String(kSearches[i].caption), this);
        m_captions[size_t(i)]->setObjectName(ui::controlName(QStringLiteral("Label1"), 4 + i));
        ui::placeInTwips(m_captions[size_t(i)], 3960, top, 4800, 300);
    }

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setFrameShape(QFrame::Box);
    ui::placeInTwips(m_frame, 100, 2160, 8680, 2400);

    const struct {
        const char* name;
        const char* caption;
        int left, top, width;
    } kBoxes[] = {
        {"txtNewCode", "New Code", 120, 120, 1500},
        {"txtScience", "Scientific Name", 1740, 120, 3300},
        {"txtCommon", "Common Name", 5160, 120, 3360},
        {"txtLifeform", "Lifeform", 120, 840, 1500},
    };
    auto makeBox = [this](const char* name, const char* caption, int left, int top, int width) {
        auto* label = new QLabel(QLatin1String(caption), m_frame);
        ui::placeInTwips(label, left, top, width, 285);
        auto* box = new QLineEdit(m_frame);
        box->setObjectName(QLatin1String(name));
        box->setReadOnly(true);
        ui::placeInTwips(box, left, top + 300, width, 345);
        label->setBuddy(box);
        ui::selectAllOnFocus(box);
        return box;
    };
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_boxes[i] = makeBox(kBoxes[i].name, kBoxes[i].caption, kBoxes[i].left, kBoxes[i].top, kBoxes[i].width);
    m_layers = makeBox("txtLayers", "Normal Layer(s) for this Lifeform", 1740, 840, 3300);
    connect(txtLifeform(), &QLineEdit::textChanged, this, [this](const QString& lifeform) {
        if (!lifeform.isEmpty())
            m_layers->setText(LifeformLayers(lifeform));
    });

    // The hit list's navigator: first, previous, next, last around its caption.
    m_data1 = new QFrame(m_frame);
    m_data1->setObjectName(QStringLiteral("Data1"));
    ui::placeInTwips(m_data1, 5160, 1140, 3360, 345);
    auto* row = new QHBoxLayout(m_data1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const char* const kArrows[] = {"|<", "<", ">", ">|"};
    const char* const kArrowNames[] = {"First hit", "Previous hit", "Next hit", "Last hit"};
    m_data1Caption = new QLabel(QStringLiteral("   New Code # of #"), m_data1);
    m_data1Caption->setAutoFillBackground(true);
    for (size_t i = 0; i < m_navigate.size(); ++i) {
        m_navigate[i] = new QToolButton(m_data1);
        m_navigate[i]->setText(QLatin1String(kArrows[i]));
        m_navigate[i]->setAccessibleName(QLatin1String(kArrowNames[i]));
        m_navigate[i]->setFocusPolicy(Qt::TabFocus);
        if (i == 2)
            row->addWidget(m_data1Caption, 1);
        row->addWidget(m_navigate[i]);
    }
    connect(m_navigate[0], &QToolButton::clicked, this, [this] { showHit(0); });
    connect(m_navigate[1], &QToolButton::clicked, this, [this] { showHit(m_position - 1); });
    connect(m_navigate[2], &QToolButton::clicked, this, [this] { showHit(m_position + 1); });
    connect(m_navigate[3], &QToolButton::clicked, this, [this] { showHit(hitCount() - 1); });

    const char* const kButtons[] = {"&Accept", "&Cancel"};
    for (size_t i = 0; i < m_cmdBtn.size(); ++i) {
        m_cmdBtn[i] = new QPushButton(QLatin1String(kButtons[i]), m_frame);
        m_cmdBtn[i]->setObjectName(ui::controlName(QStringLiteral("cmdBtn"), int(i)));
        m_cmdBtn[i]->setFont(ui::sansFont(ui::kProgramPointSize, true));
        m_cmdBtn[i]->setAutoDefault(false);
        ui::placeInTwips(m_cmdBtn[i], 120 + int(i) * 1500, 1800, 1380, 450);
    }
    connect(m_cmdBtn[0], &QPushButton::clicked, this, [this] { finish(txtNewCode()->text()); });
    connect(m_cmdBtn[1], &QPushButton::clicked, this, [this] { finish(QString()); });

    m_oldCodes = new ui::DataGrid(this);
    m_oldCodes->setObjectName(QStringLiteral("grdOldCodes"));
    m_oldCodes->setCaption(QStringLiteral("List of \"Old Code\" Synonyms (read only)"));
    m_oldCodes->addColumn(QStringLiteral("OldCode"), QStringLiteral("Old Code"))->setWidth(1400);
    m_oldCodes->addColumn(QStringLiteral("ScientificName"), QStringLiteral("Scientific Name"))->setWidth(3600);
    m_oldCodes->addColumn(QStringLiteral("CommonName"), QStringLiteral("Common Name"))->setWidth(3200);
    m_oldCodes->setAllowAddNew(false);
    m_oldCodes->setAllowDelete(false);
    connect(m_oldCodes, &ui::DataGrid::beforeColUpdate, this, [](int, const QVariant&, bool& cancel) {
        ui::MsgBox(QStringLiteral("The data in this table cannot be changed.\n\nPlease press the ESCape key to remove the "
                                  "\"pencil\" symbol on the left hand side of the table.  This action will undo any "
                                  "changes you have made to the data."),
                   ui::vbOKOnly, QStringLiteral("Read Only"));
        cancel = true;
    });
    oneGridRow(QStringLiteral("(empty)"));
    placeGrid();
}

void frmSynonym::placeGrid()
{
    const int width = std::max(0, this->width() - ui::twipsToPixels(200));
    const int height = std::max(0, this->height() - ui::twipsToPixels(kGridTop) - ui::twipsToPixels(700));
    m_oldCodes->setGeometry(ui::twipsToPixels(kGridLeft), ui::twipsToPixels(kGridTop), width, height);
}

void frmSynonym::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placeGrid();
}

void frmSynonym::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // Once the tool is up: the rename's search runs at once, a browse waits
    // for the user's text.
    QTimer::singleShot(0, this, [this] {
        if (renameMode()) {
            for (QPushButton* button : m_cmdBtn)
                button->setEnabled(false);
            search();
            for (QPushButton* button : m_cmdBtn)
                button->setEnabled(true);
        } else {
            m_enterName->setFocus(Qt::OtherFocusReason);
        }
    });
}

void frmSynonym::search()
{
    const QString searched = m_enterName->text().toUpper();
    m_enterName->setText(searched);
    std::optional<ui::BusyCursor> busy(std::in_place);
    for (int i = 0; i < kSearchCount; ++i) {
        QFont font = m_captions[size_t(i)]->font();
        font.setBold(false);
        m_captions[size_t(i)]->setFont(font);
        m_markers[size_t(i)]->clear();
    }
    m_frame->hide();
    m_markers[0]->setText(QStringLiteral("Y"));

    int found = -1;
    std::vector<Hit> hits;
    try {
        if (gSystemDatabase) {
            for (int i = 0; i < kSearchCount && found < 0; ++i) {
                if (i > 0) {
                    m_markers[size_t(i - 1)]->setText(QStringLiteral("N"));
                    m_markers[size_t(i)]->setText(QStringLiteral("Y"));
                }
                const QString value = kSearches[i].pattern ? SynonymLikePattern(searched) : searched;
                for (const db::Row& row : gSystemDatabase->query(searchSql(kSearches[i]), {value}))
                    hits.push_back({text(row[0]), text(row[1]), text(row[2]), row[3]});
                if (!hits.empty())
                    found = i;
            }
        }
    } catch (const db::DbError& e) {
        busy.reset();
        ui::ShowDbError(e, QStringLiteral("The species list could not be searched."));
        hits.clear();
        found = -1;
        m_markers[0]->clear();
    }

    if (found >= 0) {
        m_hits = std::move(hits);
        m_position = -1;
        setNavigation(m_hits.size() != 1);
        m_frame->show();
        m_markers[size_t(found)]->setText(QStringLiteral("Y"));
        QFont font = m_captions[size_t(found)]->font();
        font.setBold(true);
        m_captions[size_t(found)]->setFont(font);
        showHit(0);
        txtNewCode()->setFocus(Qt::OtherFocusReason);
        return;
    }

    // Nothing found: no hit of an earlier search stays on show.
    m_markers[kSearchCount - 1]->setText(QStringLiteral("N"));
    m_hits.clear();
    m_position = -1;
    for (QLineEdit* box : m_boxes)
        box->clear();
    m_layers->clear();
    m_data1Caption->clear();
    setNavigation(false);
    if (!renameMode()) {
        oneGridRow(kNone);
        m_frame->show();
    }
    busy.reset();
    ui::MsgBox(QStringLiteral("The text: \"") + searched +
                   QStringLiteral("\", was not found as a new or old species code.  Please try a different spelling."),
               ui::vbOKOnly, QStringLiteral("Not Found"));
    if (renameMode())
        finish(QString());
}

void frmSynonym::showHit(int position)
{
    if (position < 0 || position >= hitCount() || position == m_position)
        return;
    m_position = position;
    const Hit& hit = m_hits[size_t(position)];
    txtNewCode()->setText(hit.code);
    txtScience()->setText(hit.latinName);
    txtCommon()->setText(hit.commonName);
    txtLifeform()->setText(text(hit.lifeform));
    fillOldCodes(hit.code);
    m_data1Caption->setText(QStringLiteral("   New Code ") + QString::number(position + 1) + QStringLiteral(" of ") +
                            QString::number(hitCount()));
}

void frmSynonym::setNavigation(bool on)
{
    for (QToolButton* button : m_navigate)
        button->setEnabled(on);
}

void frmSynonym::fillOldCodes(const QString& code)
{
    ui::BusyCursor busy;
    std::vector<db::Row> rows;
    try {
        if (gSystemDatabase)
            rows = gSystemDatabase->query(
                QStringLiteral("SELECT DISTINCT o.OldCode, o.ScientificName, o.CommonName FROM USysAllSpecs a"
                               " JOIN USysAllSpecsOLD o ON a.Code = o.NewCode WHERE a.Code = ? ORDER BY o.OldCode"),
                {code});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The old codes of the species could not be read."));
    }
    if (rows.empty()) {
        oneGridRow(kNone);
        return;
    }
    m_oldCodes->removeAll();
    for (const db::Row& row : rows)
        m_oldCodes->addItem(text(row[0]) + u'\t' + text(row[1]) + u'\t' + text(row[2]));
}

void frmSynonym::oneGridRow(const QString& text)
{
    m_oldCodes->removeAll();
    m_oldCodes->addItem(text + u'\t' + text + u'\t' + text);
}

void frmSynonym::finish(const QString& code)
{
    m_accepted = code;
    if (code.isEmpty())
        reject();
    else
        accept();
}

void ShowSynonymTool(const QString& tag, QWidget* parent)
{
    frmSynonym tool(tag, QString(), parent);
    ui::centreOnScreen(&tool);
    tool.exec();
}

QString LookUpSynonym(const QString& code, QWidget* parent)
{
    frmSynonym tool(kSynonymFromRenameSpecies, code, parent);
    ui::centreOnScreen(&tool);
    tool.exec();
    return tool.acceptedCode();
}

}  // namespace kalto::veg
