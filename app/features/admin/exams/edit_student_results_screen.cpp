/*
 * Finds one student's result for one exam by registration number and lets marks and remarks be
 * edited and saved together. search() passes the criteria to the SearchedRecord, whose read
 * callback splits the reply into marks_, remarks_ and addRemarks_, keeps the reply itself in
 * result_ and calls showResult(). Cells and fields write straight into that state.
 * StudentResultForm builds the body for the screen and for a reread alike, so the two can be
 * compared, and studentResultRequest() cuts it down to what is sent. Marks lines and the reply's
 * "results" share one order, and indexes tie them together. Remark presets load separately and may
 * come before or after a result.
 */
#include "features/admin/exams/edit_student_results_screen.h"

#include "core/endpoints/exams_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/exams/result_fields.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/flow_layout.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/grid_table.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/searched_record.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/typed_cells.h"

#include <QCheckBox>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

constexpr double kStudentMarksWidth = 100;
// Must stay the position of "Marks" in the table's headings and in the rows showMarks() builds,
// since single cells are redrawn by this number.
constexpr int kStudentMarksColumn = 1;
constexpr double kStudentRemarkWidth = 200;
constexpr double kStudentRemarksWideWidth = 320;

const QString kStudentNoResults = QStringLiteral("No result entered for this exam.");
const QString kStudentNotANumber = QStringLiteral("Enter a valid Number.");

QCoro::Task<Json> readResult(PageApi api, Json asked)
{
    AdminApi local = apiIn(api);
    Json reply = co_await local.exams().studentResults(asInt(member(asked, "examHeldId")), asText(member(asked, "regNo")),
                                                      asInt(member(asked, "campusId")));
    // No "results" (absent or null) is a student without results: the card still opens, so
    // the remarks can be kept. A "results" that is not a list of objects is a failure.
    (void)rowsOf(reply, "results");
    co_return reply;
}

// The prefix lets the remarks lie flat in the body beside "marks" and "addRemarks" without
// clashing, so each can be compared by its own key. The key "remarks" becomes "remarks.remarks".
std::string remarkKey(const std::string& key) { return "remarks." + key; }

// A result as the page holds it: a marks line per subject and the remark texts.
struct StudentResultForm {
    // Shared with the cells that edit them, so a callback from an older table still has a valid
    // line to write to.
    std::vector<std::shared_ptr<EditStudentResultsScreen::MarksLine>> marks;
    std::map<std::string, QString> remarks;
    bool addRemarks = false;

    static StudentResultForm of(const Json& reply)
    {
        StudentResultForm form;
        for (const Json& row : rowsOf(reply, "results")) {
            auto line = std::make_shared<EditStudentResultsScreen::MarksLine>();
            line->resultId = asInt(member(row, "id"));
            line->text = markFieldText(row);
            form.marks.push_back(std::move(line));
        }
        // Without a remark object each text starts empty and the box starts unticked; with one,
        // even an object of empty texts, the box starts ticked.
        const Json& remark = member(reply, "remark");
        for (const RemarkField& field : remarkFields())
            form.remarks[field.key] = remark.is_object() ? asText(member(remark, field.key)) : QString();
        form.addRemarks = remark.is_object();
        return form;
    }

    Json body(qint64 admissionId) const
    {
        Json body = Json::object();
        body["admissionId"] = admissionId;
        Json entries = Json::array();
        // Marks left empty or unreadable are written here too, so the body lists every line. Which
        // entries are filed is decided later, in studentResultRequest().
        for (const auto& line : marks)
            entries.push_back(markEntry("resultId", line->resultId, line->text));
        body["marks"] = std::move(entries);
        body["addRemarks"] = addRemarks;
        // The remark texts are written even while the box is unticked. This keeps the keys of
        // every body the same, so a comparison meets a changed text and not a missing key.
        for (const RemarkField& field : remarkFields()) {
            // Looked up with find() because the method is const and operator[] would insert; a
            // missing text is written as an empty one.
            const auto text = remarks.find(field.key);
            body[remarkKey(field.key)] = (text == remarks.end() ? QString() : text->second).toStdString();
        }
        return body;
    }
};

