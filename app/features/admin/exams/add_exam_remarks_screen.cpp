#include "features/admin/exams/add_exam_remarks_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/exams/result_fields.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/typed_cells.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zorvane {

namespace {

constexpr double kRemarksChoiceWidth = 150;
constexpr double kRemarksTextWidth = 260;
constexpr double kRemarksAttendanceWidth = 110;
constexpr int kRemarksMaxLength = 250;

const QString kRemarksBeforeSearch = QStringLiteral("Choose the criteria and press Search.");
const QString kRemarksNone = QStringLiteral("No student found.");

// The text a cell shows: the edit of the student, else the stored value, else "".
QString remarksCurrent(const RemarkEdits& edits, const Json& row, const char* key)
{
    const qint64 admissionId = asInt(member(row, "admissionId"));
    if (const std::optional<QString> edited = edits.value(admissionId, QString::fromLatin1(key)))
        return *edited;
    const Json& remark = member(row, "remark");
    if (remark.is_object())
        return asText(member(remark, key));
    return QString();
}

// The remark keys as texts, made once rather than for every cell of a long sheet.
const QStringList& remarkKeys()
{
    static const QStringList keys = [] {
        QStringList texts;
        for (const RemarkField& field : remarkFields())
            texts << QString::fromLatin1(field.key);
        return texts;
    }();
    return keys;
}

std::string cellKey(qint64 admissionId, const QString& key) { return (QString::number(admissionId) + '/' + key).toStdString(); }

Json sheetBody(const JsonRows& rows, const RemarkEdits& edits)
{
    Json edited = Json::array();
    for (const Json& entry : edits.entries()) {
        const qint64 admissionId = asInt(member(entry, "admissionId"));
        for (const auto& [key, text] : entry.items())
            if (key != "admissionId")
                edited.push_back(cellKey(admissionId, QString::fromStdString(key)));
    }
    // The cells are laid down in a row, not looked up key by key: an object finds a key by
    // walking its members, and a sheet of thousands of students holds tens of thousands. A
    // student listed twice keeps the first place with the last texts, as setting by key did.
    const std::vector<RemarkField>& fields = remarkFields();
    Json::object_t cells;
    Json::object_t::Container& laid = cells;
    laid.reserve(1 + rows.size() * fields.size());
    laid.emplace_back("edited", std::move(edited));
    std::unordered_map<qint64, std::size_t> placed;
    placed.reserve(rows.size());
    const bool anyEdits = !edits.isEmpty();
    for (const Json& row : rows) {
        const qint64 admissionId = asInt(member(row, "admissionId"));
        const auto [first, fresh] = placed.emplace(admissionId, laid.size());
        const Json& remark = member(row, "remark");
        const std::string id = std::to_string(admissionId) + '/';
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const char* key = fields[f].key;
            Json text;
            if (anyEdits)
                text = remarksCurrent(edits, row, key).toStdString();
            else if (!remark.is_object())
                text = std::string();
            else if (const Json& stored = member(remark, key); stored.is_string())
                text = stored;
            else
                text = asText(stored).toStdString();
            if (fresh)
                laid.emplace_back(id + key, std::move(text));
            else
                laid[first->second + f].second = std::move(text);
        }
    }
    return Json(std::move(cells));
}

// The edited cells whose text is not the one the sheet loaded, by cell: what counts as unsaved
// work. The sheet's tens of thousands of cells are not compared for it.
Json changedCells(const JsonRows& rows, const RemarkEdits& edits)
{
    Json changed = Json::object();
    if (edits.isEmpty())
        return changed;
    std::unordered_map<qint64, const Json*> byId;
    byId.reserve(rows.size());
    for (const Json& row : rows)
        byId.emplace(asInt(member(row, "admissionId")), &row);
    const RemarkEdits none;
    for (const Json& entry : edits.entries()) {
        const qint64 admissionId = asInt(member(entry, "admissionId"));
        const auto row = byId.find(admissionId);
        for (const auto& [key, text] : entry.items()) {
            if (key == "admissionId")
                continue;
            const QString typed = asText(text);
            if (row == byId.end() || remarksCurrent(none, *row->second, key.c_str()) != typed)
                changed[cellKey(admissionId, QString::fromStdString(key))] = typed.toStdString();
        }
    }
    return changed;
}

// The entries a save sends: one per edited student, in the order of the edits, with the
// edited keys and the texts the body holds for them.
JsonRows sentEntries(const Json& body)
{
    JsonRows entries;
    for (const Json& edited : member(body, "edited").is_array() ? body["edited"] : Json::array()) {
        const QString cell = asText(edited);
        const qint64 admissionId = cell.section('/', 0, 0).toLongLong();
        const std::string key = cell.section('/', 1).toStdString();
        auto student = std::find_if(entries.begin(), entries.end(),
                                    [admissionId](const Json& entry) { return asInt(member(entry, "admissionId")) == admissionId; });
        if (student == entries.end()) {
            entries.push_back(Json{{"admissionId", admissionId}});
            student = std::prev(entries.end());
        }
        (*student)[key] = asText(member(body, cell.toStdString())).toStdString();
    }
    return entries;
}

