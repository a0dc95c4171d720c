/*
 * Builds the page that lists families and the page of one family, and the route from the first to
 * the second. The search field and the table share one paged controller, and activating a row
 * turns its CNIC into a location for the router. The family page's constructor only keeps the CNIC
 * and sets up an empty layout; its start() then adds a scroller with an AsyncView that fetches the
 * family and builds a FamilyView from the answer. That view draws children and numbers as lines
 * over its own copies of the lists, and activating a child's line pushes the student's page.
 */
#include "features/admin/students/parents_screen.h"

#include "core/endpoints/path_segment.h"
#include "core/endpoints/students_api.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "features/admin/students/student_detail_screen.h"
#include "shared/admin_ui/async_view.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/filter_bar.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/line_list.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/paged_data_table.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "theme/outside_text.h"
#include "theme/theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <utility>

namespace zorvane {

namespace {

constexpr int kFamilyTitleAbove = 24;
constexpr int kFamilyTitleBelow = 12;

// Both parameters are taken by value, so the coroutine frame owns them while the request is
// awaited.
QCoro::Task<PagedResult<ParentRow>> familyLoadParents(PageApi api, PageQuery query)
{
    // Thrown inside a coroutine, this is kept in the task and reaches whoever awaits it, not the
    // code that made the call.
    if (!api)
        throw std::runtime_error("The parents list is shown outside a shell.");
    co_return co_await api->students().parents(std::move(query));
}

// Pushes the family page of a CNIC; a CNIC that cannot stand in a path is reported.
void familyPush(QWidget* context, const QString& cnic)
{
    Router* router = Router::of(context);
    if (!router)
        return;
    try {
        router->push(familyLocation(cnic));
    } catch (const std::exception& e) {
        showSnack(context, failureText(e), true);
    }
}

}  // namespace

QString familyLocation(const QString& cnic) { return QStringLiteral("/parents/") + locationSegment(cnic, uriComponent); }

// ---- ParentsScreen ------------------------------------------------------------------------------------

ParentsScreen::ParentsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ParentsScreen"));
    // The loader reads api_ through this at the time of each load, so the controller can be built
    // here before the page has an api. It must exist before the filter bar and the table, which
    // both use it.
    table_ = new PagedTableController<ParentRow>(
        [this](PageQuery query) { return familyLoadParents(api_, std::move(query)); }, this);

    FilterBar::Options barOptions;
    barOptions.hint = QStringLiteral("Search father, CNIC, child");
    filterBar_ = new FilterBar([this](QString text) { runDetached(table_->setSearch(std::move(text))); },
                               std::move(barOptions));

    std::vector<TableColumn<ParentRow>> columns{
        {QStringLiteral("Father"),
         [](const ParentRow& r) {
             TableCell cell(r.fatherName);
             cell.strong = true;
             return cell;
         },
         QStringLiteral("father")},
        {QStringLiteral("CNIC"), [](const ParentRow& r) { return TableCell(r.cnic); }, QStringLiteral("cnic")},
        {QStringLiteral("Children"), [](const ParentRow& r) { return TableCell(QString::number(r.children)); },
         QStringLiteral("children"), true},
    };
    dataTable_ = new PagedDataTable(table_, std::move(columns),
                                    QStringLiteral("No families found. Families appear once students have a father CNIC."),
                                    [this](const ParentRow& row) { open(row); });

