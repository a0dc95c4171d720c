#include "features/admin/exams/bulk_result_entry_screen.h"
#include "shared/admin_ui/unsaved_edits.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "features/admin/exams/result_fields.h"
#include "features/admin/fees/fee_setup_parts.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kBulkMarksWidth = 120;

const QString kBulkBeforeSearch = QStringLiteral("Choose the criteria and press search.");
const QString kBulkNone = QStringLiteral("No student found.");
const QString kBulkNotANumber = QStringLiteral("Enter a valid Number.");

// The marks field of a row with the row's message under it.
QWidget* bulkMarksCell(const std::shared_ptr<MarkRow>& row, const std::optional<QString>& error)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* edit = new FieldLineEdit;
    edit->setObjectName(QStringLiteral("Obt. Marks"));
    edit->setAccessibleName(QStringLiteral("Obt. Marks"));
    edit->setPlaceholderText(QStringLiteral("A = absent"));
    edit->setText(row->marks);
    QObject::connect(edit, &QLineEdit::textEdited, edit, [row](const QString& text) { row->marks = text; });
    column->addWidget(new FieldBox(kBulkMarksWidth, edit));
    if (error) {
        auto* message = new QLabel(*error);
        message->setObjectName(QStringLiteral("marksError"));
        message->setTextFormat(Qt::PlainText);
        message->setWordWrap(true);
        setTextColor(message, ColorRole::DangerFg);
        column->addWidget(message);
    }
    return cell;
}

}  // namespace

MarkRow MarkRow::fromJson(const Json& row)
{
    MarkRow line;
    line.admissionId = asInt(member(row, "admissionId"));
    line.registrationNo = asText(member(row, "registrationNo"));
    line.name = asText(member(row, "name"));
    line.fatherName = asText(member(row, "fatherName"));
    line.stored = flagOf(row, "absent") || !member(row, "marks").is_null();
    line.marks = markFieldText(row);
    return line;
}

BulkResultEntryScreen::BulkResultEntryScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add/Edit Result"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new SearchButton(QStringLiteral("search"), [this] { runDetached(searchAsked()); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));

    failureLabel_ = new QLabel;
    failureLabel_->setObjectName(QStringLiteral("loadFailure"));
    failureLabel_->setTextFormat(Qt::PlainText);
    failureLabel_->setWordWrap(true);
    setTextColor(failureLabel_, ColorRole::DangerFg);
    failureLabel_->hide();
    page->addChild(failureLabel_);

    table_ = new GridTable({QStringLiteral("Reg. No"), QStringLiteral("Name"), QStringLiteral("FName"),
                            QStringLiteral("Obt. Marks"), QStringLiteral("Action")},
                           kBulkBeforeSearch);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();
    connect(save_, &QPushButton::clicked, this, [this] { runDetached(save()); });
    resultsCard_ = new SectionCard(QStringLiteral("Results"), table_, save_);
    page->addChild(resultsCard_);
    // Typed marks count as unsaved: every way out of the page asks first.
    new UnsavedEdits(this, [this] { return hasTypedMarks(); });
}

bool BulkResultEntryScreen::hasTypedMarks() const
{
    if (!rows_)
        return false;
    for (const std::shared_ptr<MarkRow>& row : *rows_) {
        if (row->marks != loadedMarks_.value(row->admissionId))
            return true;
    }
    return false;
}

QCoro::Task<void> BulkResultEntryScreen::searchAsked()
{
    // Another subject or exam, or the same sheet again, would drop what was typed.
    Alive<BulkResultEntryScreen> self(this);
    const QList<QPointer<QWidget>> pages{QPointer<QWidget>(this)};
    const bool discard = co_await mayDiscardEdits(this, pages);
    if (!discard || !self)
        co_return;
    sayCount_ = true;
    co_await search();
}

void BulkResultEntryScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    if (AdminApi* shellApi = apiOf(this))
        api_ = *shellApi;
    if (!api_)
        return;
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showSubject = true;
    options.showExam = true;
    // A change of the criteria only redraws: the sheet stays until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
}

void BulkResultEntryScreen::setLoading(bool loading)
{
    loading_ = loading;
    searchButton_->setBusy(loading);
}

void BulkResultEntryScreen::setSaving(bool saving)
{
    saving_ = saving;
    save_->setEnabled(!saving);
}

void BulkResultEntryScreen::showSheet()
{
    failureLabel_->setText(failure_.value_or(QString()));
    failureLabel_->setVisible(failure_.has_value());
    if (!rows_)
        return;
    resultsCard_->titleLabel()->setText(QStringLiteral("Results (maximum marks %1)").arg(markText(maxMarks_)));
    table_->setEmptyText(kBulkNone);
    save_->setVisible(!rows_->empty());
    const QPointer<BulkResultEntryScreen> self(this);
    std::vector<GridTable::Row> cells;
    cells.reserve(rows_->size());
    for (const std::shared_ptr<MarkRow>& row : *rows_) {
        std::optional<QString> error;
        if (fieldErrors_.contains(row->admissionId))
            error = fieldErrors_.value(row->admissionId);
        TableCell marks = TableCell::control([row, error] { return bulkMarksCell(row, error); });
        TableCell action;
        if (row->stored)
            action = TableCell::actionsOf({CellAction{.icon = QStringLiteral("delete_outline"),
                                                      .tooltip = QStringLiteral("Delete"),
                                                      .onTriggered = [self, row] {
                                                          if (self)
                                                              runDetached(self->deleteRow(row));
                                                      }}});
        cells.push_back({row->registrationNo, row->name, row->fatherName, marks, action});
    }
    table_->setRows(std::move(cells));
}

