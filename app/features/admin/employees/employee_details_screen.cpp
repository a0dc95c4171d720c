#include "features/admin/employees/employee_details_screen.h"

#include "core/endpoints/hr_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/picture_view.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/record_list.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {
namespace employee_details_parts {

constexpr int kCardGap = 16;
constexpr int kProfileWidth = 300;
constexpr int kTabsWidth = 760;
constexpr int kTabsHeight = 980;
constexpr int kPhotoRadius = 60;
constexpr int kPersonIcon = 60;
constexpr int kNameGap = 8;
constexpr int kNameSize = 19;
constexpr int kLabelColumn = 190;
constexpr int kLineGap = 5;
constexpr int kTabTop = 12;

QString textOf(const Json& record, const char* key) { return asText(member(record, key)); }

// A label in semi-bold in its column, the value filling the rest.
QWidget* kv(const QString& label, const QString& value)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, kLineGap, 0, kLineGap);
    QLabel* name = kit::plainLabel(label, line);
    kit::setText(name, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    name->setFixedWidth(kLabelColumn);
    QLabel* text = kit::plainLabel(value, line);
    text->setWordWrap(true);
    text->setAccessibleName(label);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    return line;
}

GridTable* table(const QStringList& headers, const QList<QStringList>& rows)
{
    std::vector<GridTable::Row> cells;
    for (const QStringList& row : rows) {
        GridTable::Row line;
        for (const QString& text : row)
            line.push_back(TableCell(text));
        cells.push_back(std::move(line));
    }
    auto* grid = new GridTable(headers, QStringLiteral("No record found."));
    grid->setRows(std::move(cells));
    return grid;
}

// A scrolling list of the given lines.
QWidget* tabPage(const QList<QWidget*>& lines)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, kTabTop, 0, 0);
    column->setSpacing(0);
    for (QWidget* line : lines)
        column->addWidget(line);
    column->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    return scroll;
}

// The two cards side by side while the width allows, the tabs card never wider than there
// is room for.
class CardsRow : public QWidget {
public:
    QWidget* tabsCard = nullptr;

    // As narrow as the page allows: the tabs card narrows itself to the row's width.
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (tabsCard)
            tabsCard->setFixedWidth(qMin(kTabsWidth, width()));
    }
};

}  // namespace employee_details_parts
}  // namespace

namespace edp = employee_details_parts;

EmployeeDetailsScreen::EmployeeDetailsScreen(qint64 id, QWidget* parent) : QWidget(parent), id_(id)
{
    // The cards of the record shown.
    holder_ = new QWidget;
    auto* cards = new QVBoxLayout(holder_);
    cards->setContentsMargins(0, 0, 0, 0);
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    auto* page = new SectionPage(QStringLiteral("Employee Details"), {sign, holder_});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    const QPointer<EmployeeDetailsScreen> self(this);
    RecordEditorOptions options;
    // The record, then its photo when it has one.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            throw ApiException(kGenericFailure);
        const qint64 id = self->id_;
        AdminApi api = apiIn(self->api_);
        HrApi hr = api.hr();
        const Json record = co_await hr.employee(id);
        QByteArray photo;
        if (member(record, "hasPhoto") == Json(true)) {
            if (!self)
                throw ApiException(kGenericFailure);  // closed: the photo is not asked for
            photo = (co_await hr.employeePhoto(id)).value_or(QByteArray());
        }
        if (!self)
            throw ApiException(kGenericFailure);
        // Lists the cards cannot read make a failed load, not half a page.
        rowsOf(record, "qualifications");
        rowsOf(record, "experiences");
        co_return [self, record, photo] {
            if (!self)
                return;
            self->record_ = record;
            self->photo_ = photo;
            for (QWidget* before : self->holder_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                before->deleteLater();
            self->holder_->layout()->addWidget(self->content());
        };
    };
    editor_ = new RecordEditor(this, holder_, sign, std::move(options));
}

void EmployeeDetailsScreen::start()
{
    runDetached(editor_->load());
}

void EmployeeDetailsScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

LoadSign* EmployeeDetailsScreen::loadSign() const { return editor_->sign(); }

