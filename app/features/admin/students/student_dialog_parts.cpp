/*
 * Loads class-section students page by page and gives dialogs a frame that shows its form only
 * once the class lookups have arrived. The record editor drives that frame: it runs the load,
 * hands the lookups to the subclass hooks and reports busy and held changes, each of which calls
 * refresh(). Requests go through send(), which passes them to the row action machinery and repeats
 * a failure's text under the form. The free functions at the end turn loaded students into tick
 * rows and keep the list of ticked ids in step with them.
 */
#include "features/admin/students/student_dialog_parts.h"

#include "core/endpoints/students_api.h"
#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_act.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/keyboard.h"
#include "theme/theme.h"
#include "shared/admin_ui/outside_text.h"

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace zorvane {

namespace {

// The tick rows scroll inside a dialog beyond this height.
constexpr int kTickListHeight = 320;

}  // namespace

QString classSectionText(const ClassSectionOption& option)
{
    return option.className + QStringLiteral(" - ") + option.sectionName;
}

PickDropdown::Items classSectionItems(const ClassLookups& lookups)
{
    PickDropdown::Items items;
    for (const ClassSectionOption& option : lookups.classSections)
        items.append({option.id, classSectionText(option)});
    return items;
}

PickDropdown::Items sessionItems(const ClassLookups& lookups)
{
    PickDropdown::Items items;
    for (const auto& [id, text] : lookups.sessions)
        items.append({id, text});
    return items;
}

// Gives the first option with this id, or none when the lookups hold no such id, so a caller has
// to check before using it.
std::optional<ClassSectionOption> classSectionById(const ClassLookups& lookups, qint64 id)
{
    for (const ClassSectionOption& option : lookups.classSections)
        if (option.id == id)
            return option;
    return std::nullopt;
}

// Rows are collected in the order the pages arrive. With a page size of 50 and a total of 120, the
// whole class takes three requests (50, 100, then 120 rows, which reaches the total); without
// `wholeClass` the loop ends after the first 50. The api and option are taken by value, so they
// stay valid in the coroutine while it waits for a reply.
QCoro::Task<std::vector<StudentRow>> classSectionStudents(AdminApi api, ClassSectionOption option, int pageSize,
                                                          bool wholeClass)
{
    std::vector<StudentRow> rows;
    PageQuery query;
    query.pageSize = pageSize;
    query.filters.set(QStringLiteral("classId"), QString::number(option.classId));
    query.filters.set(QStringLiteral("sectionId"), QString::number(option.sectionId));
    for (;;) {
        PagedResult<StudentRow> page = co_await api.students().students(query);
        const bool empty = page.items.empty();
        for (StudentRow& row : page.items)
            rows.push_back(std::move(row));
        // A page without rows ends the load too, so a total the server miscounts cannot
        // keep it asking.
        if (!wholeClass || empty || std::int64_t(rows.size()) >= page.total)
            break;
        ++query.page;
    }
    co_return rows;
}

// ---- LookupsDialog ------------------------------------------------------------------------------

LookupsDialog::LookupsDialog(AdminApi api, const QString& title, int contentWidth, QWidget* parent)
    : RecordDialog(parent), api_(std::move(api))
{
    setPlainWindowTitle(this, title);
    setModal(true);
    auto* column = new QVBoxLayout(this);

    auto* heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    setTextStyle(heading, TextRole::TitleLarge);
    column->addWidget(heading);

    auto* body = new QWidget(this);
    body->setFixedWidth(contentWidth);
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    // The sign is built before the editor because the editor takes it as an argument. The retry
    // callback reads editor_ only when it is called, so editor_ may still be unset here.
    sign_ = new LoadSign([this] { runDetached(editor_->load()); }, body);
    bodyColumn->addWidget(sign_);

    formPage_ = new QWidget(body);
    auto* formOuter = new QVBoxLayout(formPage_);
    formOuter->setContentsMargins(0, 0, 0, 0);
    // The subclass's rows go into this nested layout, so they stay above the error text even
    // though they are added after it.
    formColumn_ = new QVBoxLayout;
    formOuter->addLayout(formColumn_);
    error_ = dangerText(formPage_);
    formOuter->addWidget(error_);
    formOuter->addStretch();
    bodyColumn->addWidget(formPage_, 1);
    column->addWidget(body, 1);
    studentsLine_ = new ChoiceFailure({}, formPage_);

    // The leading stretch takes the spare width and pushes the buttons added later to the right.
    buttons_ = new QHBoxLayout;
    buttons_->addStretch();
    column->addLayout(buttons_);

    // The lookups can arrive after the dialog has been destroyed; the guarded pointer is then null
    // and the result is dropped.
    const QPointer<LookupsDialog> self(this);
    const AdminApi lookupsApi = api_;
    RecordEditorOptions options;
    options.load = [self, lookupsApi]() -> QCoro::Task<std::function<void()>> {
        AdminApi call = lookupsApi;
        const ClassLookups loaded = co_await call.students().classLookups();
        co_return [self, loaded] {
            if (!self)
                return;
            // The lookups are stored first because the subclass hooks that follow may read them
            // through lookups().
            self->lookups_ = loaded;
            self->lookupsArrived();
            self->refresh();
            // The snapshot is taken after the subclass has filled its form, so preset choices
            // don't count as edits. It is taken once: a later load keeps the first one, and work
            // entered before it still counts as unsaved.
            if (!self->shownWork_)
                self->shownWork_ = self->formWork();
        };
    };
    // The messages show on the window behind, which outlives the dialog.
    options.saysOn = parent;
    options.onHeld = [self](bool) {
        if (self)
            self->refresh();
    };
    editor_ = new RecordEditor(this, formPage_, sign_, std::move(options));
    setEditor(editor_);
    connect(editor_, &RecordEditor::busyChanged, this, [this] { refresh(); });
    connect(studentsLine_, &ChoiceFailure::changed, this, [this] { refresh(); });
    // What was chosen or typed since the form was shown is asked about before the dialog closes.
    new UnsavedEdits(this, [this] { return shownWork_ && formWork() != *shownWork_; });
}

void LookupsDialog::start()
{
    // Asked as the dialog opens, once the subclass is whole.
    runDetached(editor_->load());
}

bool LookupsDialog::isFormShown() const { return editor_->isLoaded(); }

bool LookupsDialog::isBusy() const { return editor_->isBusy(); }

bool LookupsDialog::isHeld() const { return editor_->isHeld(); }

QLabel* LookupsDialog::loadErrorLabel() const { return sign_->errorBox()->messageLabel(); }

// Flattens the form into one array: pickers first, then texts, check boxes and tick lists. Two
// results are compared by position, so a control added to the form after the snapshot also makes
// them differ. A picker without a choice gives null, and a tick list gives one flag per row, such
// as [true, false] when only the first of two is on.
Json LookupsDialog::formWork() const
{
    Json work = Json::array();
    for (const PickDropdown* pick : formPage_->findChildren<PickDropdown*>()) {
        const std::optional<qint64> value = pick->value();
        work.push_back(value ? Json(*value) : Json());
    }
    for (const AppTextField* text : formPage_->findChildren<AppTextField*>())
        work.push_back(text->text().toStdString());
    for (const QCheckBox* tick : formPage_->findChildren<QCheckBox*>())
        work.push_back(Json{tick->objectName().toStdString(), tick->isChecked()});
    for (const TickList* ticks : formPage_->findChildren<TickList*>()) {
        Json on = Json::array();
        for (int row = 0; row < ticks->count(); ++row)
            on.push_back(ticks->isTicked(row));
        work.push_back(std::move(on));
    }
    return work;
}

QPushButton* LookupsDialog::addButton(const QString& label, bool filled)
{
    auto* button = new QPushButton(label, this);
    setButtonKind(button, filled ? ButtonKind::Filled : ButtonKind::Text);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // whichever one Qt picks. Only the filled button is marked as the main action.
    button->setAutoDefault(false);
    if (filled)
        keys::markMainAction(button);
    buttons_->addWidget(button);
    return button;
}

void LookupsDialog::setError(const std::optional<QString>& text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

// The request is wrapped so that its failure text is kept for the form while the exception still
// travels on to actOnRow. The text sits in shared storage because both the wrapper and this
// coroutine use it.
QCoro::Task<bool> LookupsDialog::send(ServerAction request, std::optional<QString> done, ReadBack readBack,
                                      Json sent, bool deletes)
{
    // Clears the message of an earlier attempt, so it doesn't stand beside a request that is
    // running anew.
    setError(std::nullopt);
    auto failure = std::make_shared<std::optional<QString>>();
    ServerAction action = [request, failure]() -> QCoro::Task<void> {
        ServerAction call = request;
        try {
            co_await call();
        } catch (const std::exception& e) {
            *failure = failureText(e);
            throw;
        } catch (...) {
            *failure = kGenericFailure;
            throw;
        }
    };
    const QPointer<LookupsDialog> self(this);
    RowAction acting{.send = std::move(action), .done = std::move(done), .on = editor_};
    acting.deletes = deletes;
    acting.readBack = std::move(readBack);
    acting.sent = std::move(sent);
    const bool ok = co_await actOnRow(this, std::move(acting));
    // The dialog may be gone by the time the request ends. A false result without a recorded
    // exception leaves the error line hidden.
    if (self && !ok && *failure)
        self->setError(*failure);
    co_return ok;
}

ReadBack LookupsDialog::studentsLeaving(ClassSectionOption from, int pageSize) const
{
    const AdminApi api = api_;
    ReadBack readBack;
    readBack.rows = [api, from, pageSize](Json) -> QCoro::Task<JsonRows> {
        // Reads the whole class whatever the dialog itself loaded. With 80 students and a page
        // size of 50, a single page would miss the one in place 60, who would then seem to have
        // left.
        const std::vector<StudentRow> students = co_await classSectionStudents(api, from, pageSize, true);
        JsonRows rows;
        for (const StudentRow& row : students)
            rows.push_back(Json{{"id", row.id}});
        co_return rows;
    };
    // Unpacks the ids into the same one-field records that `rows` gives, so both sides can be
    // matched by "id". The key has to stay the same as in studentsSent.
    readBack.records = [](const Json& sent) {
        JsonRows students;
        for (const Json& id : member(sent, "studentIds"))
            students.push_back(Json{{"id", id}});
        return students;
    };
    readBack.leaves = true;
    return readBack;
}

// Ids 4 and 9 become {"studentIds": [4, 9]}; no ids give an empty array, not null.
Json LookupsDialog::studentsSent(const QList<qint64>& ids)
{
    Json sent = Json::array();
    for (const qint64 id : ids)
        sent.push_back(id);
    return Json{{"studentIds", sent}};
}

// The read only fetches and returns a function that calls `show`, so the students line decides
// whether the result is still wanted before anything on the form changes.
QCoro::Task<void> LookupsDialog::loadStudents(ClassSectionOption option, int pageSize, bool wholeClass,
                                              std::function<void(std::vector<StudentRow>)> show)
{
    const AdminApi api = api_;
    const ChoiceFailure::Read read = [api, option, pageSize, wholeClass,
                                      show]() -> QCoro::Task<std::function<void()>> {
        AdminApi call = api;
        std::vector<StudentRow> rows = co_await classSectionStudents(call, option, pageSize, wholeClass);
        co_return [show, rows] { show(rows); };
    };
    // Like `read`, the prefix is a named local, so it lives in this coroutine's frame until the
    // load has finished.
    const QString prefix = QStringLiteral("The students could not be loaded. ");
    co_await studentsLine_->load(read, prefix);
}

TickList* studentTickList(int width, QWidget* parent)
{
    auto* list = new TickList(QStringLiteral("Students"), width, parent);
    list->setTallest(kTickListHeight);
    return list;
}

std::vector<TickList::Tick> studentTicks(const std::vector<StudentRow>& rows, const QList<qint64>& ticked)
{
    // A set keeps each row's lookup cheap however many are ticked. Ids without a row in `rows`
    // have no effect.
    const QSet<qint64> on(ticked.cbegin(), ticked.cend());
    std::vector<TickList::Tick> ticks;
    ticks.reserve(rows.size());
    for (const StudentRow& row : rows)
        ticks.push_back({.text = row.name, .on = on.contains(row.id), .description = row.registrationNo});
    return ticks;
}

// The handler keeps references, not copies, so both lists must outlive it. `students` must also
// match the rows on show in content and order, because the row number indexes it directly without
// a range check.
void followTicks(TickList* list, const std::vector<StudentRow>& students, QList<qint64>& ticked,
                 std::function<void()> changed)
{
    list->setOnToggled([&students, &ticked, changed = std::move(changed)](int row, bool on) {
        const qint64 id = students[std::size_t(row)].id;
        // Removing the id first keeps it from appearing twice. From 4, 9, 12, unticking 9 leaves
        // 4, 12, and ticking it again gives 4, 12, 9.
        ticked.removeAll(id);
        if (on)
            ticked.append(id);
        // Told last, so the callback already sees the updated ids.
        changed();
    });
}

QLabel* dialogNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // Names or other text put into a note are shown literally, even when they look like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextStyle(label, TextRole::BodySmall);
    setTextColor(label, ColorRole::Muted);
    return label;
}

}  // namespace zorvane