// What a save sends for a body: the marks filed and, while ticked, all eleven remarks.
Json studentResultRequest(const Json& body, qint64 examHeldId)
{
    Json request = Json::object();
    request["admissionId"] = asInt(member(body, "admissionId"));
    request["examHeldId"] = examHeldId;
    Json marks = Json::array();
    // Entries that filesMark() turns down are left out of the request altogether, so the list sent
    // can be shorter than the list on screen.
    for (const Json& entry : rowsOf(body, "marks"))
        if (filesMark(entry))
            marks.push_back(entry);
    request["marks"] = std::move(marks);
    // While unticked, the request has no "remarks" key at all, which differs from sending empty
    // texts.
    if (flagOf(body, "addRemarks")) {
        Json remarks = Json::object();
        // The prefix is taken off again here: "remarks.confid" in the body goes out as "confid"
        // inside the remarks object.
        for (const RemarkField& field : remarkFields())
            remarks[field.key] = asText(member(body, remarkKey(field.key))).toStdString();
        request["remarks"] = std::move(remarks);
    }
    return request;
}

}  // namespace

EditStudentResultsScreen::EditStudentResultsScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Edit Student Result"));
    column->addWidget(page);

    auto* form = new QWidget;
    auto* grid = new FormGrid(form);
    auto* pickerBox = new QWidget;
    // Empty until start() adds the picker, which needs the api handle.
    criteriaBox_ = new QVBoxLayout(pickerBox);
    criteriaBox_->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(pickerBox, FormSpan::Full);
    regNo_ = new AppTextField(QStringLiteral("Student's Reg. No."));
    regNo_->setObjectName(QStringLiteral("regNo"));
    regNo_->setInputName(QStringLiteral("Student's Reg. No."));
    regNo_->setPlaceholderText(QStringLiteral("student registration no"));
    // Return in the number searches, as the button does.
    connect(regNo_, &AppTextField::submitted, this, [this] { search(); });
    grid->addWidget(regNo_);
    searchButton_ = new SearchButton(QStringLiteral("Search"), [this] { search(); });
    page->addChild(new SectionCard(QStringLiteral("Select Criteria"), form, searchButton_));

    // The preset remarks the choice cells offer: what failed with "Try again".
    presetsFailure_ = new ChoiceFailure;
    presetsFailure_->setObjectName(QStringLiteral("presetsError"));
    page->addChild(presetsFailure_);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    table_ = new GridTable({QStringLiteral("Subject"), QStringLiteral("Marks"), QStringLiteral("Total")},
                           kStudentNoResults);
    bodyColumn->addWidget(table_);
    addRemarksBox_ = new QCheckBox(QStringLiteral("Add Exam Remarks"));
    // Unticking only hides the fields. The typed texts stay in remarks_, so ticking the box again
    // brings them back. The handler uses remarksArea_, which is created a few lines below, so the
    // box must not be toggled before then.
    connect(addRemarksBox_, &QCheckBox::toggled, this, [this](bool on) {
        addRemarks_ = on;
        remarksArea_->setVisible(on);
    });
    bodyColumn->addWidget(addRemarksBox_);
    remarksArea_ = new QWidget;
    remarksArea_->setObjectName(QStringLiteral("remarkFields"));
    // The layout belongs to the widget it is built on; showRemarkFields() reaches it again through
    // layout().
    new FlowLayout(remarksArea_, int(FormGrid::kSpacing), int(FormGrid::kSpacing));
    remarksArea_->hide();
    bodyColumn->addWidget(remarksArea_);
    save_ = filledSaveButton(QStringLiteral("Save"));
    resultCard_ = new SectionCard(QString(), body, save_);

    const QPointer<EditStudentResultsScreen> self(this);
    const PageApi api = api_;
    SearchedRecord::Options sought;
    sought.read = [self, api](Json asked) -> QCoro::Task<std::function<void()>> {
        Json reply = co_await readResult(api, asked);
        co_return [self, reply = std::move(reply)] {
            if (!self)
                return;
            // All four members are replaced before showResult() runs, because it reads them
            // together: marks_ from one reply beside result_ from another would put marks next to
            // the wrong subjects.
            StudentResultForm form = StudentResultForm::of(reply);
            self->marks_ = std::move(form.marks);
            self->remarks_ = std::move(form.remarks);
            self->addRemarks_ = form.addRemarks;
            self->result_ = reply;
            self->showResult();
        };
    };
    sought.count = [this] { return std::int64_t(marks_.size()); };
    // Another user may have corrected another subject or remark since the result was read:
    // that goes back as it stands now, subject by subject and remark by remark.
    sought.reread = [api](Json listed) -> QCoro::Task<Json> {
        const Json reply = co_await readResult(api, listed);
        // The admission id comes from the fresh reply, and the body is built by the same form as
        // the one on screen, so differences come from the data and not from the format.
        co_return StudentResultForm::of(reply).body(asInt(member(reply, "admissionId")));
    };
    // The result goes for the exam held it was read for, whatever the picker shows now.
    sought.send = [api](Json listed, Json body) -> QCoro::Task<QString> {
        AdminApi local = apiIn(api);
        co_await local.exams().saveStudentResults(studentResultRequest(body, asInt(member(listed, "examHeldId"))));
        co_return QString();
    };
    sought.editing.body = [this] { return this->body(); };
    sought.editing.check = [this] { return check(); };
    sought.editing.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    sought.editing.keepTyped = [this](const Json& typed, const Json& before) { keepTyped(typed, before); };
    sought.editing.lists = {entriesById("marks", "resultId")};
    // Turns a body key into the name a user knows: a prefixed remark key gives that field's label,
    // and whatever is neither a remark nor the tick counts as marks.
    sought.editing.texts.label = [](const std::string& key) {
        for (const RemarkField& field : remarkFields())
            if (key == remarkKey(field.key))
                return field.label;
        return key == "addRemarks" ? QStringLiteral("Add Exam Remarks") : QStringLiteral("Marks");
    };
    sought.editing.savedMessage = QStringLiteral("Result records modified successfully.");
    searched_ = new SearchedRecord(resultCard_, std::move(sought));
    searched_->prompt()->hide();
    searched_->editor()->setSaveButton(save_);
    page->addChild(searched_);
}