QWidget* EmployeeDetailsScreen::content()
{
    const Json& r = *record_;
    const bool left = member(r, "left").is_object();

    auto* holder = new edp::CardsRow;
    auto* flow = new FlowLayout(holder, edp::kCardGap, edp::kCardGap);

    auto* profile = new QFrame;
    profile->setObjectName(QStringLiteral("profileCard"));
    setSurface(profile, Surface::Card);
    setTone(profile, left ? Tone::Danger : Tone::Success);
    profile->setProperty("left", left);
    profile->setFixedWidth(edp::kProfileWidth);
    profile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* profileColumn = new QVBoxLayout(profile);
    photoView_ = new PictureView;
    photoView_->setObjectName(QStringLiteral("photo"));
    photoView_->setAccessibleName(QStringLiteral("Employee Photo"));
    photoView_->setRound(true);
    photoView_->setPlaceholder(QStringLiteral("person"), edp::kPersonIcon);
    photoView_->setFixedSize(2 * edp::kPhotoRadius, 2 * edp::kPhotoRadius);
    photoView_->setBytes(photo_);
    profileColumn->addWidget(photoView_, 0, Qt::AlignHCenter);
    profileColumn->addSpacing(edp::kNameGap);
    QLabel* name = kit::plainLabel(edp::textOf(r, "name"), profile);
    name->setObjectName(QStringLiteral("employeeName"));
    name->setAlignment(Qt::AlignHCenter);
    name->setWordWrap(true);
    kit::setText(name, TextRole::TitleMedium, ColorRole::OnSurface, 800, edp::kNameSize);
    profileColumn->addWidget(name);
    auto* divider = new QFrame;
    setSurface(divider, Surface::Divider);
    divider->setFixedHeight(1);
    profileColumn->addWidget(divider);
    const QList<QPair<QString, const char*>> facts{{"Campus", "campus"},       {"Employee Code", "code"},
                                                    {"Title", "title"},         {"Designation", "designation"},
                                                    {"Qualification", "qualification"}, {"Blood Group", "bloodGroup"},
                                                    {"Gender", "gender"}};
    for (const auto& [label, key] : facts) {
        auto* line = new QHBoxLayout;
        QLabel* caption = kit::plainLabel(label, profile);
        kit::setText(caption, TextRole::BodyMedium, ColorRole::OnSurface, 700);
        QLabel* value = kit::plainLabel(edp::textOf(r, key), profile);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setAccessibleName(label);
        value->setWordWrap(true);
        line->addWidget(caption);
        line->addWidget(value, 1);
        profileColumn->addLayout(line);
    }
    profileColumn->addStretch();
    profile_ = profile;
    flow->addWidget(profile);

    auto* tabsCard = new QFrame;
    setSurface(tabsCard, Surface::Card);
    tabsCard->setFixedWidth(edp::kTabsWidth);
    // A fixed width, so the flow places it beside the profile card when there is room.
    tabsCard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    holder->tabsCard = tabsCard;
    auto* tabsColumn = new QVBoxLayout(tabsCard);
    tabs_ = new QTabWidget;
    tabs_->setObjectName(QStringLiteral("tabs"));
    keys::tellShownTab(tabs_->tabBar());
    tabs_->addTab(profileTab(), QStringLiteral("Profile"));
    tabs_->addTab(otherTab(), QStringLiteral("Other Information"));
    tabs_->setFixedHeight(edp::kTabsHeight);
    if (!left) {
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        const QString details = QStringLiteral("/hr/employees/%1").arg(id_);
        add_ = iconAction(QStringLiteral("Add New Employee"), QStringLiteral("add"),
                          [this] { go(QStringLiteral("/hr/employee/new")); });
        edit_ = iconAction(QStringLiteral("Edit"), QStringLiteral("edit_outlined"),
                           [this, details] { go(details + QStringLiteral("/edit")); });
        row->addWidget(add_);
        row->addWidget(edit_);
        tabs_->setCornerWidget(actions, Qt::TopRightCorner);
    }
    tabsColumn->addWidget(tabs_);
    flow->addWidget(tabsCard);
    return holder;
}

