/*
 * Looks up the people behind a phone number and shows them in a table, with the mobile numbers of
 * the selected row in a second table below. The constructor builds every part once and hides the
 * result parts; after that the state lives in result_ and selected_, and the widgets are redrawn
 * from them. search() sets that state and calls showResult(), which fills the first table and ends
 * in showMobiles(); a tap on a row changes selected_ and calls showMobiles() alone. Change either
 * field first and redraw afterwards, because both redraw methods read the fields as they stand.
 */
#include "features/admin/students/contact_search_screen.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "shared/admin_ui/adaptive_data_table.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/table_cells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace zorvane {

namespace {

constexpr int kContactFieldGap = 12;
constexpr int kContactTitleAbove = 24;
constexpr int kContactTitleBelow = 12;

const QString kContactStudents = QStringLiteral("Students");

QLabel* contactLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Without this Qt guesses the format and would render text that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

QMargins contactInset()
{
    // Read for the desktop class whatever the window is, so the panels' padding stays the same
    // when the screen class changes.
    const int padding = Dims::of(ScreenClass::Desktop).sectionPadding;
    return QMargins(padding, padding, padding, padding);
}

}  // namespace

ContactSearchScreen::ContactSearchScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactSearchScreen"));
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kContactFieldGap);
    field_ = new AppTextField(QStringLiteral("Enter Contact *"), 1, line);
    field_->setKeyboardKind(KeyboardKind::Phone);
    row->addWidget(field_, 1, Qt::AlignTop);
    search_ = new SearchButton(QStringLiteral("Search"), [this] { runDetached(search()); }, line);
    // The button is lower than the field's box and stands level with it (its error line goes
    // below both); the heights follow the window's class.
    auto* buttonColumn = new QVBoxLayout;
    auto* drop = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    buttonColumn->addItem(drop);
    buttonColumn->addWidget(search_);
    buttonColumn->addStretch();
    row->addLayout(buttonColumn);
    const auto levelButton = [drop, buttonColumn] {
        const Dims& dims = AdminTheme::instance().dims();
        // Half the height difference centres the button on the field's box: a control of 48 and a
        // button of 40 give a drop of 4. A button taller than the control gives 0, not a negative
        // spacer.
        drop->changeSize(0, std::max(0, (dims.controlHeight - dims.buttonHeight) / 2), QSizePolicy::Minimum,
                         QSizePolicy::Fixed);
        // A layout does not notice changeSize() on its spacer by itself; without this the old drop
        // would stay until something else caused a new layout.
        buttonColumn->invalidate();
    };
    // The signal reports later changes only, so the first drop is set by hand.
    levelButton();
    connect(&AdminTheme::instance(), &AdminTheme::screenClassChanged, this, levelButton);

    none_ = contactLabel(QStringLiteral("No record found."), this);
    none_->setObjectName(QStringLiteral("noRecord"));
    setTextColor(none_, ColorRole::Muted);
    none_->hide();

    results_ = new QWidget;
    auto* resultsColumn = new QVBoxLayout(results_);
    resultsColumn->setContentsMargins(0, 0, 0, 0);
    resultsColumn->setSpacing(0);
    const QMargins titleGaps(0, kContactTitleAbove, 0, kContactTitleBelow);
    // The title starts empty because its text comes with each answer; showResult() fills it in.
    found_ = new SectionTitle(QString(), std::nullopt, titleGaps, results_);
    resultsColumn->addWidget(found_);
    table_ = new AdaptiveDataTable;
    resultsColumn->addWidget(new Panel(table_, contactInset(), {}, results_));
    results_->hide();

    mobiles_ = new QWidget;
    mobiles_->setObjectName(QStringLiteral("mobiles"));
    auto* mobilesColumn = new QVBoxLayout(mobiles_);
    mobilesColumn->setContentsMargins(0, 0, 0, 0);
    mobilesColumn->setSpacing(0);
    mobilesColumn->addWidget(new SectionTitle(QStringLiteral("Mobile Contact Details"), std::nullopt, titleGaps, mobiles_));
    mobileTable_ = new GridTable({QStringLiteral("Name"), QStringLiteral("Mobile No."), QStringLiteral("Is Default")},
                                 QString());
    mobileTable_->setObjectName(QStringLiteral("mobileNumbers"));
    mobilesColumn->addWidget(new Panel(mobileTable_, contactInset(), {}, mobiles_));
    mobiles_->hide();

    auto* page = new SectionPage(QStringLiteral("Search By contact"), {}, this);
    page->addChild(line);
    page->addChild(none_);
    page->addChild(results_);
    page->addChild(mobiles_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
}

QLabel* ContactSearchScreen::foundTitle() const { return found_->titleLabel(); }

