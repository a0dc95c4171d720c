#pragma once
// The page at "/settings/school": the school's own record (name, contact details, country,
// the start of the financial session, the date the books begin, tax numbers) and its logo.

#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/support/async.h"
#include "features/admin/settings/settings_common.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/record_editor.h"

#include <QByteArray>
#include <QHash>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace zorvane {

class ChoiceFailure;

class AppDropdown;
class AppTextField;
class DateBox;
class FieldBox;
class FieldErrorText;
class RecordEditor;
class TextController;

// The countries the drop-down offers: the server's list, and the chosen country last when
// the list lacks it.
QStringList schoolCountryChoices(const QStringList& countries, const std::optional<QString>& chosen);

class EditSchoolScreen : public QWidget {
    Q_OBJECT
public:
    explicit EditSchoolScreen(QWidget* parent = nullptr);

    bool isLoaded() const;
    bool isBusy() const;
    const std::optional<PickedImage>& pickedLogo() const { return picked_; }
    RecordEditor* editor() const { return editor_; }

protected:
    void start();

private:
    struct Field {
        QString key;
        TextController* text;
        AppTextField* input;
    };

    // The text fields, by key, before any card holds them; then the cards top to bottom: the
    // logo, the school's details, the session with Save.
    QHash<QString, FieldBox*> textFields();
    QWidget* logoCard();
    QWidget* detailsCard(const QHash<QString, FieldBox*>& boxes);
    QWidget* sessionCard(const QHash<QString, FieldBox*>& boxes);
    // The school's read and save, the logo following the record.
    RecordEditorOptions editorOptions();
    // Reads the record and then its logo, and answers how to show them.
    QCoro::Task<std::function<void()>> load();
    // The stored logo; a failure shows under the logo with "Try again".
    QCoro::Task<void> loadLogo();
    // Stores the record, then the logo picked when the save was pressed.
    QCoro::Task<QString> send(Json record, std::optional<PickedImage> logo);
    QCoro::Task<void> browse();
    Json body() const;
    QStringList textKeys() const;
    void showErrors(const FieldErrors& errors);
    void showCountries();
    void showLogo();

    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    QList<Field> fields_;  // the twelve texts, in body order
    QStringList countries_;
    std::optional<QString> country_;
    QDate sessionStart_;
    QDate booksBegin_;
    std::optional<QByteArray> stored_;
    std::optional<PickedImage> picked_;
    FieldErrors errors_;

    RecordEditor* editor_ = nullptr;
    // The school record as last read, every key as it came: what a save writes the changes over.
    std::shared_ptr<Json> record_ = std::make_shared<Json>(Json::object());
    QWidget* content_;
    PictureBox* logo_;
    ChoiceFailure* logoFailure_;
    RequestSerial logoSerial_;
    AppDropdown* countryBox_;
    DateBox* sessionStartBox_;
    DateBox* booksBeginBox_;
    FieldErrorText* sessionStartError_;
    FieldErrorText* booksBeginError_;
    QPushButton* save_;
};

}  // namespace zorvane
