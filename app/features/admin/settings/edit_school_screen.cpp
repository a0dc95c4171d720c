/*
 * Loads the school record into text fields, a country drop-down and two date boxes, and saves the
 * changes through a RecordEditor. The constructor builds the fields, then the cards, then the
 * editor, because each step uses what the earlier ones made. A load ends in a closure that fills
 * the form, and a save stores the record before the logo. The logo has its own read and failure
 * line, so the record can show without it. Coroutines here check a QPointer before touching the
 * page again after a wait, as it may be gone by then.
 */
#include "features/admin/settings/edit_school_screen.h"

#include "core/endpoints/settings_api.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/field_refusals.h"
#include "shared/admin_ui/staff_inputs.h"
#include "shared/admin_ui/dashboard_pieces.h"
#include "shared/admin_ui/field_box.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/form_grid.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/status_lines.h"
#include "shared/admin_ui/text_controller.h"
#include "shared/admin_ui/record_editor.h"
#include "theme/keyboard.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zorvane {

namespace {

constexpr double kSchoolFieldWidth = 300;
constexpr int kSchoolAddressLines = 2;
constexpr double kSchoolDateErrorSize = 12;

const QString kSchoolSaved = QStringLiteral("Information added to database successfully.");

// The body the form sends for `record` as loaded, untouched: the texts of `keys` trimmed, the
// country, and the two days.
Json schoolBodyOf(const QStringList& keys, const Json& record)
{
    // Mirrors body() key for key, with the same trimming and the same "" for a day that is absent.
    // A field nobody touched therefore gives the same string from the record as from the form: a
    // stored " Main St " is "Main St" in both. Change the two together, or an untouched field will
    // look edited.
    Json body = Json::object();
    for (const QString& key : keys)
        body[key.toStdString()] = asText(member(record, key.toStdString())).trimmed().toStdString();
    // Left untrimmed because body() sends the drop-down's value as it stands.
    body["country"] = asText(member(record, "country")).toStdString();
    for (const char* key : {"financialYearFrom", "booksBeginingFrom"}) {
        // A day that cannot be read becomes "", matching the empty date box load() shows for it.
        const std::optional<QDate> day = writtenDay(member(record, key));
        body[key] = (day && day->isValid() ? ymd(*day) : QString()).toStdString();
    }
    return body;
}

// The key names a text in the record, in the body, among the errors and as the input's object
// name, while `required` only adds the " *" to the label here. The table's first row must stay the
// school's name, since logoCard() and showLogo() read fields_.first(). A new row also needs its
// key in detailsCard() or sessionCard(), or no card holds its box.
struct SchoolTextEntry {
    const char* key;
    const char* label;
    bool required;
};

// The twelve texts of the record, in the order of the body.
const SchoolTextEntry kSchoolTexts[] = {
    {"companyName", "School Name", true}, {"mailingName", "Mailing Name", false}, {"address", "Address", false},
    {"phone", "Phone No", false},         {"emailId", "Email", false},            {"mobile", "MobileNo", false},
    {"web", "Web", false},                {"state", "City", false},               {"pin", "Pincode", true},
    {"currencyId", "Currency", false},    {"tin", "NTN no", false},               {"pan", "PAN no", false},
};

// Puts the error line right under its date box inside one grid cell, so the two stay together
// however the grid arranges its cells.
QWidget* schoolDateColumn(DateBox* box, FieldErrorText* error)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(box);
    column->addWidget(error);
    return cell;
}

}  // namespace

QStringList schoolCountryChoices(const QStringList& countries, const std::optional<QString>& chosen)
{
    // The comparison is exact: with "India" and "Nepal" listed, a chosen "Nepal" adds nothing,
    // while "nepal" or "Bhutan" is appended. Without this a stored country unknown to the list
    // would have no item to select.
    QStringList choices = countries;
    if (chosen && !choices.contains(*chosen))
        choices.append(*chosen);
    return choices;
}