void EditStudentResultsScreen::start()
{
    CriteriaPicker::Options options;
    options.showExam = true;
    // A change of the criteria only redraws: the loaded result stays.
    picker_ = new CriteriaPicker(*api_, campusesOf(this), criteria_, [] {}, options);
    criteriaBox_->addWidget(picker_);
    // Runs detached, so the criteria can be used while the presets are still on their way.
    runDetached(loadPresets());
}

std::optional<Json> EditStudentResultsScreen::result() const
{
    // result_ keeps the last reply even when the editor no longer counts as loaded, so the
    // editor's state decides whether callers get it.
    return searched_->editor()->isLoaded() ? result_ : std::nullopt;
}

QCoro::Task<void> EditStudentResultsScreen::loadPresets()
{
    const QPointer<EditStudentResultsScreen> self(this);
    co_await loadRemarkPresets(presetsFailure_, api_, [self](QStringList texts) {
        if (!self)
            return;
        self->presets_ = texts;
        // Presets that come after a result need the choice fields built again to offer them; texts
        // typed meanwhile survive because they live in remarks_. Presets that come first are
        // simply kept for showResult() to use.
        if (self->result_)
            self->showRemarkFields();
    });
}

void EditStudentResultsScreen::showResult()
{
    if (!result_)
        return;
    resultCard_->titleLabel()->setText(asText(member(*result_, "registrationNo")) + QStringLiteral(" - ")
                                       + asText(member(*result_, "name")));
    showMarks();
    {
        // The tick is set from addRemarks_, so its own signal is held back. The toggled handler
        // then does not run, which is why the visibility of the remarks area is set by hand right
        // after.
        const QSignalBlocker quiet(addRemarksBox_);
        addRemarksBox_->setChecked(addRemarks_);
    }
    remarksArea_->setVisible(addRemarks_);
    showRemarkFields();
}

