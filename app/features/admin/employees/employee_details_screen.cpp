/*
 * Shows one staff record read-only, drawn anew from a single JSON document whenever a load
 * succeeds. The constructor lays out an empty holder and gives a RecordEditor a coroutine that
 * reads the record and, when it has one, the photo. That coroutine changes nothing on the screen
 * itself: it hands back a closure that stores both, discards the old cards and calls content(),
 * which reads record_ and so must not run before it is set. The tables make their rows later, when
 * shown, and share ownership of the JSON for that reason.
 */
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

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zorvane {

namespace {
namespace employee_details_parts {

constexpr int kCardGap = 16;
// Side by side the two cards need 300 + 16 + 760 = 1076 pixels.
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

// A label in semi-bold in its column, the value filling the rest: a line of `column`.
void kv(QVBoxLayout* column, const QString& label, const QString& value)
{
    // The line is made inside the widget that carries the column, so the column must already be
    // set on a widget: parentWidget() of a loose layout is null.
    auto* line = new QWidget(column->parentWidget());
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, kLineGap, 0, kLineGap);
    QLabel* name = kit::plainLabel(label, line);
    kit::setText(name, TextRole::BodyMedium, ColorRole::OnSurface, 600);
    // One fixed width for the captions makes the values of all lines start at the same place.
    name->setFixedWidth(kLabelColumn);
    QLabel* text = kit::plainLabel(value, line);
    text->setWordWrap(true);
    text->setAccessibleName(label);
    // Aligned to the top, the caption stays beside the first line of a value that wraps.
    row->addWidget(name, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    column->addWidget(line);
}

// A table of `count` rows in `column`, a row's texts made by `textsOf` when the row is shown.
GridTable* table(QVBoxLayout* column, const QStringList& headers, int count, std::function<QStringList(int row)> textsOf)
{
    auto* grid = new GridTable(headers, QStringLiteral("No record found."), column->parentWidget());
    column->addWidget(grid);
    // The rows are asked for after this function has returned, so the closure owns textsOf instead
    // of referring to the parameter. The count is fixed here; a list of another length needs a new
    // call.
    grid->setRowSource(count, [textsOf = std::move(textsOf)](int row) {
        GridTable::Row line;
        for (const QString& text : textsOf(row))
            line.push_back(TableCell(text));
        return line;
    });
    return grid;
}

// A table of a list of the record's, its rows' texts under `keys`.
GridTable* listTable(QVBoxLayout* column, const std::shared_ptr<const Json>& record, const char* list,
                     const QStringList& headers, std::vector<const char*> keys)
{
    // The list where it stands in the record, which the rows keep.
    const Json::array_t* lines = &rowsIn(*record, list);
    // The raw pointer stays valid because the closure also holds the record: the JSON is const, so
    // the list cannot move, and it lives as long as the table's row source. Capturing the pointer
    // alone would leave it dangling once a reload replaces record_.
    return table(column, headers, int(lines->size()), [record, lines, keys = std::move(keys)](int row) {
        const Json& line = (*lines)[std::size_t(row)];
        QStringList texts;
        // The keys are read in the order of the headers, so the two lists must match place by
        // place: the third key fills the third column.
        for (const char* key : keys)
            texts << textOf(line, key);
        return texts;
    });
}

// A scrolling list of lines, the tab `title` of `tabs`: the column its lines are put in.
QVBoxLayout* tabPage(QTabWidget* tabs, const QString& title)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The tab widget takes ownership of the scroll area, and the scroll area of its body below.
    tabs->addTab(scroll, title);
    auto* body = new QWidget;
    scroll->setWidget(body);
    // Set on body, so that column->parentWidget() gives body, which kv and table use as the parent
    // of what they make.
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, kTabTop, 0, 0);
    column->setSpacing(0);
    return column;
}

// The two cards side by side while the width allows, the tabs card never wider than there
// is room for.
class CardsRow : public QWidget {
public:
    // Null until content() has made the card; resizes before that leave it alone.
    QWidget* tabsCard = nullptr;

    // As narrow as the page allows: the tabs card narrows itself to the row's width.
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }

protected:
    // Keeps the tabs card at 760 pixels or the row's own width, whichever is less: a row of 1000
    // gives 760, a row of 500 gives 500. This relies on minimumSizeHint reporting no width, since
    // the card's fixed width would otherwise hold the row open and it could not shrink again.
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

// Builds the page around an empty holder and sets up the load, but reads nothing yet; start() does
// that.
EmployeeDetailsScreen::EmployeeDetailsScreen(qint64 id, QWidget* parent) : QWidget(parent), id_(id)
{
    // The cards of the record shown.
    holder_ = new QWidget;
    auto* cards = new QVBoxLayout(holder_);
    cards->setContentsMargins(0, 0, 0, 0);
    // The sign is made before the editor it calls. The closure looks editor_ up when it is called,
    // so the member has to be set, as it is at the end of this constructor, before the sign can
    // ask for a load.
    auto* sign = new LoadSign([this] { runDetached(editor_->load()); });
    auto* page = new SectionPage(QStringLiteral("Employee Details"), {sign, holder_});
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page);

    // The load can outlive the screen. This pointer turns null when the screen is destroyed, and
    // the coroutine tests it after its waits before touching a member.
    const QPointer<EmployeeDetailsScreen> self(this);
    RecordEditorOptions options;
    // The record, then its photo when it has one.
    options.load = [self]() -> QCoro::Task<std::function<void()>> {
        if (!self)
            throw ApiException(kGenericFailure);
        // The id is copied out before the first wait, so that the photo request below does not
        // have to read it from the screen.
        const qint64 id = self->id_;
        AdminApi api = apiIn(self->api_);
        HrApi hr = api.hr();
        Json record = co_await hr.employee(id);
        QByteArray photo;
        // Only a JSON true asks for the photo; a missing flag, a 1 or the text "true" does not.
        if (member(record, "hasPhoto") == Json(true)) {
            if (!self)
                throw ApiException(kGenericFailure);  // closed: the photo is not asked for
            // No photo in the answer becomes an empty byte array, the same as for a record without
            // one.
            photo = (co_await hr.employeePhoto(id)).value_or(QByteArray());
        }
        if (!self)
            throw ApiException(kGenericFailure);
        // Lists the cards cannot read make a failed load, not half a page.
        rowsIn(record, "qualifications");
        rowsIn(record, "experiences");
        // Kept once, not copied: the record may carry thousands of lines.
        auto kept = std::make_shared<const Json>(std::move(record));
        // Everything that can fail has been done by now. The screen changes only when this closure
        // runs, so a load that throws leaves the record, the photo and the cards as they were.
        co_return [self, kept, photo] {
            if (!self)
                return;
            self->record_ = kept;
            self->photo_ = photo;
            // The old cards go with deleteLater, so they still exist until control is back in the
            // event loop. Direct children are enough, as each takes its own children along. The
            // old tables hold the previous record themselves, so replacing record_ above does not
            // pull it from under them.
            for (QWidget* before : self->holder_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                before->deleteLater();
            // Comes last, because it reads both record_ and photo_.
            self->content();
        };
    };
    editor_ = new RecordEditor(this, holder_, sign, std::move(options));
}

// Handed to pageStart_ as its start action. It runs the same load as the sign's callback, so a
// first read and a repeated one take the same path.
void EmployeeDetailsScreen::start()
{
    runDetached(editor_->load());
}

// Without a router above this widget nothing happens.
void EmployeeDetailsScreen::go(const QString& location)
{
    if (Router* router = Router::of(this))
        router->go(location);
}

LoadSign* EmployeeDetailsScreen::loadSign() const { return editor_->sign(); }

// Builds the profile card and the tabs card from record_ and adds them to the holder. It needs
// record_ set and the previous cards already given up for deletion, since it adds a new row of
// cards without looking for an old one.
void EmployeeDetailsScreen::content()
{
    const Json& r = *record_;
    // An object under "left" marks an employee who has left; null, a missing key or any other type
    // counts as still employed. This one flag picks the card's tone and decides whether the add
    // and edit buttons are made.
    const bool left = member(r, "left").is_object();

    // The cards are placed first and their parts made in them: parts made apart would be
    // styled again for each box, card and page they were put in.
    auto* holder = new edp::CardsRow;
    holder_->layout()->addWidget(holder);
    auto* flow = new FlowLayout(holder, edp::kCardGap, edp::kCardGap);

    auto* profile = new QFrame(holder);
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
    // Twice the radius on both sides: a square of 120 by 120 pixels, which the round shape fills
    // as a circle.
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
    // Shown in this order. The keys are string literals, so the bare pointers stay valid.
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
    // Takes up the spare height, so that the facts stay together at the top of a taller card.
    profileColumn->addStretch();
    // The parts the screen hands out are kept in QPointers: when a reload deletes the old cards,
    // pointers not set again turn null instead of dangling.
    profile_ = profile;
    flow->addWidget(profile);

    auto* tabsCard = new QFrame(holder);
    setSurface(tabsCard, Surface::Card);
    // The starting width; the row narrows it on a resize when there is less room.
    tabsCard->setFixedWidth(edp::kTabsWidth);
    // A fixed width, so the flow places it beside the profile card when there is room.
    tabsCard->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // From here on CardsRow::resizeEvent sets the card's width.
    holder->tabsCard = tabsCard;
    auto* tabsColumn = new QVBoxLayout(tabsCard);
    tabs_ = new QTabWidget(tabsCard);
    tabs_->setObjectName(QStringLiteral("tabs"));
    keys::tellShownTab(tabs_->tabBar());
    tabsColumn->addWidget(tabs_);
    // The page is added to the tabs before it is filled, so its lines are made inside the finished
    // tree. The order of these two calls is the order of the tabs.
    profileTab(edp::tabPage(tabs_, QStringLiteral("Profile")));
    otherTab(edp::tabPage(tabs_, QStringLiteral("Other Information")));
    // Both tabs share this height and scroll within it, so a long list of lines does not stretch
    // the page.
    tabs_->setFixedHeight(edp::kTabsHeight);
    // For an employee who has left, add_ and edit_ are not set. If a reload finds that the
    // employee has left since, they turn null when the old buttons are deleted.
    if (!left) {
        auto* actions = new QWidget;
        auto* row = new QHBoxLayout(actions);
        row->setContentsMargins(0, 0, 0, 0);
        // Captured by value below, as the click comes long after this method has returned. For
        // employee 42 the edit button leads to "/hr/employees/42/edit".
        const QString details = QStringLiteral("/hr/employees/%1").arg(id_);
        add_ = iconAction(QStringLiteral("Add New Employee"), QStringLiteral("add"),
                          [this] { go(QStringLiteral("/hr/employee/new")); });
        edit_ = iconAction(QStringLiteral("Edit"), QStringLiteral("edit_outlined"),
                           [this, details] { go(details + QStringLiteral("/edit")); });
        row->addWidget(add_);
        row->addWidget(edit_);
        // The tab widget takes ownership of the buttons' holder and places it at the right end of
        // the tab bar.
        tabs_->setCornerWidget(actions, Qt::TopRightCorner);
    }
    flow->addWidget(tabsCard);
}

// Fills the first tab from record_, top to bottom in the order of the calls; `column` must be set
// on its page already.
void EmployeeDetailsScreen::profileTab(QVBoxLayout* column)
{
    const Json& r = *record_;
    edp::kv(column, QStringLiteral("Joining Date"), dateLong(member(r, "joiningDate")));
    edp::kv(column, QStringLiteral("Termination Date"), dateLong(member(r, "terminationDate")));
    edp::kv(column, QStringLiteral("Date Of Birth"), dateLong(member(r, "dob")));
    edp::kv(column, QStringLiteral("Salary Type"), edp::textOf(r, "salaryType"));
    edp::kv(column, QStringLiteral("Salary Package"), edp::textOf(r, "salaryPackage"));
    edp::kv(column, QStringLiteral("Narration"), edp::textOf(r, "narration"));
    edp::kv(column, QStringLiteral("Email"), edp::textOf(r, "email"));
    const Json& left = member(r, "left");
    // These lines come from the nested "left" object, whose leavingDate is a value apart from the
    // record's own terminationDate above.
    if (left.is_object()) {
        edp::kv(column, QStringLiteral("Termination Date"), dateLong(member(left, "leavingDate")));
        edp::kv(column, QStringLiteral("Reason"), edp::textOf(left, "reason"));
        edp::kv(column, QStringLiteral("Remarks"), edp::textOf(left, "remarks"));
    }
    column->addWidget(sectionTitle(QStringLiteral("Contact Details")));
    edp::kv(column, QStringLiteral("Mobile Number"), edp::textOf(r, "mobile"));
    edp::kv(column, QStringLiteral("Phone Number"), edp::textOf(r, "phone"));
    edp::kv(column, QStringLiteral("Current Address"), edp::textOf(r, "address"));

    // The lists' rows are made when shown, from the record kept.
    column->addWidget(sectionTitle(QStringLiteral("Qualification")));
    // The table gets a share of record_, not a reference to the member, so a later load does not
    // change the rows it makes.
    GridTable* qualTable = edp::listTable(column, record_, "qualifications", {"University", "Qualification", "Year", "Grade"},
                                          {"university", "qualificationType", "year", "grade"});
    qualTable->setObjectName(QStringLiteral("qualifications"));

    column->addWidget(sectionTitle(QStringLiteral("Professional Experiences")));
    GridTable* expTable = edp::listTable(column, record_, "experiences",
                                         {"Institution", "Designation", "From[Year]", "To[Year]"},
                                         {"institution", "designation", "from", "to"});
    expTable->setObjectName(QStringLiteral("experiences"));

    column->addWidget(sectionTitle(QStringLiteral("Subject Experties")));
    const Json& taught = member(r, "subjects");
    // A local share of the record for the closure to capture; capturing `this` would make the rows
    // follow record_ to the next record.
    const std::shared_ptr<const Json> record = record_;
    GridTable* subjectTable =
        edp::table(column, {"S.No", "Subject"}, taught.is_array() ? int(taught.size()) : 0, [record](int row) {
            return QStringList{serial(row), asText(member(*record, "subjects")[std::size_t(row)])};
        });
    subjectTable->setObjectName(QStringLiteral("subjects"));
    column->addStretch();
}

// Fills the second tab: first the plain texts in one loop, then the lines where texts and dates
// alternate, written out singly because the dates go through dateLong.
void EmployeeDetailsScreen::otherTab(QVBoxLayout* column)
{
    const Json& r = *record_;
    const QList<QPair<QString, const char*>> texts{
        {"Pan Number", "panNumber"},   {"Pf Number", "pfNumber"},         {"Esi Number", "esiNumber"},
        {"Bank Name", "bankName"},     {"A/c No", "bankAccountNumber"},  {"Branch Name", "branchName"},
        {"Branch Code", "branchCode"}, {"Passport Number", "passportNo"}};
    for (const auto& [label, key] : texts)
        edp::kv(column, label, edp::textOf(r, key));
    edp::kv(column, QStringLiteral("Passport Expiry Date"), dateLong(member(r, "passportExpiryDate")));
    edp::kv(column, QStringLiteral("Visa Number"), edp::textOf(r, "visaNumber"));
    edp::kv(column, QStringLiteral("Visa Expiry Date"), dateLong(member(r, "visaExpiryDate")));
    edp::kv(column, QStringLiteral("Labour Card Number"), edp::textOf(r, "labourCardNumber"));
    edp::kv(column, QStringLiteral("Labour Card Expiry Date"), dateLong(member(r, "labourCardExpiryDate")));
    // Keeps the lines at the top of the tab when they do not fill it.
    column->addStretch();
}

}  // namespace zorvane