EditSchoolScreen::EditSchoolScreen(QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Edit School"));
    column->addWidget(page);

    // The record until it has come: the busy line, or what failed and "Try again".
    auto* sign = new LoadSign([this] {
        // The sign is made before the editor, so editor_ is still null at this point and is looked
        // up only when the button is pressed.
        if (editor_)
            runDetached(editor_->load());
    });
    sign->setObjectName(QStringLiteral("loadSign"));
    page->addChild(sign);

    // Must come before the cards: logoCard() connects to the first field, and the other two cards
    // take their boxes from this hash.
    const QHash<QString, FieldBox*> boxes = textFields();

    content_ = new QWidget;
    auto* cards = new QVBoxLayout(content_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(0);
    cards->addWidget(logoCard());
    cards->addWidget(detailsCard(boxes));
    cards->addWidget(sessionCard(boxes));

    page->addChild(content_);
    showLogo();

    // Made last, since editorOptions() reads the label of each field and the editor takes over
    // content_ and the sign. The save button passed on next was created in sessionCard().
    editor_ = new RecordEditor(this, content_, sign, editorOptions());
    editor_->setSaveButton(save_);
}

// Fills fields_ in table order, the order body(), textKeys() and the error display walk through.
// The returned hash only lets the cards find a box by its key.
QHash<QString, FieldBox*> EditSchoolScreen::textFields()
{
    QHash<QString, FieldBox*> boxes;
    for (const SchoolTextEntry& entry : kSchoolTexts) {
        const QString key = QString::fromLatin1(entry.key);
        const bool address = key == u"address";
        auto* text = new TextController({}, this);
        const QString label = QString::fromLatin1(entry.label) + (entry.required ? QStringLiteral(" *") : QString());
        FieldBox* box = hrText(text, label, {.lines = address ? kSchoolAddressLines : 1, .width = kSchoolFieldWidth});
        // The cast is unchecked and relies on hrText() putting an AppTextField into the box.
        auto* input = static_cast<AppTextField*>(box->child());
        input->setObjectName(key);
        input->setKeyboardKind(address ? KeyboardKind::Multiline : KeyboardKind::Text);
        boxes.insert(key, box);
        fields_.append({key, text, input});
    }
    return boxes;
}

QWidget* EditSchoolScreen::logoCard()
{
    logo_ = new PictureBox(QString());
    logo_->setObjectName(QStringLiteral("logo"));
    connect(logo_, &PictureBox::browsePressed, this, [this] { runDetached(browse()); });
    // Drops only the new pick, so showLogo() falls back to the stored picture. Clearing does not
    // remove the logo on the server, because send() uploads nothing when no picture is picked.
    connect(logo_, &PictureBox::clearPressed, this, [this] {
        picked_.reset();
        showLogo();
    });
    // The box is titled by the school's name as it stands in the field.
    connect(fields_.first().text, &TextController::textChanged, this, [this] { showLogo(); });
    // Trying again repeats the logo read alone, which leaves the text typed into the fields
    // untouched.
    logoFailure_ = new ChoiceFailure([this] { runDetached(loadLogo()); });
    logoFailure_->setObjectName(QStringLiteral("logoFailure"));
    auto* logoColumn = new QWidget;
    auto* logoLines = new QVBoxLayout(logoColumn);
    logoLines->setContentsMargins(0, 0, 0, 0);
    logoLines->addWidget(logo_);
    logoLines->addWidget(logoFailure_);
    return new SectionCard(QStringLiteral("Upload Logo"), logoColumn);
}

QWidget* EditSchoolScreen::detailsCard(const QHash<QString, FieldBox*>& boxes)
{
    auto* details = new QWidget;
    auto* detailsGrid = new FormGrid(details);
    for (const char* key : {"companyName", "mailingName", "address", "phone", "emailId", "mobile", "web"})
        detailsGrid->addWidget(boxes.value(QString::fromLatin1(key)));
    countryBox_ = new AppDropdown(QStringLiteral("Country"));
    countryBox_->setObjectName(QStringLiteral("country"));
    // An empty value is kept as "" and not as nullopt; body() sends "" for either.
    connect(countryBox_, &AppDropdown::changed, this, [this](const QVariant& value) { country_ = value.toString(); });
    detailsGrid->addWidget(new FieldBox(kSchoolFieldWidth, countryBox_));
    for (const char* key : {"state", "pin", "currencyId"})
        detailsGrid->addWidget(boxes.value(QString::fromLatin1(key)));
    return new SectionCard(QStringLiteral("School Details"), details);
}

QWidget* EditSchoolScreen::sessionCard(const QHash<QString, FieldBox*>& boxes)
{
    auto* session = new QWidget;
    auto* sessionGrid = new FormGrid(session);
    sessionStartBox_ = new DateBox(QStringLiteral("Session Start *"), kSchoolFieldWidth);
    sessionStartBox_->setObjectName(QStringLiteral("financialYearFrom"));
    // body() reads sessionStart_ and never the box, so both are set here to keep what is shown
    // equal to what is sent.
    connect(sessionStartBox_, &DateBox::changed, this, [this](QDate value) {
        sessionStart_ = value;
        sessionStartBox_->setValue(value);
    });
    booksBeginBox_ = new DateBox(QStringLiteral("Books Begining *"), kSchoolFieldWidth);
    booksBeginBox_->setObjectName(QStringLiteral("booksBeginingFrom"));
    connect(booksBeginBox_, &DateBox::changed, this, [this](QDate value) {
        booksBegin_ = value;
        booksBeginBox_->setValue(value);
    });
    sessionStartError_ = new FieldErrorText(QStringLiteral("financialYearFrom"));
    booksBeginError_ = new FieldErrorText(QStringLiteral("booksBeginingFrom"));
    for (FieldErrorText* error : {sessionStartError_, booksBeginError_}) {
        error->setObjectName(error->key() + QStringLiteral("Error"));
        kit::setText(error, TextRole::BodySmall, ColorRole::DangerFg, 0, kSchoolDateErrorSize);
    }
    sessionGrid->addWidget(schoolDateColumn(sessionStartBox_, sessionStartError_), spanForWidth(kSchoolFieldWidth));
    sessionGrid->addWidget(schoolDateColumn(booksBeginBox_, booksBeginError_), spanForWidth(kSchoolFieldWidth));
    for (const char* key : {"tin", "pan"})
        sessionGrid->addWidget(boxes.value(QString::fromLatin1(key)));
    // The button is created with an empty action; the constructor hands it to the editor, which
    // runs the save.
    save_ = saveButton([] {});
    save_->setObjectName(QStringLiteral("save"));
    // Return in a field of any card of the form presses it.
    keys::markForm(this);
    return new SectionCard(QStringLiteral("Session Information"), session, save_);
}

// Wires the page into the editor's load, compare, save and error steps. The reread and send
// callbacks hold a QPointer instead of relying on `this`, because a save may still be under way
// when the page closes; if it is gone when they start, they throw SaveCancelled and make no
// request.
RecordEditorOptions EditSchoolScreen::editorOptions()
{
    const QPointer<EditSchoolScreen> self(this);
    RecordEditorOptions options;
    options.load = [this] { return load(); };
    options.body = [this] { return body(); };
    // A picked logo is unsaved work too.
    options.typed = [this] { return Json(picked_.has_value()); };
    // Someone else may have saved the school since it was loaded: what this user left alone
    // goes back as the server holds it now.
    const std::shared_ptr<Json> record = record_;
    options.record = record;
    options.reread = [self, record]() -> QCoro::Task<Json> {
        if (!self)
            throw SaveCancelled();
        // The connection and the keys are copied before the wait, so the rest of the reread needs
        // nothing from the page.
        PageApi api = self->api_;
        const QStringList keys = self->textKeys();
        const Json reply = co_await apiIn(api).settings().school();
        // A reply without a school object throws before *record is assigned, so the record read
        // earlier stays in place as the base of the save.
        const Json& fresh = member(reply, "school");
        if (!fresh.is_object())
            throw ClientError("the school record could not be read");
        *record = fresh;
        co_return schoolBodyOf(keys, fresh);
    };
    options.showErrors = [this](const FieldErrors& errors) { showErrors(errors); };
    // What was typed while a save ran is in no save: the read after it shows the school with
    // that typing put back, still unsaved.
    options.keepTyped = [this](const Json& typed, const Json& before) {
        // Only keys that differ between the two bodies are put back. If Phone was "111" when the
        // save went out and is "222" now, "222" returns to its field, while an untouched address
        // keeps what the new read brought.
        const auto changed = [&](const char* key) { return member(typed, key) != member(before, key); };
        for (const Field& field : fields_)
            if (changed(field.key.toUtf8().constData()))
                field.text->setText(asText(member(typed, field.key.toStdString())));
        if (changed("country")) {
            const QString country = asText(member(typed, "country"));
            country_ = country.isEmpty() ? std::nullopt : std::optional<QString>(country);
            showCountries();
        }
        // A day cleared during the save arrives as "" and becomes a null date, so the clearing is
        // kept like any other typing.
        const auto dayOf = [&typed](const char* key) {
            const std::optional<QDate> date = writtenDay(member(typed, key));
            return date && date->isValid() ? *date : QDate();
        };
        if (changed("financialYearFrom")) {
            sessionStart_ = dayOf("financialYearFrom");
            sessionStartBox_->setValue(sessionStart_);
        }
        if (changed("booksBeginingFrom")) {
            booksBegin_ = dayOf("booksBeginingFrom");
            booksBeginBox_->setValue(booksBegin_);
        }
    };
    // The logo goes only once the record is stored: the one picked when Save was pressed.
    options.send = [self](Json record) -> QCoro::Task<QString> {
        if (!self)
            throw SaveCancelled();
        // send() takes the picture by value, so a logo picked after this point does not change
        // what is uploaded.
        co_return co_await self->send(std::move(record), self->picked_);
    };
    options.savedMessage = kSchoolSaved;
    options.notSavedMessage = QStringLiteral("The school record was not changed.");
    QHash<QString, QString> labels{{"country", "Country"},
                                   {"financialYearFrom", "Session Start"},
                                   {"booksBeginingFrom", "Books Begin From"}};
    for (const Field& field : fields_)
        labels.insert(field.key, field.input->label());
    // The map is copied into the callback; a key without a label is shown as the key itself.
    options.texts.label = [labels](const std::string& key) {
        return labels.value(QString::fromStdString(key), QString::fromStdString(key));
    };
    return options;
}

bool EditSchoolScreen::isLoaded() const { return editor_->isLoaded(); }

bool EditSchoolScreen::isBusy() const { return editor_->isBusy(); }

QStringList EditSchoolScreen::textKeys() const
{
    QStringList keys;
    for (const Field& field : fields_)
        keys << field.key;
    return keys;
}

// Builds what a save compares and sends, from the controllers and the stored choices. An unset
// country or day goes as "", so every key is present in the body.
Json EditSchoolScreen::body() const
{
    Json body = Json::object();
    for (const Field& field : fields_)
        body[field.key.toStdString()] = field.text->text().trimmed().toStdString();
    body["country"] = country_.value_or(QString()).toStdString();
    body["financialYearFrom"] = (sessionStart_.isValid() ? ymd(sessionStart_) : QString()).toStdString();
    body["booksBeginingFrom"] = (booksBegin_.isValid() ? ymd(booksBegin_) : QString()).toStdString();
    return body;
}

void EditSchoolScreen::start()
{
    runDetached(editor_->load());
}

// Redraws the logo box from the name field, stored_, picked_ and errors_, so it can be called
// again after any of them changes. An empty school name leaves the title blank, but the picture
// keeps the accessible name "Logo".
void EditSchoolScreen::showLogo()
{
    const QString name = fields_.first().text->text();
    if (auto* title = logo_->findChild<SectionTitle*>())
        title->titleLabel()->setText(name);
    logo_->picture()->setAccessibleName(name.isEmpty() ? QStringLiteral("Logo") : name);
    logo_->setPictures(stored_, picked_);
    const QString error = fieldErrorFor(errors_, QStringLiteral("logo"));
    logo_->setError(error.isEmpty() ? std::nullopt : std::optional<QString>(error));
}

void EditSchoolScreen::showCountries()
{
    AppDropdown::Items items;
    // The items are set before the value, so the chosen country already has its entry when it is
    // selected.
    for (const QString& name : schoolCountryChoices(countries_, country_))
        items.append({QVariant(name), name});
    countryBox_->setItems(items);
    countryBox_->setValue(country_ ? std::optional<QVariant>(QVariant(*country_)) : std::nullopt);
}

void EditSchoolScreen::showErrors(const FieldErrors& errors)
{
    // Kept as a member because showLogo() looks up the logo's error on each redraw, also when the
    // name changes long after the save was refused.
    errors_ = errors;
    for (const Field& field : fields_)
        showErrorOf(field.input, errors_, field.key);
    sessionStartError_->setErrors(errors_);
    booksBeginError_->setErrors(errors_);
    showLogo();
}

// Fetches first and leaves the filling of the form to the returned closure, so a failed read
// changes no field. A reply without a school object is raised as a general failure.
QCoro::Task<std::function<void()>> EditSchoolScreen::load()
{
    const QPointer<EditSchoolScreen> self(this);
    PageApi api = api_;
    const Json reply = co_await apiIn(api).settings().school();
    const Json record = member(reply, "school");
    if (!record.is_object())
        throw ApiException(kGenericFailure);
    // The logo comes before the page shows; when it fails the record shows without it.
    if (self)
        co_await self->loadLogo();
    // The reply and the record are captured by value because this coroutine has ended when the
    // closure runs. The record is written into the object record_ points to, not into a new one,
    // since the editor's options share that pointer. A picked logo is left alone, so it survives a
    // reload.
    co_return [self, reply, record] {
        if (!self)
            return;
        *self->record_ = record;
        for (const Field& field : self->fields_)
            field.text->setText(asText(member(record, field.key.toStdString())));
        self->countries_.clear();
        const Json& names = member(reply, "countries");
        if (names.is_array())
            for (const Json& name : names)
                self->countries_.append(asText(name));
        const QString country = asText(member(record, "country"));
        self->country_ = country.isEmpty() ? std::nullopt : std::optional<QString>(country);
        // Unreadable and impossible days both become a null date, which empties the box and is
        // sent back as "".
        const auto dateOf = [&record](const char* key) {
            const std::optional<QDate> date = writtenDay(member(record, key));
            return date && date->isValid() ? *date : QDate();
        };
        self->sessionStart_ = dateOf("financialYearFrom");
        self->booksBegin_ = dateOf("booksBeginingFrom");
        self->sessionStartBox_->setValue(self->sessionStart_);
        self->booksBeginBox_->setValue(self->booksBegin_);
        self->showCountries();
        self->showLogo();
    };
}

QCoro::Task<void> EditSchoolScreen::loadLogo()
{
    // Each read takes a ticket, and only the latest may change the page. If "Try again" starts a
    // second read while the first is still out, the first answer is dropped even when it arrives
    // last.
    const auto ticket = logoSerial_.next();
    QPointer<EditSchoolScreen> self(this);
    PageApi api = api_;
    if (!api)
        co_return;
    logoFailure_->clear();
    std::optional<QByteArray> logo;
    std::optional<QString> failure;
    // A failure is caught and kept for later, so it never reaches load() and cannot stop the
    // record from showing. The check below then covers success and failure alike.
    try {
        logo = co_await api->settings().schoolLogo();
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self || !logoSerial_.isLatest(ticket))
        co_return;
    // On failure stored_ is not touched, so a logo read earlier stays in view above the message.
    if (failure) {
        logoFailure_->setFailure(*failure);
        co_return;
    }
    stored_ = logo;
    showLogo();
}

QCoro::Task<void> EditSchoolScreen::browse()
{
    QPointer<EditSchoolScreen> self(this);
    const std::optional<PickedImage> image = co_await pickImage(this);
    // Closing the picker without a picture leaves an earlier pick as it was.
    if (!self || !image)
        co_return;
    picked_ = image;
    showLogo();
}

// If storing the record throws, the logo is not sent. If the logo throws, the record is already
// stored and picked_ stays set, so the picture still counts as unsaved. The requests use local
// copies and finish even when the page is gone.
QCoro::Task<QString> EditSchoolScreen::send(Json record, std::optional<PickedImage> logo)
{
    const QPointer<EditSchoolScreen> self(this);
    PageApi api = api_;
    AdminApi own = apiIn(api);
    co_await own.settings().saveSchool(std::move(record));
    if (!logo)
        co_return kSchoolSaved;
    co_await own.settings().saveSchoolLogo(logo->bytes, logo->name);
    // A logo picked while the save ran was not sent: it stays picked.
    if (self && self->picked_ == logo) {
        self->picked_.reset();
        self->showLogo();
    }
    co_return kSchoolSaved;
}

}  // namespace zorvane