void EditStudentResultsScreen::showMarks()
{
    std::vector<GridTable::Row> rows;
    // Dereferences result_ without a check, so it may be called only once a result is there;
    // showResult() makes sure of that.
    const JsonRows results = rowsOf(*result_, "results");
    // Both lists are walked by one index, and the double bound keeps a shorter one from being read
    // past its end.
    for (std::size_t i = 0; i < results.size() && i < marks_.size(); ++i) {
        const Json& row = results[i];
        // A null total leaves the cell blank, so an unknown maximum does not look like a number.
        const Json& total = member(row, "totalMarks");
        const QString subject = asText(member(row, "subject"));
        rows.push_back(movedRow(subject, marksCell(int(i), subject), total.is_null() ? QString() : markText(asNum(total))));
    }
    table_->setRows(std::move(rows));
}

// A subject's marks field, drawn in its cell, with its message under it.
TableCell EditStudentResultsScreen::marksCell(int index, const QString& subject) const
{
    // The index must lie within marks_. The line is captured by pointer as well as by index, so
    // the typing callback can tell whether the row still belongs to it.
    const std::shared_ptr<MarksLine> line = marks_[std::size_t(index)];
    const QPointer<EditStudentResultsScreen> self(const_cast<EditStudentResultsScreen*>(this));
    return typedTextCell({.text = line->text,
                          .name = QStringLiteral("Marks"),
                          .width = int(kStudentMarksWidth),
                          .error = line->error,
                          .objectName = QStringLiteral("Marks"),
                          .hint = QStringLiteral("A = absent"),
                          .onTyped = [self, line, index, subject](const QString& text) -> std::optional<QString> {
                              // The text is stored before the cell is rebuilt, because the new
                              // cell is made from the line. If another result has taken the row,
                              // only the old line changes and the table is left alone. Returning
                              // the line's error keeps its message in place while typing, until
                              // showErrors() changes it.
                              line->text = text;
                              if (self && index < int(self->marks_.size()) && self->marks_[std::size_t(index)] == line)
                                  self->table_->setCell(index, kStudentMarksColumn, self->marksCell(index, subject));
                              return line->error;
                          },
                          .record = subject});
}

void EditStudentResultsScreen::showRemarkFields()
{
    QLayout* flow = remarksArea_->layout();
    // Old fields are removed first, or each redraw would add a second set. takeAt() hands over the
    // item but not its widget, so both are deleted, the widget first because it is reached through
    // the item. This must not be called from a signal of one of these fields, since it would
    // delete the sender.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const RemarkField& field : remarkFields()) {
        const std::string key = field.key;
        // The sheet's header keeps its old spelling; here the field reads as a word.
        const QString label = key == "confid" ? QStringLiteral("Confidence") : field.label;
        // Starts from the kept text, so a rebuild loses no edits; a key that is missing is added
        // with an empty text.
        const QString current = remarks_[key];
        if (field.choice) {
            flow->addWidget(remarkChoiceBox(label, true, kStudentRemarkWidth, presets_, current,
                                            [this, key](const QString& text) { remarks_[key] = text; }));
            continue;
        }
        auto* edit = new AppTextField(label);
        edit->setObjectName(label);
        edit->setInputName(label);
        edit->setText(current);
        connect(edit, &AppTextField::textEdited, this, [this, key](const QString& text) { remarks_[key] = text; });
        flow->addWidget(new FieldBox(key == "remarks" ? kStudentRemarksWideWidth : kStudentRemarkWidth, edit));
    }
}

