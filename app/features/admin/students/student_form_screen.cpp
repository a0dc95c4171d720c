/*
 * Builds the tabbed form that adds or edits a student, and the screen around it that loads the
 * data, saves it and closes. StudentForm first copies the stored record into plain members, then
 * builds its four tabs as they are needed; body() joins widgets and members into one JSON object,
 * and for a tab not built yet it uses the values its fields would start with. A save builds the
 * missing tabs, validates, and then just emits saveRequested. StudentFormScreen answers by setting
 * the picked pictures aside in a SaveWork and pressing its RecordEditor, whose callbacks load the
 * form, send the record and then upload the pictures under the record's id. Once that is through,
 * finishSave() reports the result, removes the application the student came from, if there was
 * one, and closes.
 */
#include "features/admin/students/student_form_screen.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/outside_text.h"
#include "shared/admin_ui/status_lines.h"

#include "core/endpoints/students_api.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "features/admin/router.h"
#include "features/admin/students/student_pictures_block.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/accessible_parts.h"
#include "theme/icons.h"
#include "theme/keyboard.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace zorvane {

namespace {

constexpr int kMaxFormWidth = 1000;
constexpr int kMobileMinCell = 150;
constexpr int kButtonGap = 8;
constexpr int kYearDigits = 4;
// Stands for "F (Free)" in the fee group list, among the ids of real groups. The handler in
// addFeeChoices() sets free_ by comparing with it, so it must not equal the id of a real group.
constexpr int kFreeGroup = -2;
constexpr int kMobileRows = 6;  // the mobile rows the form shows

// The space at the end of this text and the next is needed: the reason for the failure is appended
// straight after it.
const QString kFeeTypesFailed = QStringLiteral("The fee types could not be loaded. ");
const QString kDriversFailed = QStringLiteral("The drivers could not be loaded. ");
const QString kNoDateOfBirth = QStringLiteral("Choose the date of birth");

// One row of the length table. Both bounds are inclusive and count the trimmed text. An empty text
// is not measured against min; whether it passes depends on the field being required.
struct LimitRow {
    const char* key;
    const char* label;
    int min;
    int max;
};

// Every text key with a limit of its own; every other key is checked against (0, 1000).
const LimitRow kLimits[] = {
    {"name", "Student name", 3, 40},
    {"domicile", "Domicile", 3, 20},
    {"studentCnic", "Student's CNIC", 7, 17},
    {"nationality", "Nationality", 3, 15},
    {"motherTongue", "Mother Tongue", 3, 15},
    {"liveWith", "Live with", 3, 15},
    {"religion", "Religion", 3, 15},
    {"games", "Games", 3, 50},
    {"lastInstitution", "Last Institution Attended", 0, 50},
    {"remarks", "Notes", 0, 50},
    {"fatherName", "Father's Name", 3, 170},
    {"cnic", "CNIC No.", 7, 17},
    {"fatherQualification", "Father Qualification", 0, 50},
    {"fatherProfession", "Father Profession", 0, 50},
    {"fatherNatureOfJob", "Father Nature of Job", 0, 30},
    {"fatherDepartment", "Father Department", 0, 30},
    {"motherName", "Mother's Name", 3, 30},
    {"motherQualification", "Mother Qualification", 0, 30},
    {"motherProfession", "Mother Profession", 0, 30},
    {"guardianName", "Guardian Name", 0, 40},
    {"stdRelation", "Student Relation with Guardian", 0, 15},
    {"postalAddress", "Postal address", 3, 50},
    {"address", "Permenant address", 3, 50},
    {"email", "Email", 7, 37},
    {"transport.tripNumber", "Trip", 0, 10},
    {"previousEducation.board", "Board Name", 3, 30},
    {"previousEducation.group", "Group", 2, 30},
    {"previousEducation.regNo", "Board Reg. No.", 3, 17},
    {"previousEducation.grade", "Grade", 0, 3},
    {"previousEducation.rollNo", "Roll No", 0, 10},
    {"previousEducation.session", "Session", 3, 10},
};

std::string utf8(const QString& text) { return text.toStdString(); }

// Writes a date as its midnight in local time, so 5 March 2024 becomes "2024-03-05T00:00:00.000".
// An unset or invalid date becomes JSON null, not an empty string.
Json dateOrNull(const QDate& date)
{
    return date.isValid() ? Json(utf8(formDateTimeText(QDateTime(date, QTime(0, 0))))) : Json(nullptr);
}

// "dd/MM/yyyy" exactly, else an ISO date or date-time: stored transport dates come both ways.
QDate transportDate(const Json& value)
{
    const QString text = asText(value);
    static const QRegularExpression dayFirst(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const auto m = dayFirst.match(text);
    // A text in this shape is settled here even when the day does not exist: "31/02/2024" gives an
    // invalid QDate, which the form treats as no date.
    if (m.hasMatch())
        return QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (text.isEmpty())
        return {};
    return writtenDay(value).value_or(QDate());
}

// Places a widget across the full width of the grid and hands it back, so a caller can place it
// and keep the pointer in one expression, as addFeeChoices() does for discountLine_.
QWidget* whole(QWidget* w, FormGrid* grid)
{
    grid->addWidget(w, FormSpan::Full);
    return w;
}

QLabel* groupTitle(const QString& text)
{
    auto* label = kit::plainLabel(text, nullptr);
    kit::setText(label, TextRole::TitleMedium, ColorRole::OnSurface, 700);
    return label;
}

// Caps typing at a field's maximum, while a longer stored text loads whole and may only get
// shorter (QLineEdit lets any edit through once its text counts as invalid).
class CappedLength : public QValidator {
public:
    CappedLength(int max, QObject* parent) : QValidator(parent), max_(max), allowed_(max) {}
    // Raises the bound to the length of the text about to be shown. With a maximum of 40, a stored
    // text of 55 characters sets it to 55, while one of 12 leaves it at 40.
    void loaded(const QString& text) { allowed_ = qMax(max_, int(text.size())); }
    State validate(QString& input, int&) const override
    {
        if (input.size() > allowed_)
            return Invalid;
        // Tightens the bound as the text shrinks. After a stored 55 characters are cut to 50, the
        // bound is 50 and typing back up to 52 is refused; it stops falling at max_.
        allowed_ = qMax(max_, int(input.size()));
        return Acceptable;
    }

private:
    int max_;
    // Mutable because QValidator declares validate() const, yet the bound has to follow each
    // accepted text.
    mutable int allowed_;
};

// The caption of a body key, for the question asked when another user changed it too.
QString studentLabelOf(const std::string& key)
{
    static const QHash<QString, QString> labels{
        {"registrationNo", "Registration No"}, {"name", "Name"},
        {"gender", "Gender"},                 {"dob", "Date of Birth"},
        {"admissionDate", "Admission Date"},  {"classSectionId", "Class"},
        {"sessionId", "Session"},             {"feeFree", "Fee"},
        {"freeReason", "Free reason"},        {"exemptLateFee", "Exempt late fee"},
        {"discounts", "Discount Fee"},        {"transport", "Transport"},
        {"previousEducation", "Previous education"}, {"fatherName", "Father Name"},
        {"fatherAlive", "Father alive"},      {"cnic", "CNIC"},
        {"motherName", "Mother Name"},        {"guardianName", "Guardian Name"},
        {"address", "Address"},               {"postalAddress", "Postal Address"},
        {"email", "Email"},                   {"mobiles", "Mobile numbers"},
    };
    const QString name = QString::fromStdString(key);
    // A key without a caption, such as "domicile", is shown as the key itself.
    return labels.value(name, name);
}

// The lists of a student that merge entry by entry with another user's save: a mobile number
// is the holder's relation's ("Father", "Mother"), else the holder's; a discount its fee type's.
EntryLists studentEntryLists(std::shared_ptr<const IdTextMap> feeTypes)
{
    ListEntries mobiles;
    mobiles.key = "mobiles";
    // The number is no part of the identity: when the father's number changes, the entry is still
    // the father's, so it is matched with the other user's version of it. The holder's name stands
    // in when the relation is blank.
    mobiles.identity = [](const Json& entry) {
        const QString relation = asText(member(entry, "relation")).trimmed();
        return relation.isEmpty() ? asText(member(entry, "holder")) : relation;
    };
    ListEntries discounts = entriesById("discounts", "feeTypeId");
    // Holds the shared map rather than a copy of its contents. The screen overwrites that map in
    // place when fee types arrive, so a name is looked up in the latest list; an id it lacks, say
    // 7, reads "Fee type 7".
    discounts.name = [feeTypes](const Json& entry) {
        const qint64 id = asInt(member(entry, "feeTypeId"));
        return feeTypes->value(id, QStringLiteral("Fee type %1").arg(id));
    };
    return {mobiles, discounts};
}

}  // namespace

// Finds the row by exact key. A key without a row gets a default TextLimit, and hasLimit, which
// may be null, tells the two cases apart: text() caps typing for listed keys alone, while
// checkLength() applies the default as well.
TextLimit textLimitOf(const QString& key, bool* hasLimit)
{
    for (const LimitRow& row : kLimits)
        if (key == QLatin1String(row.key)) {
            if (hasLimit)
                *hasLimit = true;
            return {QString::fromUtf8(row.label), row.min, row.max};
        }
    if (hasLimit)
        *hasLimit = false;
    return {};
}

// Emptiness is decided before length, so the optional "domicile" may stay blank although its
// minimum is 3, while "Ab" there is refused as too short. Sizes are QString units after trimming,
// so a character outside the basic Unicode plane counts as two.
std::optional<QString> checkLength(const QString& key, const QString& label, const QString& value, bool required)
{
    const QString text = value.trimmed();
    if (text.isEmpty())
        return required ? std::optional<QString>(Validators::kRequired) : std::nullopt;
    const TextLimit limit = textLimitOf(key);
    if (text.size() > limit.max)
        return label + QStringLiteral(" is too long (%1 characters at most)").arg(limit.max);
    if (text.size() < limit.min)
        return label + QStringLiteral(" is too short (%1 characters at least)").arg(limit.min);
    return std::nullopt;
}

// Gives the index of the tab a key's field stands on, in the order makeTabs() adds them. Keys not
// listed here, such as "name" or "photoYear", belong to the first tab. Both save() and
// showServerErrors() choose the tab to open by it, so a field moved to another tab must be moved
// here too.
int tabOfErrorKey(const QString& key)
{
    static const QStringList academic{"classSectionId", "sessionId", "freeReason", "discounts", "admissionDate"};
    static const QStringList parent{"fatherName", "cnic", "fatherQualification", "fatherProfession",
                                    "fatherNatureOfJob", "fatherDepartment", "motherName", "motherQualification",
                                    "motherProfession", "guardianName", "stdRelation"};
    static const QStringList contacts{"postalAddress", "address", "officeTelephone", "residenceTelephone", "email",
                                      "mobiles"};
    if (academic.contains(key) || key.startsWith(QStringLiteral("transport.")) ||
        key.startsWith(QStringLiteral("previousEducation.")))
        return 1;
    if (parent.contains(key))
        return 2;
    if (contacts.contains(key))
        return 3;
    return 0;
}

// Writes local time to the millisecond with no zone offset in the text. An invalid value would
// give an empty string, so callers test for validity first and write null instead.
QString formDateTimeText(const QDateTime& value)
{
    return value.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

// ---- StudentForm ---------------------------------------------------------------------------------

StudentForm::StudentForm(AdminApi api, Setup setup, QWidget* parent)
    : QWidget(parent), api_(std::move(api)), s_(std::move(setup))
{
    editing_ = s_.student.has_value();
    // Has to run after editing_ is set, which it reads, and before any tab is built, because the
    // date fields, dropdowns and checkboxes take their first values from the members it fills.
    takeStudent();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int inset = Dims::of(ScreenClass::Desktop).sectionPadding;

    auto* title = kit::plainLabel(editing_ ? QStringLiteral("Edit student") : QStringLiteral("Add student"), this);
    title->setObjectName(QStringLiteral("form-title"));
    setTextStyle(title, TextRole::HeadlineSmall);
    title->setContentsMargins(inset, inset, inset, 0);
    column->addWidget(title);

    makeTabs(inset);
    column->addWidget(tabs_, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    column->addLayout(actionBar(inset));

    connect(cancel_, &QPushButton::clicked, this, &StudentForm::leaveRequested);
    refreshAcademic();
}

// Copies the parts of the record that do not live in text fields: choices, flags, dates and the
// driver. Text fields get theirs from initialText() instead. Because these members are filled up
// front, body() can answer for a tab that was never opened.
void StudentForm::takeStudent()
{
    const Json raw = editing_ ? s_.student->raw : Json::object();
    if (editing_) {
        const StudentDetail& st = *s_.student;
        // A blank gender leaves gender_ unset, so the dropdown starts without a choice and save()
        // asks for one.
        if (!st.str(QStringLiteral("gender")).isEmpty())
            gender_ = st.str(QStringLiteral("gender"));
        if (st.dob)
            dob_ = *st.dob;
        admitted_ = st.admissionDate ? QDateTime(*st.admissionDate, QTime(0, 0)) : FieldClock::now();
        // Id 0 means no class. The optional then stays empty and body() writes it back as 0.
        if (st.classSectionId != 0)
            classSectionId_ = st.classSectionId;
        const Json& session = member(raw, "session");
        if (!session.is_null())
            sessionId_ = asInt(session);
        else
            sessionId_ = s_.classLookups.currentSessionId;
        const Json& alive = member(raw, "fatherAlive");
        // A missing or non-boolean value counts as alive. The two flags below work the other way
        // round and are off unless the record holds a plain true.
        fatherAlive_ = !(alive.is_boolean() && !alive.get<bool>());
        const Json& feeFree = member(raw, "feeFree");
        free_ = feeFree.is_boolean() && feeFree.get<bool>();
        const Json& exempt = member(raw, "exemptLateFee");
        exempt_ = exempt.is_boolean() && exempt.get<bool>();
        const Json& stored = member(raw, "discounts");
        discounts_ = stored.is_array() && !stored.empty();
        const Json& transport = member(raw, "transport");
        // Anything but null ticks "Allow Transport"; the driver and the dates are read just when
        // the value is an object.
        transport_ = !transport.is_null();
        if (transport.is_object()) {
            const std::int64_t driver = asInt(member(transport, "driverId"));
            if (driver != 0)
                driverId_ = driver;
            tStarted_ = transportDate(member(transport, "started"));
            tClosed_ = transportDate(member(transport, "closed"));
        }
        if (const auto prev = writtenDay(member(member(raw, "previousEducation"), "admissionDate")))
            prevAdmission_ = *prev;
        // If several numbers are marked as default, the last one among the shown rows wins.
        // Numbers beyond those rows have no button to mark them, and mobilesBody() sends them
        // without the flag.
        for (int i = 0; i < st.mobiles.size() && i < kMobileRows; ++i)
            if (st.mobiles[i].isDefault)
                defaultMobile_ = i;
    } else {
        admitted_ = FieldClock::now();
        sessionId_ = s_.classLookups.currentSessionId;
    }
}

// Lays out four empty tabs. Each one is a scroll area around a holder widget with a horizontal
// layout that will centre the page. buildTab() casts back to exactly these types when it puts the
// page in, so the two methods must change together.
void StudentForm::makeTabs(int inset)
{
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("student-tabs"));
    tabs_->setDocumentMode(true);
    tabs_->tabBar()->setUsesScrollButtons(true);
    tabs_->tabBar()->setExpanding(false);
    keys::tellShownTab(tabs_->tabBar());
    // Only the first tab is built now; each other tab is built when it is first shown (or
    // when a save or the record's body needs its fields), so the form opens at once.
    const QStringList names{QStringLiteral("Student Information"), QStringLiteral("Academic Information"),
                            QStringLiteral("Parent Informations"), QStringLiteral("Contacts")};
    for (const QString& name : names) {
        auto* holder = new QWidget;
        auto* centre = new QHBoxLayout(holder);
        centre->setContentsMargins(inset, inset, inset, inset);
        auto* scroller = new QScrollArea;
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidget(holder);
        tabs_->addTab(scroller, buttonText(name));
        // Grows in step with the tabs, so that an index means the same in built_ and in tabs_.
        built_.append(false);
    }
    // Adding the first tab already made it current, before the connection below exists, so no
    // signal would build it. It has to be built by hand.
    buildTab(0);
    connect(tabs_, &QTabWidget::currentChanged, this, &StudentForm::buildTab);
}

QHBoxLayout* StudentForm::actionBar(int inset)
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(inset, inset / 2, inset, inset / 2);
    bar->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    setButtonKind(cancel_, ButtonKind::Text);
    // In a dialog, Qt lets an auto-default button take the Return key. Turned off here and on the
    // save button, so that Return goes to the button marked as the main action.
    cancel_->setAutoDefault(false);
    // The save button's callback checks this guarded pointer before it touches the form, and does
    // nothing while a save is running.
    const QPointer<StudentForm> self(this);
    save_ = new SpinnerButton(editing_ ? QStringLiteral("Save changes") : QStringLiteral("Add student"),
                           QStringLiteral("save_outlined"),
                           [self] {
                               if (self && !self->saving_)
                                   self->save();
                           },
                           this);
    save_->setObjectName(QStringLiteral("save"));
    save_->setAutoDefault(false);
    // Return in any field of any tab presses it.
    keys::markMainAction(save_);
    keys::markForm(this);
    bar->addWidget(cancel_);
    bar->addSpacing(kButtonGap);
    bar->addWidget(save_);
    return bar;
}

// Builds a tab the first time it is asked for and does nothing after that. The tab widget calls it
// on every switch, and buildAllTabs() calls it for all indexes. The range check also covers -1,
// which QTabWidget sends when no tab is current.
void StudentForm::buildTab(int index)
{
    if (index < 0 || index >= built_.size() || built_[index])
        return;
    built_[index] = true;
    QWidget* page = nullptr;
    switch (index) {
    case 0:
        page = studentTab();
        break;
    case 1:
        page = academicTab();
        break;
    case 2:
        page = parentTab();
        break;
    default:
        page = contactsTab();
        break;
    }
    page->setMaximumWidth(kMaxFormWidth);
    auto* scroller = static_cast<QScrollArea*>(tabs_->widget(index));
    auto* centre = static_cast<QHBoxLayout*>(scroller->widget()->layout());
    centre->addWidget(page, 1, Qt::AlignTop | Qt::AlignHCenter);
    // Needs the complete page: refreshAcademic() touches the fee group, the discount rows, the
    // driver list and the transport box, which are all made by academicTab().
    if (index == 1)
        refreshAcademic();
    // The server's errors of the fields just made show on them too.
    if (!serverErrors_.isEmpty())
        showServerErrors();
}

void StudentForm::buildAllTabs()
{
    for (int index = 0; index < built_.size(); ++index)
        buildTab(index);
}

// Answers what this form would send for another copy of the student. It makes a throwaway form
// from the same setup and takes its body, so the record passes through the same defaults and
// conversions as the one on screen, and a comparison of the two bodies shows no differences of
// mere format.
Json StudentForm::bodyOf(const StudentDetail& student) const
{
    Setup setup = s_;
    setup.student = student;
    // The probe builds its first tab at once, picture block included. With this off, the block is
    // given no student id.
    setup.showStoredPictures = false;
    StudentForm probe(api_, std::move(setup));
    return probe.body();
}

// Gives the text a field starts with. trimmed() also uses it for fields not built yet, so what it
// returns is what body() sends for a tab nobody opened.
QString StudentForm::initialText(const QString& key) const
{
    if (key == QStringLiteral("photoYear"))
        return {};
    if (!editing_) {
        // Three text fields take prefilled values, and the entry called "father" feeds fatherName.
        // A prefilled "phone" is taken up by initialMobile() instead.
        for (const auto& [k, value] : s_.prefill) {
            if ((key == QStringLiteral("name") && k == QStringLiteral("name")) ||
                (key == QStringLiteral("fatherName") && k == QStringLiteral("father")) ||
                (key == QStringLiteral("address") && k == QStringLiteral("address")))
                return value;
        }
        return {};
    }
    // For "transport.fare" the prefix is "transport." and the rest, "fare", is looked up inside
    // the nested object. A stored 0 is shown as blank; for the fare and the passing year the body
    // turns the blank back into 0.
    for (const char* nested : {"transport", "previousEducation"}) {
        const QString prefix = QString::fromLatin1(nested) + QLatin1Char('.');
        if (key.startsWith(prefix)) {
            const QString text = asText(member(member(s_.student->raw, nested), utf8(key.mid(prefix.size()))));
            return text == QStringLiteral("0") ? QString() : text;
        }
    }
    return s_.student->str(key);
}

// Makes a text field, gives it its first value and its check, and registers it in fields_ under
// the record's key, where save(), trimmed() and showServerErrors() look for it. The field has no
// parent yet, so the caller has to place it in a grid.
AppTextField* StudentForm::text(const QString& key, const QString& label, TextOptions options)
{
    auto* field = new AppTextField(options.required ? label + QStringLiteral(" *") : label);
    field->setObjectName(QStringLiteral("field-") + key);
    // The input itself goes by the record's key, as the fields of the record kit do.
    field->lineEdit()->setObjectName(key);
    field->setInputName(keys::spokenLabel(options.required ? label + QStringLiteral(" *") : label));
    if (options.keyboard)
        field->setKeyboardKind(*options.keyboard);
    bool limited = false;
    const TextLimit limit = textLimitOf(key, &limited);
    const QString initial = initialText(key);
    // Digits take precedence over the typing cap, as a field holds one validator. A key with
    // neither accepts free typing and is measured against the default limit when it is checked.
    if (options.digits) {
        field->setInputValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*"))));
    } else if (limited) {
        auto* capped = new CappedLength(limit.max, field);
        // Must come before setText(), so that a stored text longer than the maximum is already
        // allowed when it is put in.
        capped->loaded(initial);
        field->setInputValidator(capped);
    }
    field->setText(initial);
    const bool required = options.required;
    auto extra = options.extra;
    // Captures copies, because the check lives as long as the field while options ends with this
    // call. The length is tested first. A blank optional text still reaches the extra check, which
    // therefore has to accept it, as the one for the passing year does.
    field->setCheck([key, label, required, extra](const std::optional<QString>& value) -> std::optional<QString> {
        const QString v = value.value_or(QString());
        if (auto failed = checkLength(key, label, v, required))
            return failed;
        return extra ? extra(v) : std::nullopt;
    });
    fields_.insert(key, field);
    return field;
}

QString StudentForm::trimmed(const QString& key) const
{
    // A field of a tab not built yet holds what it would be made with.
    AppTextField* field = fields_.value(key);
    return field ? field->text().trimmed() : initialText(key).trimmed();
}

// Returns the stored discount of a fee type as text, with its "in amount" flag. Without a stored
// entry the answer is "0" and false; if the fee type is stored twice, the later entry wins.
std::pair<QString, bool> StudentForm::initialDiscount(qint64 feeTypeId) const
{
    QString discount = QStringLiteral("0");
    bool inAmount = false;
    const Json stored = editing_ ? member(s_.student->raw, "discounts") : Json(nullptr);
    if (stored.is_array())
        for (const Json& d : stored)
            if (d.is_object() && asInt(member(d, "feeTypeId")) == feeTypeId) {
                discount = asText(member(d, "discount"));
                const Json& flag = member(d, "inAmount");
                inAmount = flag.is_boolean() && flag.get<bool>();
            }
    return {discount, inAmount};
}

// Gives the entry a mobile row starts with. Rows past the end of the stored list are blank. On a
// new form the prefilled phone goes to the first row and the others stay blank.
MobileEntry StudentForm::initialMobile(int row) const
{
    MobileEntry entry;
    if (editing_) {
        if (row < s_.student->mobiles.size())
            entry = s_.student->mobiles[row];
    } else if (row == 0) {
        for (const auto& [k, v] : s_.prefill)
            if (k == QStringLiteral("phone"))
                entry.number = v;
    }
    return entry;
}

// Makes a message line for a key whose control is not in fields_, such as a date, a dropdown or
// the discounts. showServerErrors() fills these lines by walking errorLines_.
QWidget* StudentForm::errorLine(const QString& key)
{
    auto* line = new FieldErrorText(key);
    line->setObjectName(QStringLiteral("error-") + key);
    errorLines_ << line;
    return line;
}

// Returns null for an index out of range, and also while the Contacts tab is not built, since
// mobiles_ is empty until then.
AppTextField* StudentForm::mobileField(int row, int column) const
{
    if (row < 0 || row >= mobiles_.size() || column < 0 || column > 2)
        return nullptr;
    return mobiles_[row][column];
}

// Empty when no class is chosen, and also when the chosen id is not in the loaded list.
// refreshAcademic() then offers no fee group but Free and does not filter the drivers by campus.
std::optional<ClassSectionOption> StudentForm::chosenSection() const
{
    if (!classSectionId_)
        return std::nullopt;
    for (const ClassSectionOption& option : s_.classLookups.classSections)
        if (option.id == *classSectionId_)
            return option;
    return std::nullopt;
}

QWidget* StudentForm::studentTab()
{
    auto* page = new QWidget;
    auto* grid = new FormGrid(page);
    whole(groupTitle(QStringLiteral("Student Information")), grid);
    auto* year = new AppTextField(QStringLiteral("Photo year"));
    year->setObjectName(QStringLiteral("field-photoYear"));
    year->setInputName(QStringLiteral("Photo year"));
    year->setKeyboardKind(KeyboardKind::Number);
    year->setInputValidator(new LengthValidator(kYearDigits));
    // This field is not made by text(), so it has to be registered by hand; typed() and save()
    // find it through fields_.
    fields_.insert(QStringLiteral("photoYear"), year);
    const std::optional<qint64> id =
        editing_ && s_.showStoredPictures ? std::optional<qint64>(s_.student->id) : std::nullopt;
    // Given the address of files_, as the block on the parents' tab is, so the pictures picked on
    // both tabs end up in one collection and are uploaded together.
    photoBlock_ = new StudentPicturesBlock(api_, {QStringLiteral("photo")}, id, &files_, year);
    whole(photoBlock_, grid);
    grid->addWidget(text(QStringLiteral("registrationNo"), QStringLiteral("Registration No."), {.required = true}));
    grid->addWidget(text(QStringLiteral("name"), QStringLiteral("Student name"), {.required = true}));
    gender_drop_ = new AppDropdown(QStringLiteral("Gender *"));
    gender_drop_->setObjectName(QStringLiteral("gender"));
    gender_drop_->comboBox()->setAccessibleName(keys::spokenLabel(QStringLiteral("Gender *")));
    gender_drop_->setItems({{QStringLiteral("Male"), QStringLiteral("Male")},
                            {QStringLiteral("Female"), QStringLiteral("Female")}});
    if (gender_)
        gender_drop_->setValue(QVariant(*gender_));
    gender_drop_->setCheck([](const std::optional<QVariant>& v) -> std::optional<QString> {
        if (!v)
            return QStringLiteral("Choose a gender");
        return std::nullopt;
    });
    // Dropdowns, dates and checkboxes copy their value into a member when they change. body()
    // reads the member, not the widget, which is why it works before the tab exists.
    connect(gender_drop_, &AppDropdown::changed, this, [this](const QVariant& v) {
        gender_ = v.toString();
    });
    grid->addWidget(gender_drop_);
    // The last argument is the latest day on offer, so a date of birth cannot lie in the future.
    dobField_ = new AppDateField(QStringLiteral("Date of birth *"), earliestPastDate(), FieldClock::today());
    dobField_->setObjectName(QStringLiteral("dob"));
    dobField_->box()->setAccessibleName(keys::spokenLabel(QStringLiteral("Date of birth *")));
    dobField_->setValue(dob_);
    grid->addWidget(dobField_);
    auto* dobError = errorLine(QStringLiteral("dob"));
    whole(dobError, grid);
    connect(dobField_, &AppDateField::changed, this, [this, dobError](QDate d) {
        dob_ = d;
        if (dob_.isValid())
            dobField_->setErrorText(std::nullopt);
        // Choosing a day hides the server's message about the date; clearing the field again
        // brings that message back if there was one.
        dobError->setVisible(!dob_.isValid() && !fieldErrorFor(serverErrors_, QStringLiteral("dob")).isEmpty());
    });
    const QList<std::pair<const char*, const char*>> rest{
        {"domicile", "Domicile"},         {"missingDocuments", "Missing Documents"},
        {"studentCnic", "Student's CNIC"}, {"nationality", "Nationality"},
        {"motherTongue", "Mother Tongue"}, {"liveWith", "Live with"},
        {"religion", "Religion"},         {"games", "Games"},
        {"lastInstitution", "Last Institution Attended"}, {"remarks", "Notes"}};
    for (const auto& [key, label] : rest)
        grid->addWidget(text(QString::fromUtf8(key), QString::fromUtf8(label)));
    return page;
}

QWidget* StudentForm::academicTab()
{
    auto* page = new QWidget;
    auto* grid = new FormGrid(page);
    whole(groupTitle(QStringLiteral("Academic Information")), grid);
    addAdmission(grid);
    addFeeChoices(grid);
    auto* transport = new QCheckBox(QStringLiteral("Allow Transport"));
    transport->setObjectName(QStringLiteral("allowTransport"));
    // Set before the handler is connected. The handler calls refreshAcademic(), which at this
    // point would find feeGroup_ made but driver_ and transportBox_ not yet, and would use null
    // pointers.
    transport->setChecked(transport_);
    connect(transport, &QCheckBox::toggled, this, [this](bool on) {
        transport_ = on;
        refreshAcademic();
    });
    grid->addWidget(transport, FormSpan::Normal);

    whole(transportRecords(), grid);
    addPreviousEducation(grid);
    return page;
}

void StudentForm::addAdmission(FormGrid* grid)
{
    auto* admitted = new AppDateField(QStringLiteral("Admission date"), earliestPastDate());
    admitted->setObjectName(QStringLiteral("admissionDate"));
    admitted->box()->setAccessibleName(QStringLiteral("Admission date"));
    admitted->setValue(admitted_.date());
    connect(admitted, &AppDateField::changed, this, [this](QDate d) {
        // A chosen day is stored as its midnight. Until the date is changed, a new student keeps
        // the exact moment the form was opened.
        admitted_ = d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    });
    grid->addWidget(admitted);
    whole(errorLine(QStringLiteral("admissionDate")), grid);
    // Without a list of sessions there is no dropdown, but sessionId_ keeps the value from
    // takeStudent() and is still sent.
    if (!s_.classLookups.sessions.isEmpty()) {
        auto* session = new AppDropdown(QStringLiteral("Session"));
        session->setObjectName(QStringLiteral("session"));
        session->comboBox()->setAccessibleName(QStringLiteral("Session"));
        AppDropdown::Items items;
        for (const auto& [sid, label] : s_.classLookups.sessions)
            items.append({QVariant::fromValue<qint64>(sid), label});
        session->setItems(items);
        if (sessionId_)
            session->setValue(QVariant::fromValue<qint64>(*sessionId_));
        connect(session, &AppDropdown::changed, this, [this](const QVariant& v) {
            sessionId_ = v.toLongLong();
            });
        grid->addWidget(session);
    }
    classSection_ = new AppDropdown(QStringLiteral("Class and section *"));
    classSection_->setObjectName(QStringLiteral("classSection"));
    classSection_->comboBox()->setAccessibleName(keys::spokenLabel(QStringLiteral("Class and section *")));
    AppDropdown::Items sections;
    for (const ClassSectionOption& option : s_.classLookups.classSections)
        sections.append({QVariant::fromValue<qint64>(option.id), option.className + QStringLiteral(" - ") + option.sectionName});
    classSection_->setItems(sections);
    // Done before the handler below is connected: that handler clears the driver, so showing the
    // stored class must not run it.
    if (classSectionId_)
        classSection_->setValue(QVariant::fromValue<qint64>(*classSectionId_));
    classSection_->setCheck([](const std::optional<QVariant>& v) -> std::optional<QString> {
        if (!v)
            return QStringLiteral("Choose a class and section");
        return std::nullopt;
    });
    // Drivers are offered by campus and another class may be on another campus, so the chosen
    // driver is dropped and the lists are filled again.
    connect(classSection_, &AppDropdown::changed, this, [this](const QVariant& v) {
        classSectionId_ = v.toLongLong();
        driverId_.reset();
        refreshAcademic();
    });
    grid->addWidget(classSection_);
    whole(errorLine(QStringLiteral("classSectionId")), grid);
}

void StudentForm::addFeeChoices(FormGrid* grid)
{
    // Left without items here. They depend on the chosen class, and refreshAcademic() fills them.
    feeGroup_ = new AppDropdown(QStringLiteral("Fee group"));
    feeGroup_->setObjectName(QStringLiteral("feeGroup"));
    feeGroup_->comboBox()->setAccessibleName(QStringLiteral("Fee group"));
    connect(feeGroup_, &AppDropdown::changed, this, [this](const QVariant& v) {
        // What is kept from this dropdown is whether Free is chosen. The id of a real group is not
        // stored, and body() sends feeFree but no group.
        free_ = v.toLongLong() == kFreeGroup;
        refreshAcademic();
    });
    grid->addWidget(feeGroup_);
    freeReasonCell_ = text(QStringLiteral("freeReason"), QStringLiteral("Free reason"));
    grid->addWidget(freeReasonCell_);
    auto* exempt = new QCheckBox(QStringLiteral("Exempt from late fee"));
    exempt->setObjectName(QStringLiteral("exempt"));
    exempt->setChecked(exempt_);
    connect(exempt, &QCheckBox::toggled, this, [this](bool on) { exempt_ = on; });
    grid->addWidget(exempt, FormSpan::Normal);
    discountBox_ = new QCheckBox(QStringLiteral("Discount Fee"));
    discountBox_->setObjectName(QStringLiteral("discountFee"));
    discountBox_->setChecked(discounts_);
    connect(discountBox_, &QCheckBox::toggled, this, [this](bool on) {
        discounts_ = on;
        refreshAcademic();
    });
    grid->addWidget(discountBox_, FormSpan::Normal);
    // Made when the form opened without its lists. "Try again" here and under the drivers both
    // lead to reloadLookups(), since one request brings both lists.
    if (s_.formLookupsFailed) {
        feeTypesFailure_ = new ChoiceFailure([this] { runDetached(reloadLookups()); });
        feeTypesFailure_->setObjectName(QStringLiteral("feeTypesError"));
        // Said once placed: a widget given a parent is hidden until shown again.
        grid->addWidget(feeTypesFailure_, FormSpan::Full);
        feeTypesFailure_->setFailure(kFeeTypesFailed + s_.formLookupsFailure);
    }

    discountRows_ = new QWidget;
    auto* rows = new QVBoxLayout(discountRows_);
    rows->setContentsMargins(0, 0, 0, 0);
    fillDiscountRows();
    whole(discountRows_, grid);
    discountLine_ = whole(errorLine(QStringLiteral("discounts")), grid);
}

// Builds the transport fields in a box of their own, which refreshAcademic() shows or hides as a
// whole. Hidden fields keep their text, so unticking and ticking "Allow Transport" again loses
// nothing that was typed.
QWidget* StudentForm::transportRecords()
{
    transportBox_ = new QWidget;
    auto* tgrid = new FormGrid(transportBox_);
    whole(groupTitle(QStringLiteral("Transportation Records")), tgrid);
    driver_ = new AppDropdown(QStringLiteral("Driver"));
    driver_->setObjectName(QStringLiteral("driver"));
    driver_->comboBox()->setAccessibleName(QStringLiteral("Driver"));
    connect(driver_, &AppDropdown::changed, this, [this](const QVariant& v) {
        driverId_ = v.toLongLong();
    });
    tgrid->addWidget(driver_);
    if (s_.formLookupsFailed) {
        driversFailure_ = new ChoiceFailure([this] { runDetached(reloadLookups()); });
        driversFailure_->setObjectName(QStringLiteral("driversError"));
        whole(driversFailure_, tgrid);
        driversFailure_->setFailure(kDriversFailed + s_.formLookupsFailure);
    }
    whole(errorLine(QStringLiteral("transport.driverId")), tgrid);
    tgrid->addWidget(text(QStringLiteral("transport.tripNumber"), QStringLiteral("Trip")));
    tgrid->addWidget(text(QStringLiteral("transport.pickTime"), QStringLiteral("Pick time")));
    tgrid->addWidget(text(QStringLiteral("transport.fare"), QStringLiteral("Fare"),
                          {.extra = [](const QString& v) { return Validators::number(v); },
                           .keyboard = KeyboardKind::Number}));
    tgrid->addWidget(text(QStringLiteral("transport.pickPoint"), QStringLiteral("Pick point")));
    // Pairs each date field with the member it writes to, so one loop can make both.
    const QList<std::tuple<QString, QString, QDate*>> dates{
        {QStringLiteral("started"), QStringLiteral("Started"), &tStarted_},
        {QStringLiteral("closed"), QStringLiteral("Closed"), &tClosed_}};
    for (const auto& [name, label, target] : dates) {
        auto* field = new AppDateField(label, QDate(2000, 1, 1));
        field->setObjectName(QStringLiteral("transport-") + name);
        field->box()->setAccessibleName(label);
        field->setValue(*target);
        // The handler keeps the address of the member itself rather than the loop's binding. The
        // form is the context of the connection, so the handler goes away together with the
        // member.
        QDate* t = target;
        connect(field, &AppDateField::changed, this, [t](QDate d) { *t = d; });
        tgrid->addWidget(field);
    }
    whole(errorLine(QStringLiteral("transport.closed")), tgrid);
    return transportBox_;
}

void StudentForm::addPreviousEducation(FormGrid* grid)
{
    whole(groupTitle(QStringLiteral("Previous Board Examination Records")), grid);
    grid->addWidget(text(QStringLiteral("previousEducation.board"), QStringLiteral("Board Name")));
    grid->addWidget(text(QStringLiteral("previousEducation.yearOfPassing"), QStringLiteral("Passing year"),
                         {.digits = true, .extra = [](const QString& v) -> std::optional<QString> {
                              const QString t = v.trimmed();
                              if (t.isEmpty())
                                  return std::nullopt;
                              // Digits alone can still fail to convert when the number does not
                              // fit 64 bits; that counts as invalid too. 1949 is refused and 1950
                              // passes.
                              bool ok = false;
                              const qint64 year = t.toLongLong(&ok);
                              if (!ok || year < 1950)
                                  return QStringLiteral("Passing year is invalid");
                              return std::nullopt;
                          }}));
    grid->addWidget(text(QStringLiteral("previousEducation.obtainedMarks"), QStringLiteral("Obtained marks"),
                         {.digits = true}));
    const QList<std::pair<const char*, const char*>> prev{{"group", "Group"},   {"regNo", "Board Reg. No."},
                                                          {"grade", "Grade"},   {"rollNo", "Roll No"},
                                                          {"session", "Session"}};
    for (const auto& [key, label] : prev)
        grid->addWidget(
            text(QStringLiteral("previousEducation.") + QString::fromUtf8(key), QString::fromUtf8(label)));
    auto* prevDate = new AppDateField(QStringLiteral("Admission date (previous school)"), earliestPastDate());
    prevDate->setObjectName(QStringLiteral("previousAdmission"));
    prevDate->box()->setAccessibleName(QStringLiteral("Admission date (previous school)"));
    prevDate->setValue(prevAdmission_);
    connect(prevDate, &AppDateField::changed, this, [this](QDate d) { prevAdmission_ = d; });
    grid->addWidget(prevDate);
}

// Builds one row per fee type, each with an amount and an "In Amount" box, starting from the
// stored discounts. It runs when the tab is built and again when the fee types arrive late.
void StudentForm::fillDiscountRows()
{
    // Removes the rows of an earlier run. Direct children are enough, as each row deletes its own
    // contents. The two maps hold pointers into those rows, so they must be emptied before
    // anything reads them again.
    qDeleteAll(discountRows_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    discountFields_.clear();
    inAmount_.clear();
    for (const auto& [feeTypeId, feeName] : s_.formLookups.feeTypes) {
        const auto [discount, inAmount] = initialDiscount(feeTypeId);
        auto* rowWidget = new QWidget(discountRows_);
        auto* row = new QHBoxLayout(rowWidget);
        row->setContentsMargins(0, 0, 0, 0);
        auto* name = kit::plainLabel(feeName, rowWidget);
        row->addWidget(name, 3);
        auto* amount = new AppTextField(QStringLiteral("Discount"));
        amount->setObjectName(QStringLiteral("discount-%1").arg(feeTypeId));
        amount->setInputName(feeName + QStringLiteral(" discount"));
        amount->setKeyboardKind(KeyboardKind::Number);
        amount->setText(discount);
        amount->setCheck(&Validators::number);
        row->addWidget(amount, 2);
        row->addSpacing(kButtonGap);
        auto* box = new QCheckBox(QStringLiteral("In Amount"));
        box->setObjectName(QStringLiteral("inAmount-%1").arg(feeTypeId));
        box->setAccessibleName(feeName + QStringLiteral(" in amount"));
        box->setChecked(inAmount);
        row->addWidget(box, 2);
        discountRows_->layout()->addWidget(rowWidget);
        discountFields_.insert(feeTypeId, amount);
        inAmount_.insert(feeTypeId, box);
    }
}

// The fee types and drivers come in one answer: "Try again" under either reads it again and,
// once it comes, both lists stand where they belong while what was typed stays.
QCoro::Task<void> StudentForm::reloadLookups()
{
    if (!feeTypesFailure_)
        co_return;
    // The form can be closed while the request is under way, so it is reached through a guarded
    // pointer after the wait.
    const QPointer<StudentForm> self(this);
    const AdminApi api = api_;
    // Fetches the lists and returns a step that applies them. The form is touched in that step,
    // and only if it still exists.
    const ChoiceFailure::Read read = [api, self]() -> QCoro::Task<std::function<void()>> {
        AdminApi copy = api;
        StudentsApi students(copy);
        const StudentFormLookups lookups = co_await students.studentFormLookups();
        co_return [self, lookups] {
            if (self)
                self->useLookups(lookups);
        };
    };
    const QString prefix = kFeeTypesFailed;
    // The request runs through the fee types' line. The drivers' line has no request of its own
    // and is set by hand to loading, cleared or failed, so that both tell the same story.
    const QPointer<ChoiceFailure> drivers = driversFailure_;
    if (drivers)
        drivers->setLoading();
    const bool shown = co_await feeTypesFailure_->load(read, prefix);
    // Comes before any further use of feeTypesFailure_, which belongs to the form and is gone if
    // the form is.
    if (!self || !drivers)
        co_return;
    if (shown)
        drivers->clear();
    else
        drivers->setFailure(kDriversFailed + feeTypesFailure_->reason());
}

// The order matters: the failure flag has to be off before the rows and lists are filled, because
// discountsBody() stops passing the stored discounts through once it is. The signal goes last, so
// that the screen sees the finished state when it asks for a new starting point.
void StudentForm::useLookups(const StudentFormLookups& lookups)
{
    s_.formLookups = lookups;
    s_.formLookupsFailed = false;
    s_.formLookupsFailure.clear();
    fillDiscountRows();
    refreshAcademic();
    Q_EMIT lookupsLoaded();
}

// Gives the starting body as it would have been had the fee types been there from the beginning.
// Example: with a discount stored for fee type 2 and the types 2 and 3 now listed, the body also
// gets an entry of 0 for type 3. Without a new starting point that entry would look like something
// the user typed.
Json StudentForm::untouched(const Json& loaded) const
{
    if (!editing_)
        return loaded;
    // Only the discounts follow the fee types.
    Json now = loaded;
    now["discounts"] = member(bodyOf(*s_.student), "discounts");
    return now;
}

// Brings the academic tab in line with the members: the class decides the fee groups and drivers,
// free_ the reason and the discounts, transport_ the transport box. Whatever changes one of these
// members or the loaded lists has to call it, or the tab shows choices that no longer fit.
void StudentForm::refreshAcademic()
{
    if (!feeGroup_)
        return;  // the tab is not built yet: it is filled when it is
    const auto section = chosenSection();
    AppDropdown::Items groups;
    if (section)
        for (const FeeGroupOption& g : s_.formLookups.feeGroups)
            if (g.classId == section->classId && g.campusId == section->campusId)
                groups.append({QVariant::fromValue<qint64>(g.id), g.name});
    groups.append({QVariant::fromValue<qint64>(kFreeGroup), QStringLiteral("F (Free)")});
    feeGroup_->setItems(groups);
    // Free is appended last, so with more than one item the first is a real group of the class,
    // and it is shown for a student who is not free. With Free as the sole item, nothing is shown
    // as chosen.
    if (free_)
        feeGroup_->setValue(QVariant::fromValue<qint64>(kFreeGroup));
    else if (groups.size() > 1)
        feeGroup_->setValue(groups.first().first);
    else
        feeGroup_->setValue(std::nullopt);
    freeReasonCell_->setVisible(free_);
    // A free student has no discounts to enter, so the box and its rows disappear. discounts_ is
    // left as it was, and the rows come back when another group is chosen.
    const bool discountShown = !free_ && !s_.formLookups.feeTypes.isEmpty();
    discountBox_->setVisible(discountShown);
    discountRows_->setVisible(discountShown && discounts_);
    discountLine_->setVisible(discountShown && !fieldErrorFor(serverErrors_, QStringLiteral("discounts")).isEmpty());

    AppDropdown::Items drivers;
    // Until a class is chosen, the drivers of every campus are offered; after that, those of the
    // class's campus.
    for (const DriverOption& d : s_.formLookups.drivers)
        if (!section || d.campusId == section->campusId)
            drivers.append({QVariant::fromValue<qint64>(d.id), d.name});
    driver_->setItems(drivers);
    driver_->setValue(driverId_ ? std::optional<QVariant>(QVariant::fromValue<qint64>(*driverId_)) : std::nullopt);
    transportBox_->setVisible(transport_);
}

QWidget* StudentForm::parentTab()
{
    auto* page = new QWidget;
    auto* grid = new FormGrid(page);
    whole(groupTitle(QStringLiteral("Parent Information")), grid);
    grid->addWidget(text(QStringLiteral("fatherName"), QStringLiteral("Father's Name"), {.required = true}));
    auto* alive = new AppDropdown(QStringLiteral("Alive"));
    alive->setObjectName(QStringLiteral("fatherAlive"));
    alive->comboBox()->setAccessibleName(QStringLiteral("Alive"));
    alive->setItems({{QVariant(true), QStringLiteral("Yes")}, {QVariant(false), QStringLiteral("No")}});
    alive->setValue(QVariant(fatherAlive_));
    connect(alive, &AppDropdown::changed, this, [this](const QVariant& v) {
        fatherAlive_ = v.toBool();
    });
    grid->addWidget(alive);
    const QList<std::pair<const char*, const char*>> rows{
        {"cnic", "CNIC No."},
        {"fatherQualification", "Father Qualification"},
        {"fatherProfession", "Father Profession"},
        {"fatherNatureOfJob", "Father Nature of Job"},
        {"fatherDepartment", "Father Department"},
        {"motherName", "Mother's Name"},
        {"motherQualification", "Mother Qualification"},
        {"motherProfession", "Mother Profession"},
        {"guardianName", "Guardian Name"},
        {"stdRelation", "Student Relation with Guardian"}};
    for (const auto& [key, label] : rows)
        grid->addWidget(text(QString::fromUtf8(key), QString::fromUtf8(label)));
    whole(groupTitle(QStringLiteral("Father's photo and signatures")), grid);
    const std::optional<qint64> id =
        editing_ && s_.showStoredPictures ? std::optional<qint64>(s_.student->id) : std::nullopt;
    parentBlock_ = new StudentPicturesBlock(api_, {kFatherPhoto, kFatherSign, kGuardianSign}, id, &files_, nullptr);
    whole(parentBlock_, grid);
    return page;
}

QWidget* StudentForm::contactsTab()
{
    auto* page = new QWidget;
    auto* grid = new FormGrid(page);
    whole(groupTitle(QStringLiteral("Contact Information")), grid);
    grid->addWidget(text(QStringLiteral("postalAddress"), QStringLiteral("Postal address")));
    grid->addWidget(text(QStringLiteral("address"), QStringLiteral("Permenant address")));
    grid->addWidget(text(QStringLiteral("officeTelephone"), QStringLiteral("Office telephone"),
                         {.digits = true, .keyboard = KeyboardKind::Phone}));
    grid->addWidget(text(QStringLiteral("residenceTelephone"), QStringLiteral("Residance telephone"),
                         {.digits = true, .keyboard = KeyboardKind::Phone}));
    grid->addWidget(text(QStringLiteral("email"), QStringLiteral("Email"),
                         {.extra = [](const QString& v) { return Validators::email(v); },
                          .keyboard = KeyboardKind::Email}));
    whole(groupTitle(QStringLiteral("Mobile Contacts Detail")), grid);
    for (int i = 0; i < kMobileRows; ++i) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* button = new QToolButton(row);
        button->setObjectName(QStringLiteral("default-%1").arg(i));
        setPlainToolTip(button, QStringLiteral("Default number"));
        button->setAccessibleName(QStringLiteral("Default number %1").arg(i + 1));
        button->setCheckable(true);
        setButtonKind(button, ButtonKind::Icon);
        // The buttons act as a radio group by hand. A click on the current default would untick
        // that checkable button, so the loop sets the state of all of them again and exactly one
        // stays ticked.
        connect(button, &QToolButton::clicked, this, [this, i] {
            defaultMobile_ = i;
            for (int b = 0; b < defaultButtons_.size(); ++b) {
                defaultButtons_[b]->setChecked(b == i);
                defaultButtons_[b]->setIcon(materialIcon(
                    b == i ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
                    ColorRole::Primary));
            }
        });
        defaultButtons_ << button;
        line->addWidget(button, 0, Qt::AlignTop);
        auto* inner = new QWidget(row);
        auto* innerGrid = new FormGrid(inner);
        innerGrid->setMinCellWidth(kMobileMinCell);
        const MobileEntry entry = initialMobile(i);
        QList<AppTextField*> cells;
        // This order fixes the columns: 0 is the holder, 1 the relation and 2 the number.
        // mobilesBody() and mobileField() rely on it.
        const QList<std::pair<QString, QString>> parts{{QStringLiteral("Mobile Holder"), entry.holder},
                                                       {QStringLiteral("Relation with student"), entry.relation},
                                                       {QStringLiteral("Mobile No"), entry.number}};
        for (const auto& [label, value] : parts) {
            auto* f = new AppTextField(label);
            f->setInputName(label + QStringLiteral(" %1").arg(i + 1));
            f->setText(value);
            innerGrid->addWidget(f);
            cells << f;
        }
        AppTextField* number = cells[2];
        number->setObjectName(QStringLiteral("mobile-%1").arg(i));
        number->setKeyboardKind(KeyboardKind::Phone);
        number->setInputValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*"))));
        line->addWidget(inner, 1);
        mobiles_ << cells;
        whole(row, grid);
    }
    // The default was read from the record before these buttons existed, so it is shown once all
    // of them have been made.
    for (int b = 0; b < defaultButtons_.size(); ++b) {
        defaultButtons_[b]->setChecked(b == defaultMobile_);
        defaultButtons_[b]->setIcon(materialIcon(
            b == defaultMobile_ ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"),
            ColorRole::Primary));
    }
    return page;
}

// Puts the discounts together from what the form can know. A free student gets an empty list.
// Otherwise, when the box is ticked, each listed fee type gives one entry, zeros included, and
// stored entries for unlisted fee types follow. With the box unticked, just those unlisted ones
// are sent.
Json StudentForm::discountsBody() const
{
    Json discounts = Json::array();
    if (s_.formLookupsFailed) {
        // Without the fee types the form cannot show the discounts: keep the stored ones.
        const Json& stored = editing_ ? member(s_.student->raw, "discounts") : Json(nullptr);
        if (!free_ && stored.is_array())
            discounts = stored;
    } else if (!free_) {
        if (discounts_) {
            for (const auto& [feeTypeId, name] : s_.formLookups.feeTypes) {
                // Null while the academic tab has not been built; the stored amount and flag are
                // then used in place of the widgets.
                AppTextField* field = discountFields_.value(feeTypeId);
                const QCheckBox* box = inAmount_.value(feeTypeId);
                const auto [initial, initiallyInAmount] = initialDiscount(feeTypeId);
                const std::string typed = utf8(field ? field->text().trimmed() : initial.trimmed());
                // Whole numbers are sent as integers and others as reals: "250" gives 250 and
                // "12.5" gives 12.5. A text that neither conversion accepts, such as a blank one,
                // stays 0.
                Json value = 0;
                if (auto whole = intFromText(typed))
                    value = *whole;
                else if (auto real = finiteFromText(typed))
                    value = *real;
                discounts.push_back(Json{{"feeTypeId", feeTypeId},
                                         {"discount", value},
                                         {"inAmount", box ? box->isChecked() : initiallyInAmount}});
            }
        }
        // Discounts on fee types the form does not list (a retired fee type, another campus's)
        // cannot be seen or changed here: they go back as they came, or later fee slips lose them.
        const Json& stored = editing_ ? member(s_.student->raw, "discounts") : Json(nullptr);
        if (stored.is_array()) {
            for (const Json& d : stored) {
                // An entry that is not an object cannot be matched to a fee type. It counts as
                // unlisted and goes back untouched.
                const bool listed = d.is_object() && s_.formLookups.feeTypes.contains(asInt(member(d, "feeTypeId")));
                if (!listed)
                    discounts.push_back(d);
            }
        }
    }
    return discounts;
}

// Gives null when transport is off. Otherwise the values come from the fields, or from the record
// if the tab was not built. A blank fare becomes 0.0 and a missing driver becomes 0, the value
// takeStudent() reads as no driver.
Json StudentForm::transportBody() const
{
    const auto t = [this](const char* key) { return utf8(trimmed(QString::fromLatin1(key))); };
    Json transport = nullptr;
    if (transport_) {
        const double fare = finiteFromText(t("transport.fare")).value_or(0.0);
        transport = Json{{"driverId", driverId_.value_or(0)},
                         {"tripNumber", t("transport.tripNumber")},
                         {"pickTime", t("transport.pickTime")},
                         {"fare", fare},
                         {"pickPoint", t("transport.pickPoint")},
                         {"started", dateOrNull(tStarted_)},
                         {"closed", dateOrNull(tClosed_)}};
    }
    return transport;
}

Json StudentForm::previousEducationBody() const
{
    const auto t = [this](const char* key) { return utf8(trimmed(QString::fromLatin1(key))); };
    Json previous = nullptr;
    // The board name decides for the whole group: while it is blank, previous education is sent as
    // null, whatever the other fields hold.
    if (!trimmed(QStringLiteral("previousEducation.board")).isEmpty()) {
        previous = Json{{"board", t("previousEducation.board")},
                        {"yearOfPassing", intFromText(t("previousEducation.yearOfPassing")).value_or(0)},
                        {"obtainedMarks", t("previousEducation.obtainedMarks")},
                        {"group", t("previousEducation.group")},
                        {"regNo", t("previousEducation.regNo")},
                        {"grade", t("previousEducation.grade")},
                        {"rollNo", t("previousEducation.rollNo")},
                        {"session", t("previousEducation.session")},
                        {"admissionDate", dateOrNull(prevAdmission_)}};
    }
    return previous;
}

// A row without a number is left out even if a holder or relation was typed. The default is
// compared by row, not by position in the list, so with row 0 blank and row 2 as the default, the
// number in row 2 still carries the flag.
Json StudentForm::mobilesBody() const
{
    Json mobiles = Json::array();
    for (int i = 0; i < kMobileRows; ++i) {
        MobileEntry entry = initialMobile(i);
        if (i < mobiles_.size())
            entry = MobileEntry{mobiles_[i][2]->text(), mobiles_[i][0]->text(), mobiles_[i][1]->text()};
        const QString number = entry.number.trimmed();
        if (number.isEmpty())
            continue;
        mobiles.push_back(Json{{"number", utf8(number)},
                               {"holder", utf8(entry.holder.trimmed())},
                               {"relation", utf8(entry.relation.trimmed())},
                               {"isDefault", i == defaultMobile_}});
    }
    if (editing_) {
        // The form shows six rows; stored numbers beyond them go back as they were.
        const QList<MobileEntry>& stored = s_.student->mobiles;
        for (int i = kMobileRows; i < stored.size(); ++i) {
            MobileEntry kept = stored[i];
            // The default is chosen among the shown rows. A flag kept here could leave the student
            // with two default numbers.
            kept.isDefault = false;
            mobiles.push_back(kept.toJson());
        }
    }
    return mobiles;
}

// Used for sending, for comparing with the loaded state and, through bodyOf(), on a probe form. It
// must therefore change nothing, and an untouched form should give the same result whether its
// tabs have been built or not.
Json StudentForm::body() const
{
    // Tabs not built yet give what their fields would be made with: the record as it came,
    // or the new form's defaults.
    const auto t = [this](const char* key) { return utf8(trimmed(QString::fromLatin1(key))); };
    const Json discounts = discountsBody();
    const Json transport = transportBody();
    const Json previous = previousEducationBody();
    const Json mobiles = mobilesBody();
    Json body = Json::object();
    for (const char* key : {"registrationNo", "name"})
        body[key] = t(key);
    body["gender"] = utf8(gender_.value_or(QString()));
    for (const char* key : {"domicile", "missingDocuments", "studentCnic", "nationality", "motherTongue", "liveWith",
                            "religion", "games", "lastInstitution", "remarks"})
        body[key] = t(key);
    body["dob"] = dateOrNull(dob_);
    body["admissionDate"] = admitted_.isValid() ? Json(utf8(formDateTimeText(admitted_))) : Json(nullptr);
    // Zero stands for no class, the same value takeStudent() reads as none.
    body["classSectionId"] = classSectionId_.value_or(0);
    body["sessionId"] = sessionId_ ? Json(*sessionId_) : Json(nullptr);
    body["feeFree"] = free_;
    body["freeReason"] = t("freeReason");
    body["exemptLateFee"] = exempt_;
    body["discounts"] = discounts;
    body["transport"] = transport;
    body["previousEducation"] = previous;
    body["fatherName"] = t("fatherName");
    body["fatherAlive"] = fatherAlive_;
    for (const char* key : {"cnic", "fatherQualification", "fatherProfession", "fatherNatureOfJob", "fatherDepartment",
                            "motherName", "motherQualification", "motherProfession", "guardianName", "stdRelation",
                            "postalAddress", "address", "officeTelephone", "residenceTelephone", "email"})
        body[key] = t(key);
    body["mobiles"] = mobiles;
    return body;
}

// Holds the input that body() leaves out, because pictures and their year do not travel with the
// record. A picture is represented by its kind and file name, not by its contents.
Json StudentForm::typed() const
{
    Json picked = Json::array();
    for (const auto& [kind, file] : files_)
        picked.push_back(Json{{"kind", utf8(kind)}, {"name", utf8(file.name)}});
    return Json{{"pictures", picked}, {"photoYear", utf8(trimmed(QStringLiteral("photoYear")))}};
}

// Locks the form during a save: Cancel is disabled, and saving_ makes save() return at once, so
// that neither the button nor the Return key starts a second one.
void StudentForm::setSaving(bool saving)
{
    saving_ = saving;
    cancel_->setEnabled(!saving);
}

// Redraws the messages from serverErrors_. A field without an error has its message cleared, so
// running this on an empty list wipes them all. buildTab() calls it too, so that a tab built later
// shows the errors that arrived before it.
void StudentForm::showServerErrors()
{
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        const QString message = fieldErrorFor(serverErrors_, it.key());
        it.value()->setErrorText(message.isEmpty() ? std::nullopt : std::optional<QString>(message));
    }
    for (FieldErrorText* line : errorLines_)
        line->setErrors(serverErrors_);
    for (FieldErrorText* line : errorLines_)
        if (line->key() == QStringLiteral("dob") && dob_.isValid())
            line->hide();
    // Runs last, because whether the discounts line may be seen depends on the current fee choice
    // as well as on the errors.
    refreshAcademic();
}