QCoro::Task<void> ContactSearchScreen::search()
{
    // Nothing suspends between this check and setting busy_, so a second call on the same thread
    // cannot start a request beside the running one.
    if (busy_)
        co_return;
    // Spaces around the number are dropped, so input of spaces alone counts as empty.
    const QString mobile = field_->text().trimmed();
    if (mobile.isEmpty()) {
        field_->setErrorText(QStringLiteral("Enter Contact"));
        co_return;  // the last result stays
    }
    if (!api_)
        co_return;
    // The copy lives in the coroutine's frame, so the call does not depend on the screen's own
    // member while it waits.
    AdminApi api = *api_;
    QPointer<ContactSearchScreen> self(this);
    busy_ = true;
    search_->setBusy(true);
    search_->setEnabled(false);
    field_->setErrorText(std::nullopt);
    selected_.reset();
    // result_ still holds the previous answer here, so its table is drawn again without a mark and
    // the mobile numbers disappear. On a first search there is no result and everything stays
    // hidden.
    showResult();  // the selection goes before the answer comes
    std::optional<ContactResult> answer;
    // Both outcomes are carried past the try block, so the busy state is undone in one place
    // whether the request succeeded or failed.
    std::optional<QString> failure;
    try {
        answer = co_await api.students().searchByContact(mobile);
    } catch (const std::exception& e) {
        failure = failureText(e);
    } catch (...) {
        failure = kGenericFailure;
    }
    // The screen may be destroyed during the wait, which turns the pointer null; members may be
    // touched only after this check, and through self.
    if (!self)
        co_return;
    self->busy_ = false;
    self->search_->setBusy(false);
    self->search_->setEnabled(true);
    // result_ is left alone on failure, so the previous list stays visible under the error.
    if (failure) {
        self->field_->setErrorText(*failure);
        co_return;
    }
    self->result_ = std::move(answer);
    self->showResult();
    sayFound(self, self->result_->items.size());
}

void ContactSearchScreen::showResult()
{
    // Three states: before any answer both parts are hidden, an answer without items shows only
    // the "No record found." label, and one with items shows only the table.
    none_->setVisible(result_ && result_->items.isEmpty());
    results_->setVisible(result_ && !result_->items.isEmpty());
    if (result_ && !result_->items.isEmpty()) {
        found_->titleLabel()->setText(result_->found);
        found_->titleLabel()->setAccessibleName(result_->found);
        // The heading of the answer decides whether names open a page. It must match exactly;
        // under any other heading the names stay plain text.
        const bool students = result_->found == kContactStudents;
        std::vector<AdaptiveColumn> columns;
        for (const char* header : {"Reg. No", "Name", "Father's Name", "CNIC", "Postal Address", "Class", "Section",
                                   "Campus", "Office Telephone", "Residance Telephone"})
            columns.push_back({QString::fromLatin1(header), false, {}});
        std::vector<AdaptiveRow> rows;
        const QPointer<ContactSearchScreen> self(this);
        for (int i = 0; i < result_->items.size(); ++i) {
            const ContactRow& item = result_->items[i];
            TableCell name(item.name);
            if (students) {
                // The name is drawn as a text button leading to the student's page, not made as
                // a widget per row.
                const qint64 id = item.id;
                // The id is captured by value, since the item it came from goes away when the next
                // answer replaces result_.
                name = TableCell::actionsOf({CellAction{.tooltip = item.name,
                                                        .onTriggered =
                                                            [self, id] {
                                                                if (self)
                                                                    self->openStudent(id);
                                                            },
                                                        .color = ColorRole::Primary,
                                                        .label = item.name,
                                                        .flat = true}});
            }
            AdaptiveRow row;
            // The order must follow the ten headers above, as cells and columns are matched by
            // position only.
            row.cells = {item.registrationNo, name,          item.fatherName, item.cnic,
                         item.postalAddress,  item.className, item.sectionName, item.campusName,
                         item.officeTelephone, item.residenceTelephone};
            // An empty selected_ equals no index, so no row is marked after a reset.
            row.selected = selected_ == i;
            // A tap always selects the row, also one that is selected already; only the rows
            // whose mark changes repaint.
            row.onSelectChanged = [self, i](bool) {
                if (!self)
                    return;
                // The old mark is removed while selected_ still names it. With row 2 selected, a
                // tap on row 5 unmarks 2, stores 5 and marks 5; a second tap on 5 skips this step
                // and marks it again.
                if (self->selected_ && *self->selected_ != i)
                    self->table_->setRowSelected(*self->selected_, false);
                self->selected_ = i;
                self->table_->setRowSelected(i, true);
                self->showMobiles();
            };
            rows.push_back(std::move(row));
        }
        table_->setContent(std::move(columns), std::move(rows));
    }
    showMobiles();
}

void ContactSearchScreen::showMobiles()
{
    // The range check keeps an index beyond the current list from being read; the tests before it
    // guard the two optionals.
    const bool shown = result_ && selected_ && *selected_ < result_->items.size();
    mobiles_->setVisible(shown);
    if (!shown) {
        // Emptied as well as hidden, so the table does not hold on to the numbers of an earlier
        // selection.
        mobileTable_->setRows({});
        return;
    }
    std::vector<GridTable::Row> rows;
    for (const MobileEntry& m : result_->items[*selected_].mobiles)
        rows.push_back({m.holder, m.number, m.isDefault ? QStringLiteral("true") : QStringLiteral("false")});
    mobileTable_->setRows(std::move(rows));
}

void ContactSearchScreen::openStudent(qint64 id)
{
    // With no router found for this widget the press does nothing; otherwise id 42 opens
    // "/students/42".
    if (Router* router = Router::of(this))
        router->push(QStringLiteral("/students/%1").arg(id));
}

}  // namespace zorvane