QWidget* EmployeeDetailsScreen::profileTab()
{
    const Json& r = *record_;
    QList<QWidget*> lines{
        edp::kv(QStringLiteral("Joining Date"), dateLong(member(r, "joiningDate"))),
        edp::kv(QStringLiteral("Termination Date"), dateLong(member(r, "terminationDate"))),
        edp::kv(QStringLiteral("Date Of Birth"), dateLong(member(r, "dob"))),
        edp::kv(QStringLiteral("Salary Type"), edp::textOf(r, "salaryType")),
        edp::kv(QStringLiteral("Salary Package"), edp::textOf(r, "salaryPackage")),
        edp::kv(QStringLiteral("Narration"), edp::textOf(r, "narration")),
        edp::kv(QStringLiteral("Email"), edp::textOf(r, "email")),
    };
    const Json& left = member(r, "left");
    if (left.is_object()) {
        lines << edp::kv(QStringLiteral("Termination Date"), dateLong(member(left, "leavingDate")))
              << edp::kv(QStringLiteral("Reason"), edp::textOf(left, "reason"))
              << edp::kv(QStringLiteral("Remarks"), edp::textOf(left, "remarks"));
    }
    lines << sectionTitle(QStringLiteral("Contact Details"))
          << edp::kv(QStringLiteral("Mobile Number"), edp::textOf(r, "mobile"))
          << edp::kv(QStringLiteral("Phone Number"), edp::textOf(r, "phone"))
          << edp::kv(QStringLiteral("Current Address"), edp::textOf(r, "address"));

    QList<QStringList> quals;
    for (const Json& q : rowsOf(r, "qualifications"))
        quals << QStringList{edp::textOf(q, "university"), edp::textOf(q, "qualificationType"), edp::textOf(q, "year"),
                             edp::textOf(q, "grade")};
    GridTable* qualTable = edp::table({"University", "Qualification", "Year", "Grade"}, quals);
    qualTable->setObjectName(QStringLiteral("qualifications"));
    lines << sectionTitle(QStringLiteral("Qualification")) << qualTable;

    QList<QStringList> exps;
    for (const Json& e : rowsOf(r, "experiences"))
        exps << QStringList{edp::textOf(e, "institution"), edp::textOf(e, "designation"), edp::textOf(e, "from"),
                            edp::textOf(e, "to")};
    GridTable* expTable = edp::table({"Institution", "Designation", "From[Year]", "To[Year]"}, exps);
    expTable->setObjectName(QStringLiteral("experiences"));
    lines << sectionTitle(QStringLiteral("Professional Experiences")) << expTable;

    QList<QStringList> subjects;
    const Json& taught = member(r, "subjects");
    if (taught.is_array())
        for (const Json& subject : taught)
            subjects << QStringList{serial(int(subjects.size())), asText(subject)};
    GridTable* subjectTable = edp::table({"S.No", "Subject"}, subjects);
    subjectTable->setObjectName(QStringLiteral("subjects"));
    lines << sectionTitle(QStringLiteral("Subject Experties")) << subjectTable;
    return edp::tabPage(lines);
}

QWidget* EmployeeDetailsScreen::otherTab()
{
    const Json& r = *record_;
    const QList<QPair<QString, const char*>> texts{
        {"Pan Number", "panNumber"},   {"Pf Number", "pfNumber"},         {"Esi Number", "esiNumber"},
        {"Bank Name", "bankName"},     {"A/c No", "bankAccountNumber"},  {"Branch Name", "branchName"},
        {"Branch Code", "branchCode"}, {"Passport Number", "passportNo"}};
    QList<QWidget*> lines;
    for (const auto& [label, key] : texts)
        lines << edp::kv(label, edp::textOf(r, key));
    lines << edp::kv(QStringLiteral("Passport Expiry Date"), dateLong(member(r, "passportExpiryDate")))
          << edp::kv(QStringLiteral("Visa Number"), edp::textOf(r, "visaNumber"))
          << edp::kv(QStringLiteral("Visa Expiry Date"), dateLong(member(r, "visaExpiryDate")))
          << edp::kv(QStringLiteral("Labour Card Number"), edp::textOf(r, "labourCardNumber"))
          << edp::kv(QStringLiteral("Labour Card Expiry Date"), dateLong(member(r, "labourCardExpiryDate")));
    return edp::tabPage(lines);
}

}  // namespace zorvane