void StudentForm::showServerErrors(const FieldErrors& errors)
{
    serverErrors_ = errors;
    showServerErrors();
    if (errors.isEmpty())
        return;
    // The first error decides the tab. The switch comes before the focus, since the field has to
    // be on the tab shown, and a tab opened for the first time is built by the switch.
    tabs_->setCurrentIndex(tabOfErrorKey(errors.first().first));
    // The keyboard goes to the field refused, read with its message.
    focusFirstFieldInError(tabs_->currentWidget());
}

// Checks the whole form and asks the screen to send it. When something is refused, nothing is
// emitted and the user is taken to a field in error.
void StudentForm::save()
{
    if (saving_)
        return;
    // An unbuilt tab has no fields to check, and gender_drop_ and classSection_ are used below
    // without a null test.
    buildAllTabs();
    // Messages from the last answer are dropped first. The checks below would otherwise run on a
    // form that still shows errors the user may have corrected.
    serverErrors_.clear();
    showServerErrors();
    bool ok = true;
    // Fields that are not on the form just now (transport off, not free) are not checked.
    for (auto it = fields_.begin(); it != fields_.end(); ++it) {
        if ((!transport_ && it.key().startsWith(QStringLiteral("transport."))) ||
            (!free_ && it.key() == QStringLiteral("freeReason"))) {
            it.value()->setErrorText(std::nullopt);
            continue;
        }
        // validate() stands to the left of && so that it runs even after an earlier field has
        // failed. All messages then appear at once instead of one per attempt.
        ok = it.value()->validate() && ok;
    }
    // The same condition under which refreshAcademic() shows the discount rows, so an amount
    // nobody can see does not block the save.
    if (discounts_ && !free_ && !s_.formLookups.feeTypes.isEmpty())
        for (AppTextField* field : discountFields_)
            ok = field->validate() && ok;
    ok = gender_drop_->validate() && ok;
    ok = classSection_->validate() && ok;
    // A missing date of birth is said as every other missing field is.
    dobField_->setErrorText(dob_.isValid() ? std::nullopt : std::optional<QString>(kNoDateOfBirth));
    // The date of birth has no part in ok, because its field gets its message directly; it has to
    // be tested here separately.
    if (!ok || !dob_.isValid() || !classSectionId_) {
        QList<int> collect;
        if (trimmed(QStringLiteral("registrationNo")).isEmpty() || trimmed(QStringLiteral("name")).isEmpty() ||
            !gender_ || !dob_.isValid())
            collect << 0;
        if (!classSectionId_)
            collect << 1;
        if (trimmed(QStringLiteral("fatherName")).isEmpty())
            collect << 2;
        // Any other field refused (an email on the Contacts tab) counts as well: the tab on screen
        // stays while it shows a field in error, else the first tab that does is shown, so that no
        // refusal is silent.
        for (auto it = fields_.begin(); it != fields_.end(); ++it)
            if (it.value()->errorText())
                collect << tabOfErrorKey(it.key());
        // The discount amounts are kept outside fields_, so the loop above misses them. They stand
        // on the academic tab, index 1.
        for (AppTextField* field : discountFields_)
            if (field->errorText())
                collect << 1;
        // With errors on tabs 1 and 3, a user on tab 3 stays there, while a user on tab 2 is taken
        // to tab 1, the lowest.
        if (!collect.isEmpty() && !collect.contains(tabs_->currentIndex()))
            tabs_->setCurrentIndex(*std::min_element(collect.cbegin(), collect.cend()));
        // The keyboard goes to the first field refused, which is read with its message.
        focusFirstFieldInError(tabs_->currentWidget());
        return;
    }
    // The form sends nothing itself. The screen takes the pictures and starts the editor.
    Q_EMIT saveRequested();
}