void EditStudentResultsScreen::search()
{
    const Criteria chosen = criteria_;
    // Spaces around the number are dropped, so " 1042 " searches for "1042" and a field of spaces
    // alone counts as empty.
    const QString regNo = regNo_->text().trimmed();
    if (!chosen.examHeldId || !chosen.campusId || regNo.isEmpty()) {
        showSnack(this, QStringLiteral("Choose the campus, exam, month and enter the registration no."), true);
        return;
    }
    searched_->search(Json{{"examHeldId", *chosen.examHeldId}, {"regNo", regNo.toStdString()}, {"campusId", *chosen.campusId}});
}

Json EditStudentResultsScreen::body() const
{
    // Before the first result there is no admission id to write, so the body is an empty object.
    if (!result_)
        return Json::object();
    StudentResultForm form;
    // Copies the pointers and not the lines; the form only reads them while it builds the JSON.
    form.marks = marks_;
    form.remarks = remarks_;
    form.addRemarks = addRemarks_;
    return form.body(asInt(member(*result_, "admissionId")));
}

FieldErrors EditStudentResultsScreen::check() const
{
    FieldErrors errors;
    // Reports every unreadable mark, not just the first. The key is the result id as text, so a
    // bad mark in result 57 is filed under "57", which is what showErrors() looks for.
    for (const std::shared_ptr<MarksLine>& line : marks_)
        if (TypedMark::read(line->text).kind == TypedMark::Kind::Unreadable)
            errors.append({QString::number(line->resultId), kStudentNotANumber});
    return errors;
}

void EditStudentResultsScreen::showErrors(const FieldErrors& errors)
{
    const JsonRows results = result_ ? rowsOf(*result_, "results") : JsonRows();
    // Goes over every line and not over the errors, so a line without a message this time loses
    // its old one. When several messages carry the same id, the first is shown.
    for (std::size_t i = 0; i < marks_.size(); ++i) {
        const std::shared_ptr<MarksLine>& line = marks_[i];
        std::optional<QString> error;
        for (const auto& [key, message] : errors)
            if (key == QString::number(line->resultId)) {
                error = message;
                break;
            }
        if (error == line->error)
            continue;
        // Set before the redraw, because marksCell() takes the message from the line. The bounds
        // below skip the redraw when the table or the reply has no such row, and the message is
        // still kept.
        line->error = error;
        // Only the lines whose message changed are drawn again.
        if (i < results.size() && int(i) < table_->rowCount())
            table_->setCell(int(i), kStudentMarksColumn, marksCell(int(i), asText(member(results[i], "subject"))));
    }
}

// Runs over freshly read state and puts back only what differs from the earlier load. If one mark
// was loaded as 40 and typed as 45, while another user changed a second from 30 to 35, the sheet
// ends up with 45 and 35: the second was not typed, so its fresh value stays.
void EditStudentResultsScreen::keepTyped(const Json& typed, const Json& loadedBefore)
{
    QMap<qint64, Json> before;
    for (const Json& entry : rowsOf(loadedBefore, "marks"))
        before.insert(asInt(member(entry, "resultId")), entry);
    for (const Json& entry : rowsOf(typed, "marks")) {
        const qint64 resultId = asInt(member(entry, "resultId"));
        // An id missing from the earlier load gives a null value, which equals no entry, so its
        // typed mark counts as changed. A typed mark whose result is gone from the fresh lines
        // finds no match in the loop below and is dropped.
        if (before.value(resultId) == entry)
            continue;
        for (const std::shared_ptr<MarksLine>& line : marks_)
            if (line->resultId == resultId)
                line->text = markEntryText(entry);
    }
    for (const RemarkField& field : remarkFields()) {
        const std::string key = remarkKey(field.key);
        // Remarks follow the same rule one text at a time, so an edited remark does not carry the
        // untouched ones back over newer texts.
        if (member(typed, key) != member(loadedBefore, key))
            remarks_[field.key] = asText(member(typed, key));
    }
    if (member(typed, "addRemarks") != member(loadedBefore, "addRemarks"))
        addRemarks_ = flagOf(typed, "addRemarks");
    // Only the state has changed up to here; the table, the tick and the remark fields are drawn
    // from it once, after all typed values are back.
    showResult();
}

}  // namespace zorvane