QCoro::Task<JsonRows> readRemarks(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    co_return co_await local.exams().remarksSheet(asInt(member(asked, "examHeldId")), asInt(member(asked, "classSectionId")));
}

}  // namespace

void RemarkEdits::set(qint64 admissionId, const QString& key, const QString& text)
{
    auto student = std::find_if(students_.begin(), students_.end(),
                                [admissionId](const auto& entry) { return entry.first == admissionId; });
    if (student == students_.end()) {
        students_.push_back({admissionId, {}});
        student = std::prev(students_.end());
    }
    auto& fields = student->second;
    auto field = std::find_if(fields.begin(), fields.end(), [&key](const auto& entry) { return entry.first == key; });
    if (field == fields.end())
        fields.push_back({key, text});
    else
        field->second = text;
}

std::optional<QString> RemarkEdits::value(qint64 admissionId, const QString& key) const
{
    for (const auto& [id, fields] : students_)
        if (id == admissionId)
            for (const auto& [fieldKey, text] : fields)
                if (fieldKey == key)
                    return text;
    return std::nullopt;
}

JsonRows RemarkEdits::entries() const
{
    JsonRows entries;
    for (const auto& [id, fields] : students_) {
        Json entry = Json::object();
        entry["admissionId"] = id;
        for (const auto& [key, text] : fields)
            entry[key.toStdString()] = text.toStdString();
        entries.push_back(std::move(entry));
    }
    return entries;
}

AddExamRemarksScreen::AddExamRemarksScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Add Exam Remarks"));
    column->addWidget(page);

    auto* criteria = new QWidget;
    criteriaBox_ = new QVBoxLayout(criteria);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), criteria, searchButton_));

    // The preset remarks the choice cells offer: what failed with "Try again".
    presetsFailure_ = new ChoiceFailure;
    presetsFailure_->setObjectName(QStringLiteral("presetsError"));
    page->addChild(presetsFailure_);

    QStringList headers{QStringLiteral("Reg. No"), QStringLiteral("Name")};
    for (const RemarkField& field : remarkFields())
        headers << field.label;
    table_ = new GridTable(headers, kRemarksNone);
    save_ = filledSaveButton(QStringLiteral("Save"));
    save_->hide();

    const QPointer<AddExamRemarksScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sheet;
    sheet.beforeSearch = kRemarksBeforeSearch;
    sheet.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        // The sheet is moved to the page as it shows, not copied with the answer.
        auto rows = std::make_shared<JsonRows>(co_await readRemarks(api, asked));
        co_return [self, rows] {
            if (!self)
                return;
            self->edits_->clear();
            self->rows_ = std::move(*rows);
            self->showSheet();
        };
    };
    sheet.count = [this] { return std::int64_t(rows_ ? rows_->size() : 0); };
    // Another user may have changed other cells since the sheet was read: those go back as
    // they stand now, cell by cell.
    sheet.reread = [api](Json listed) -> QCoro::Task<Json> {
        const JsonRows rows = co_await readRemarks(api, listed);
        co_return sheetBody(rows, RemarkEdits());
    };
    // The edited cells go for the sheet on screen, whatever the picker shows now.
    sheet.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        co_await local.exams().saveRemarks(asInt(member(listed, "examHeldId")), asInt(member(listed, "classSectionId")),
                                           sentEntries(body));
        co_return QString();
    };
    sheet.editing.body = [this] { return body(); };
    // The sheet as loaded is the rows kept, without the edits: made when a save goes over it,
    // not as a sheet of thousands of cells shows.
    sheet.editing.loaded = [this] { return rows_ ? sheetBody(*rows_, RemarkEdits()) : sheetBody(JsonRows(), RemarkEdits()); };
    sheet.editing.unsaved = [this] { return rows_ ? changedCells(*rows_, *edits_) : Json::object(); };
    sheet.editing.check = [this] {
        return edits_->isEmpty() ? FieldErrors{{QStringLiteral("entries"), QStringLiteral("Nothing was changed.")}}
                                 : FieldErrors{};
    };
    sheet.editing.keepTyped = [this](const Json& typed, const Json&) { keepTyped(typed); };
    // The question names a cell by its student and remark.
    sheet.editing.texts.label = [self](const std::string& key) {
        const QString cell = QString::fromStdString(key);
        const qint64 admissionId = cell.section('/', 0, 0).toLongLong();
        const QString field = cell.section('/', 1);
        QString label = field;
        for (const RemarkField& remark : remarkFields())
            if (field == QString::fromLatin1(remark.key))
                label = remark.label;
        if (self && self->rows_)
            for (const Json& row : *self->rows_)
                if (asInt(member(row, "admissionId")) == admissionId)
                    return asText(member(row, "name")) + QStringLiteral(": ") + label;
        return label;
    };
    sheet.editing.savedMessage = QStringLiteral("Remarks for Students saved successfully.");
    searched_ = new SearchedRecord(table_, std::move(sheet));
    searched_->editor()->setSaveButton(save_);
    page->addChild(new SectionCard(QStringLiteral("Student Remarks List"), searched_, save_));
}