// ---- StudentFormScreen ---------------------------------------------------------------------------

struct StudentFormScreen::Loaded {
    ClassLookups classLookups;
    // Empty for a new student. StudentForm takes its presence as the sign that it is editing.
    std::optional<StudentDetail> student;
    StudentFormLookups formLookups;
    // Set when just the fee types and drivers failed to load. The form opens all the same, with
    // the reason shown under both lists.
    bool formLookupsFailed = false;
    QString formLookupsFailure;
};

StudentFormScreen::StudentFormScreen(std::optional<qint64> id, QList<QPair<QString, QString>> prefill,
                                     std::optional<qint64> applicationId, QWidget* parent)
    : QWidget(parent), id_(id), prefill_(std::move(prefill)), applicationId_(applicationId),
      layout_(new QVBoxLayout(this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
}

LoadSign* StudentFormScreen::sign() const { return editor_ ? editor_->sign() : nullptr; }

// There are three ways out. With a page to go back to, the router goes back. With a router but
// nothing behind, a plain new admission stays and starts a blank form. In all other cases closed()
// is emitted and the owner of the screen decides.
void StudentFormScreen::close()
{
    Router* router = Router::of(this);
    if (router && router->canPop())
        router->pop();
    else if (router && !id_ && !applicationId_)
        startAfresh();
    else
        Q_EMIT closed();
}

void StudentFormScreen::startAfresh()
{
    // The next admission starts on the same editor, whose load builds the form anew.
    work_ = std::make_shared<SaveWork>();
    // If the id of the previous student were kept, the next save would update that student instead
    // of creating a new one.
    created_.reset();
    if (editor_)
        editor_->startAfresh();
    keys::focusFirstStop(this);
}

QCoro::Task<void> StudentFormScreen::leave()
{
    // The question to the user is awaited, and the screen may be destroyed meanwhile, so it is
    // checked again before use.
    QPointer<StudentFormScreen> self(this);
    const QList<QPointer<QWidget>> pages{QPointer<QWidget>(this)};
    const bool discard = co_await mayDiscardEdits(this, pages);
    if (!discard || !self)
        co_return;
    // What was typed is let go: the way out asks no more.
    if (editor_)
        editor_->edits()->settle();
    close();
}

// Puts a newly built form in place for each load and ties it to the editor. It runs again after
// startAfresh(), so everything that belongs to one form, its connections and its save button
// included, is set up here and not in start().
void StudentFormScreen::showForm(const Loaded& loaded)
{
    // The old form is hidden at once, so that two forms are not seen together, and deleted from
    // the event loop, so that code of it still on the call stack can finish.
    if (form_) {
        form_->hide();
        form_->deleteLater();
    }
    *feeTypes_ = loaded.formLookups.feeTypes;
    StudentForm::Setup setup{loaded.classLookups, loaded.student, prefill_, loaded.formLookups,
                             loaded.formLookupsFailed};
    setup.formLookupsFailure = loaded.formLookupsFailure;
    auto* form = new StudentForm(*api_, std::move(setup), holder_);
    holder_->layout()->addWidget(form);
    form_ = form;
    const QPointer<StudentFormScreen> self(this);
    connect(form, &StudentForm::saveRequested, this, [self] {
        if (!self || !self->form_)
            return;
        // Taken now: the uploads go on after the record is filed, also when the page has been
        // left meanwhile and the form is gone.
        auto work = std::make_shared<SaveWork>();
        work->files = self->form_->pictures();
        work->year = self->form_->photoYear();
        self->work_ = work;
        // Pressed last, because the editor's callbacks read work_ to learn whether there are
        // pictures and where to record the id.
        self->editor_->press();
    });
    connect(form, &StudentForm::leaveRequested, this, [self] {
        if (self)
            runDetached(self->leave());
    });
    // Fee types that came after the record are no edit of it.
    connect(form, &StudentForm::lookupsLoaded, this, [self] {
        if (!self || !self->form_)
            return;
        *self->feeTypes_ = self->form_->formLookups().feeTypes;
        // Guarded as well: if the form is gone when this runs, the starting body is returned as it
        // was.
        const QPointer<StudentForm> shown = self->form_;
        self->editor_->rebase([shown](const Json& loaded) { return shown ? shown->untouched(loaded) : loaded; });
    });
    // The button belongs to the form, so the editor has to be given the new one after each load.
    editor_->setSaveButton(form->saveButton(), false);
    form->setSaving(editor_->isBusy());
}

// Runs when the editor reports the save as done. The record is stored by then, even when pictures
// are missing, so failed uploads are named in the message and do not stop the screen from closing.
void StudentFormScreen::finishSave(const SaveWork& work)
{
    if (!work.failed.isEmpty())
        showSnack(this,
                  QStringLiteral("Saved, but these files were not uploaded: ") + work.failed.join(QStringLiteral(", ")) +
                      QStringLiteral(". Open the student and add them again."),
                  true);
    else
        showSnack(this, id_ ? QStringLiteral("Student record updated successfully.")
                            : QStringLiteral("Student information has been saved successfully."));
    // What was saved is no longer unsaved: the way out asks nothing.
    editor_->edits()->settle();
    // The form stays locked until the screen closes: while an admitted application is being
    // removed, a second press would create the student again.
    editor_->setCanSave(false);
    if (form_)
        form_->setSaving(true);
    // Without an application there is nothing to clean up and the screen closes straight away.
    // Otherwise it stays open, and locked, until the application has been dealt with.
    if (!applicationId_) {
        close();
        return;
    }
    if (!api_) {
        close();
        return;
    }
    // The coroutine takes its values as parameters, not captures. Parameters are copied into the
    // coroutine's frame, while captures would live in the temporary lambda, which is gone after
    // the first wait.
    runDetached([](AdminApi api, qint64 appId, QPointer<StudentFormScreen> self) -> QCoro::Task<void> {
        StudentsApi students(api);
        try {
            co_await students.deleteApplication(appId);
        } catch (const std::exception&) {
            // The student is saved; a leftover application can be removed by hand.
        }
        if (self)
            self->close();
    }(*api_, *applicationId_, QPointer<StudentFormScreen>(this)));
}

namespace {

// Uploads the pictures a save took along for the student filed under `savedId`; answers the
// kinds that were not stored (all of them when no id came back).
QCoro::Task<QStringList> uploadSavedPictures(AdminApi api, qint64 savedId, PickedPictures files, QString year)
{
    // Without an id there is no student to attach the pictures to, so every kind is reported as
    // not stored and no request is made.
    if (savedId == 0) {
        QStringList failed;
        for (const auto& entry : files)
            failed << entry.first;
        co_return failed;
    }
    if (files.isEmpty())
        co_return QStringList();
    co_return co_await uploadStudentPictures(api, savedId, files, year);
}

}  // namespace

// Connects the editor to this screen through callbacks. Requests can finish after the page has
// been left, so the callbacks hold the API by value and reach the screen through a guarded
// pointer, with a harmless answer ready for when it is gone.
RecordEditorOptions StudentFormScreen::editorOptions(const AdminApi& api)
{
    const std::optional<qint64> id = id_;
    const QPointer<StudentFormScreen> self(this);
    RecordEditorOptions options;
    // The student as last read, every key as it came: what a save writes the changes over.
    const auto record = id ? std::make_shared<Json>(Json::object()) : std::shared_ptr<Json>();
    options.record = record;
    options.load = [api, id, self, record]() -> QCoro::Task<std::function<void()>> {
        // The lambda's captures are const, so the API is copied into a local, which lives in the
        // coroutine's frame across the waits.
        AdminApi copy = api;
        StudentsApi students(copy);
        Loaded loaded;
        loaded.classLookups = co_await students.classLookups();
        if (id)
            loaded.student = co_await students.student(*id);
        // This read alone may fail without stopping the load. An exception from the class lists or
        // the student passes on to the editor, as no form can be shown without them.
        try {
            loaded.formLookups = co_await students.studentFormLookups();
        } catch (const std::exception& e) {
            loaded.formLookupsFailed = true;  // the form opens without fee types and drivers
            loaded.formLookupsFailure = failureText(e);
        }
        // The result is applied in a step of its own, after the reads are over, so a load that
        // fails half-way leaves the record and the form on screen as they were.
        co_return [self, loaded, record] {
            if (record && loaded.student)
                *record = loaded.student->raw;
            if (self)
                self->showForm(loaded);
        };
    };
    options.body = [self] {
        if (!self || !self->form_)
            return Json::object();
        Json body = self->form_->body();
        // A new student found saved is that student from then on.
        if (self->created_)
            body["id"] = *self->created_;
        return body;
    };
    options.typed = [self] { return self && self->form_ ? self->form_->typed() : Json::object(); };
    if (id) {
        const qint64 studentId = *id;
        // Someone else may have saved the student since the form opened: what this user left
        // alone goes back as the server holds it now.
        options.reread = [api, studentId, self, record]() -> QCoro::Task<Json> {
            AdminApi copy = api;
            StudentsApi students(copy);
            const StudentDetail fresh = co_await students.student(studentId);
            // Without a form there is nothing left to merge the newer record with, so the save is
            // abandoned by this exception.
            if (!self || !self->form_)
                throw SaveCancelled();
            *record = fresh.raw;
            // Puts the record just read into the shape of the form's own body, so that it can be
            // compared with it key by key.
            co_return self->form_->bodyOf(fresh);
        };
    }
    options.showErrors = [self](const FieldErrors& errors) {
        if (self && self->form_)
            self->form_->showServerErrors(errors);
    };
    // The work of the save under way, taken as it goes: its pictures, and the id they go under.
    auto sending = std::make_shared<std::shared_ptr<SaveWork>>(std::make_shared<SaveWork>());
    // Sends the record and notes the id it is stored under. It picks up work_ at the start and
    // shares it with sendFile below; a later startAfresh() puts a new SaveWork into the screen,
    // and these uploads keep their own.
    options.send = [api, id, self, sending](Json body) -> QCoro::Task<QString> {
        *sending = self ? self->work_ : std::make_shared<SaveWork>();
        const std::shared_ptr<SaveWork> work = *sending;
        // A new student found saved without its pictures is the one this form now saves.
        const std::optional<qint64> target = id ? id : self ? self->created_ : std::nullopt;
        AdminApi copy = api;
        StudentsApi students(copy);
        // The target is the student being edited, else one already found saved by this form, and a
        // student is created only when there is neither.
        if (target) {
            co_await students.updateStudent(*target, body);
            work->savedId = *target;
        } else {
            work->savedId = co_await students.createStudentReturningId(body);
        }
        co_return QString();
    };
    // The pictures go after the record, under its id, in requests of their own; those that
    // fail are said once the save is through.
    options.fileChosen = [self] { return self && !self->work_->files.isEmpty(); };
    // Relies on send having run, which fills in savedId. The body is not needed, so the parameter
    // has no name.
    options.sendFile = [api, sending](Json) -> QCoro::Task<void> {
        const std::shared_ptr<SaveWork> work = *sending;
        work->failed = co_await uploadSavedPictures(api, work->savedId, work->files, work->year);
    };
    // The form says how the save went once the pictures are up.
    options.savedMessage = QString();
    // After a save the screen closes or starts a blank form, so the saved record is not read back
    // into this one.
    options.reloadAfterSave = false;
    options.onBusy = [self](bool busy) {
        if (self && self->form_)
            self->form_->setSaving(busy);
    };
    options.texts = ConflictTexts{.label = studentLabelOf};
    const std::shared_ptr<IdTextMap> feeTypes = feeTypes_;
    options.lists = studentEntryLists(feeTypes);
    // After an answer that was lost an edit is read again by its id; a new student stands
    // among the students of its registration number, as their list shows them (the number and
    // the name). One found saved
    // without its pictures is the one the form saves from then on, so that they go to it.
    options.notSavedMessage =
        id ? QStringLiteral("The student record was not changed.") : QStringLiteral("The student was not saved.");
    if (!id) {
        // Looks for the new student by the registration number that was sent, to find out whether
        // a save whose answer was lost did arrive.
        options.readBack.rows = [api](Json sent) -> QCoro::Task<JsonRows> {
            AdminApi copy = api;
            StudentsApi students(copy);
            PageQuery query;
            query.search = asText(member(sent, "registrationNo")).trimmed();
            // A blank number cannot single out one student, so the search is given up instead of
            // taking rows that have nothing to do with this save.
            if (query.search.isEmpty())
                throw ApiException(kNothingReadAgain);
            const PagedResult<StudentRow> found = co_await students.students(query);
            JsonRows rows;
            // The rows use the same keys as the body, so number and name can be compared with what
            // was sent. The id is for foundRecord below.
            for (const StudentRow& row : found.items)
                rows.push_back(Json{{"id", row.id},
                                    {"registrationNo", row.registrationNo.toStdString()},
                                    {"name", row.name.toStdString()}});
            co_return rows;
        };
        options.readBack.repeats = true;
        // Remembers the student that turned out to be saved. From then on send updates that one,
        // so trying again does not create a second student.
        options.foundRecord = [self](const Json& row) {
            if (self)
                self->created_ = asInt(member(row, "id"));
        };
    }
    return options;
}

// Sets up the editor and begins loading. It does nothing until api_ is set. The holder and its
// layout come first, because showForm() adds the form to that layout, and the saved signal is
// connected before the load starts.
void StudentFormScreen::start()
{
    if (!api_)
        return;
    const AdminApi api = *api_;

    holder_ = new QWidget(this);
    auto* holderColumn = new QVBoxLayout(holder_);
    holderColumn->setContentsMargins(0, 0, 0, 0);

    editor_ = new RecordEditor(this, holder_, nullptr, editorOptions(api));
    // Reads work_ when the signal arrives, not now: a press replaces it, and the one in place then
    // lists the pictures that failed.
    connect(editor_, &RecordEditor::saved, this, [this] { finishSave(*work_); });
    layout_->addWidget(editor_->sign());
    layout_->addWidget(holder_, 1);
    runDetached(editor_->load());
}

}  // namespace zorvane