QCoro::Task<void> BulkResultEntryScreen::search(bool keepTyped)
{
    // Only a press of Search says what it found, not a reload after a save.
    const bool sayCount = std::exchange(sayCount_, false);
    const Criteria chosen = criteria_;
    if (!chosen.examHeldId || !chosen.classSectionId || !chosen.subjectId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section, exam, month and subject."), true);
        co_return;
    }
    const Sheet asked{*chosen.examHeldId, *chosen.classSectionId, *chosen.subjectId};
    const auto ticket = serial_.next();
    Alive<BulkResultEntryScreen> self(this);
    setLoading(true);
    failure_.reset();
    fieldErrors_.clear();
    showSheet();
    std::optional<AdminApi> api = api_;
    Json reply;
    std::optional<QString> failure;
    try {
        reply = co_await usableApi(api).exams().marksSheet(asked.examHeldId, asked.classSectionId, asked.subjectId);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !serial_.isLatest(ticket))
        co_return;
    setLoading(false);
    failure_ = failure;
    if (!failure) {
        maxMarks_ = asNum(member(reply, "maxMarks"));
        QMap<qint64, QString> typed;
        if (keepTyped && rows_ && sheet_ == asked) {
            for (const std::shared_ptr<MarkRow>& row : *rows_) {
                if (row->marks != loadedMarks_.value(row->admissionId))
                    typed.insert(row->admissionId, row->marks);
            }
        }
        std::vector<std::shared_ptr<MarkRow>> rows;
        loadedMarks_.clear();
        for (const Json& row : rowsOf(reply)) {
            auto line = std::make_shared<MarkRow>(MarkRow::fromJson(row));
            loadedMarks_.insert(line->admissionId, line->marks);
            if (typed.contains(line->admissionId))
                line->marks = typed.value(line->admissionId);
            rows.push_back(std::move(line));
        }
        rows_ = std::move(rows);
        sheet_ = asked;
    }
    showSheet();
    if (sayCount && !failure)
        sayFound(this, std::int64_t(rows_->size()));
}

QCoro::Task<void> BulkResultEntryScreen::save()
{
    if (saving_ || !rows_ || !sheet_)
        co_return;
    fieldErrors_.clear();
    std::optional<QString> first;
    JsonRows entries;
    for (const std::shared_ptr<MarkRow>& row : *rows_) {
        const TypedMark mark = TypedMark::read(row->marks);
        std::optional<QString> error;
        switch (mark.kind) {
        case TypedMark::Kind::Empty:
            // The stored result of the student stays as it is.
            break;
        case TypedMark::Kind::Absent:
            entries.push_back(Json{{"admissionId", row->admissionId}, {"absent", true}});
            break;
        case TypedMark::Kind::Unreadable:
            // A typo such as "4O" would otherwise lose the mark while the save reports success.
            error = kBulkNotANumber;
            break;
        case TypedMark::Kind::Number:
            if (mark.value < 0)
                error = QStringLiteral("Marks cannot be negative.");
            else if (mark.value > maxMarks_)
                error = QStringLiteral("Marks cannot be more than %1.").arg(markText(maxMarks_));
            else
                entries.push_back(Json{{"admissionId", row->admissionId}, {"marks", mark.value}});
            break;
        }
        if (error) {
            fieldErrors_.insert(row->admissionId, *error);
            if (!first)
                first = error;
        }
    }
    if (first) {
        showSheet();
        showSnack(this, *first, true);
        co_return;
    }
    showSheet();
    if (entries.empty()) {
        showSnack(this, QStringLiteral("No record modified."), true);
        co_return;
    }
    Alive<BulkResultEntryScreen> self(this);
    const Sheet sheet = *sheet_;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, sheet, entries]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().saveMarks(sheet.examHeldId, sheet.classSectionId, sheet.subjectId, entries);
    };
    const auto busy = [self](bool on) {
        if (self)
            self->setSaving(on);
    };
    GuardOptions options;
    options.done = QStringLiteral("Result record saved successfully.");
    // Held on a lost answer until the sheet has been read again.
    options.recheck = recheckThrough(
        this,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->search(true);
        },
        [self]() -> std::optional<QString> { return self ? self->failure_ : std::nullopt; });
    const bool saved = co_await guarded(this, busy, action, options);
    if (!saved || !self)
        co_return;
    // What was typed is saved now, even when the read after the save fails.
    if (rows_ && sheet_ == sheet) {
        for (const std::shared_ptr<MarkRow>& row : *rows_)
            loadedMarks_.insert(row->admissionId, row->marks);
    }
    co_await search();
}

QCoro::Task<void> BulkResultEntryScreen::deleteRow(std::shared_ptr<MarkRow> row)
{
    if (!sheet_)
        co_return;
    Alive<BulkResultEntryScreen> self(this);
    ConfirmRequest request;
    request.title = QStringLiteral("Delete");
    request.message = QStringLiteral("Delete the result of %1?").arg(row->name);
    request.confirmLabel = QStringLiteral("Delete");
    request.destructive = true;
    const bool yes = co_await confirmDialog(this, request);
    if (!yes || !self || !sheet_)
        co_return;
    const Sheet sheet = *sheet_;
    const qint64 admissionId = row->admissionId;
    const std::optional<AdminApi> api = api_;
    ServerAction action = [api, sheet, admissionId]() -> QCoro::Task<void> {
        std::optional<AdminApi> local = api;
        co_await usableApi(local).exams().deleteMark(sheet.examHeldId, sheet.classSectionId, sheet.subjectId,
                                                     admissionId);
    };
    const std::optional<QString> done = QStringLiteral("Result records deleted successfully.");
    const bool deleted = co_await runDelete(this, action, done);
    if (deleted && self)
        co_await search(true);
}

}  // namespace zorvane