void AddExamRemarksScreen::start()
{
    CriteriaPicker::Options options;
    options.showClass = true;
    options.showSection = true;
    options.showExam = true;
    // A change of the criteria only redraws: the rows stay until the next search.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
    runDetached(loadPresets());
}

std::optional<AddExamRemarksScreen::Sheet> AddExamRemarksScreen::sheet() const
{
    const Json& listed = searched_->listed();
    if (!rows_ || !listed.is_object())
        return std::nullopt;
    return Sheet{asInt(member(listed, "examHeldId")), asInt(member(listed, "classSectionId"))};
}

QCoro::Task<void> AddExamRemarksScreen::loadPresets()
{
    const QPointer<AddExamRemarksScreen> self(this);
    co_await loadRemarkPresets(presetsFailure_, api_, [self](QStringList texts) {
        if (!self)
            return;
        self->presets_ = texts;
        self->offered_ = remarkChoices(texts, QString());
        // The choice cells offer the presets: drawn again once, when they arrive.
        if (self->rows_ && !self->rows_->empty())
            self->showSheet();
    });
}

void AddExamRemarksScreen::showSheet()
{
    if (!rows_)
        return;
    save_->setVisible(!rows_->empty());
    // A student's cells are made from the sheet the page keeps when the row is shown or asked
    // for: a class of thousands is laid out in the time of the rows in sight.
    const QPointer<AddExamRemarksScreen> self(this);
    const int fields = int(remarkFields().size());
    table_->setRowSource(int(rows_->size()), [self, fields](int index) -> GridTable::Row {
        if (!self || !self->rows_ || index < 0 || index >= int(self->rows_->size()))
            return {};
        const Json& row = (*self->rows_)[std::size_t(index)];
        GridTable::Row line{asText(member(row, "registrationNo")), asText(member(row, "name"))};
        line.reserve(std::size_t(2 + fields));
        for (int field = 0; field < fields; ++field)
            line.push_back(self->remarkCell(index, field));
        return line;
    });
}

// One remark of a student, drawn in its cell: a preset chosen, or a text typed. What the user
// gives goes into the edits and the cell shows it again.
TableCell AddExamRemarksScreen::remarkCell(int index, int fieldIndex) const
{
    const Json& row = (*rows_)[std::size_t(index)];
    const RemarkField& field = remarkFields()[std::size_t(fieldIndex)];
    const qint64 admissionId = asInt(member(row, "admissionId"));
    const QString& key = remarkKeys()[fieldIndex];
    const QString current = remarksCurrent(*edits_, row, field.key);
    const QString student = asText(member(row, "name"));
    const QPointer<AddExamRemarksScreen> self(const_cast<AddExamRemarksScreen*>(this));
    const std::shared_ptr<RemarkEdits> edits = edits_;
    const int column = 2 + fieldIndex;
    // Kept in the edits, then shown in the cell while the sheet of the row is still on screen.
    const auto keep = [self, edits, admissionId, key, index, fieldIndex, column](const QString& text) {
        edits->set(admissionId, key, text);
        if (self && self->rows_ && index < int(self->rows_->size())
            && asInt(member((*self->rows_)[std::size_t(index)], "admissionId")) == admissionId)
            self->table_->setCell(index, column, self->remarkCell(index, fieldIndex));
    };
    if (field.choice)
        return choiceCell({.text = current,
                           .choices = current.isEmpty() || offered_.contains(current) ? offered_
                                                                                      : remarkChoices(presets_, current),
                           .name = field.label,
                           .width = int(kRemarksChoiceWidth),
                           .objectName = field.label,
                           .onChosen = keep,
                           .record = student});
    const bool wide = key == QStringLiteral("remarks");
    return typedTextCell({.text = current,
                          .name = field.label,
                          .width = int(wide ? kRemarksTextWidth : kRemarksAttendanceWidth),
                          .objectName = field.label,
                          .maxLength = kRemarksMaxLength,
                          .onTyped = [keep](const QString& text) -> std::optional<QString> {
                              keep(text);
                              return std::nullopt;
                          },
                          .record = student});
}

void AddExamRemarksScreen::search()
{
    const Criteria chosen = criteria_;
    if (!chosen.examHeldId || !chosen.classSectionId) {
        showSnack(this, QStringLiteral("Choose the campus, class, section, exam and month."), true);
        return;
    }
    searched_->search(Json{{"examHeldId", *chosen.examHeldId}, {"classSectionId", *chosen.classSectionId}});
}

Json AddExamRemarksScreen::body() const { return rows_ ? sheetBody(*rows_, *edits_) : sheetBody(JsonRows(), *edits_); }

void AddExamRemarksScreen::keepTyped(const Json& typed)
{
    for (const Json& edited : member(typed, "edited").is_array() ? typed["edited"] : Json::array()) {
        const QString cell = asText(edited);
        edits_->set(cell.section('/', 0, 0).toLongLong(), cell.section('/', 1), asText(member(typed, cell.toStdString())));
    }
    showSheet();
}

}  // namespace zorvane