    auto* page = new SectionPage(QStringLiteral("Parents"), {}, this);
    page->addChild(filterBar_);
    page->addChild(dataTable_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

// The controller's loader reads api_ through this widget, so it is disposed of while the members
// still exist.
ParentsScreen::~ParentsScreen() { table_->dispose(); }

void ParentsScreen::start()
{
    runDetached(table_->load());
}

void ParentsScreen::open(const ParentRow& row) { familyPush(this, row.cnic); }

// ---- FamilyView ------------------------------------------------------------------------------------------

FamilyView::FamilyView(Family family, QWidget* parent) : QWidget(parent), family_(std::move(family))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    PageHeaderOptions options;
    options.subtitle = QStringLiteral("CNIC ") + family_.cnic;
    header_ = new PageHeader(family_.fatherName, std::move(options), this);
    column->addWidget(header_);
    const QMargins titleGaps(0, kFamilyTitleAbove, 0, kFamilyTitleBelow);
    column->addWidget(new SectionTitle(QStringLiteral("Children"), std::nullopt, titleGaps, this));

    // Children and numbers are lines painted over a model, however many the school sends.
    const QList<StudentRow> children = family_.children;
    // The line builder keeps its own copy of the list, which is cheap because a QList shares its
    // data. The count passed and the list indexed must be the same one, since at() needs a valid
    // row.
    children_ = new AvatarLineList(int(children.size()), [children](int row) {
        const StudentRow& child = children.at(row);
        return AvatarLine{initialOf(child.name), child.name, child.registrationNo + QStringLiteral(" - ") + child.classLabel(),
                          QString()};
    });
    children_->setObjectName(QStringLiteral("children"));
    children_->list()->setAccessibleName(QStringLiteral("Children"));
    // The row number indexes the same list the lines are built from, so the student opened is the
    // one on the line.
    children_->list()->setOnActivate([this, children](int row) { openChild(children.at(row).id); });
    column->addWidget(new Panel(children_, QMargins(), {}, this));

    // Without numbers neither the title nor the list is made, and mobiles_ stays nullptr.
    if (!family_.mobiles.isEmpty()) {
        column->addWidget(new SectionTitle(QStringLiteral("Mobile numbers"), std::nullopt, titleGaps, this));
        const QList<MobileEntry> mobiles = family_.mobiles;
        mobiles_ = new AvatarLineList(int(mobiles.size()), [mobiles](int row) {
            const MobileEntry& mobile = mobiles.at(row);
            return AvatarLine{QString(), mobile.number, mobile.holder, QString(), QStringLiteral("phone_outlined")};
        });
        mobiles_->setObjectName(QStringLiteral("mobiles"));
        mobiles_->list()->setAccessibleName(QStringLiteral("Mobile numbers"));
        column->addWidget(mobiles_);
    }
    column->addStretch();
}

void FamilyView::openChild(qint64 id)
{
    if (Router* router = Router::of(this))
        router->push(QStringLiteral("/students/%1").arg(id));
}

// ---- FamilyScreen ----------------------------------------------------------------------------------------

FamilyScreen::FamilyScreen(QString cnic, QWidget* parent) : QWidget(parent), cnic_(std::move(cnic))
{
    setObjectName(QStringLiteral("FamilyScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

FamilyView* FamilyScreen::familyView() const
{
    // view_ is null until start() has run; after that the cast gives nullptr while the content is
    // something other than a FamilyView.
    return view_ ? qobject_cast<FamilyView*>(view_->content()) : nullptr;
}

// Needs api_ to hold a value, as it is dereferenced at once. It is meant to run once per page: a
// second call would add another scroller under the first and move view_ to the new one.
void FamilyScreen::start()
{
    const AdminApi api = *api_;
    const QString cnic = cnic_;
    auto* scroller = new QScrollArea(this);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_ = new AsyncView(
        [api, cnic]() -> QCoro::Task<Family> {
            // The copy lives in the coroutine's own frame, while the captures live in the lambda
            // object and are const there. The lambda takes no pointer to the page, so the request
            // does not depend on the page still being there.
            AdminApi copy = api;
            Family family = co_await copy.students().family(cnic);
            co_return family;
        },
        [](const Family& family) -> QWidget* { return new FamilyView(family); });
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;
    view_->setContentsMargins(inset, inset, inset, inset);
    scroller->setWidget(view_);
    layout()->addWidget(scroller);
    // A widget handed to a QScrollArea that is already visible stays hidden until it is shown
    // explicitly.
    view_->show();
}

}  // namespace zorvane
