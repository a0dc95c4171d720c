#include "features/admin/fees/payment_methods_screen.h"

#include "core/endpoints/fee_setup_api.h"
#include "core/http/errors.h"
#include "core/models/fee_setup_records.h"
#include "core/models/json_values.h"
#include "core/support/async.h"
#include "shared/admin_ui/action_buttons.h"
#include "shared/admin_ui/form_dialog.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_by_id.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_form.h"
#include "shared/admin_ui/row_helpers.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/icons.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <coroutine>

namespace zorvane {

namespace {

using R = PaymentMethodRecord;
using CampusChoices = QList<std::pair<qint64, QString>>;

// The name goes exactly as typed.
QList<FieldSpec> methodFields(const CampusChoices& campuses)
{
    return {
        {.key = keyOf(&R::campusId), .label = "Campus", .kind = FieldKind::Choice, .options = campuses, .width = 220},
        {.key = keyOf(&R::paymentMethodName), .label = "Payment Method Name", .width = 280, .required = true,
         .maxLength = PaymentMethodsScreen::kNameLength, .untrimmed = true},
        {.key = keyOf(&R::allowPartialPayment), .label = "Allow Partial Payment", .kind = FieldKind::Check,
         .width = 230},
    };
}

// The form's values for a method; a row without a campus loads campus 0, which the drop-down
// does not offer.
Json methodValues(const Json& row)
{
    return formValues(readRecord<R>(row), {&R::campusId, &R::paymentMethodName, &R::allowPartialPayment});
}

// The endpoint takes the name, the campus (a whole number) and the flag, each as the form or
// the record gives it.
QCoro::Task<void> sendMethod(PageApi api, Json form, std::optional<qint64> id)
{
    const R method = readRecord<R>(form);
    Json body = writeMembers(method, {&R::paymentMethodName, &R::campusId, &R::allowPartialPayment});
    body[keyOf(&R::campusId)] = method.campusId.value_or(0);
    FeeSetupApi fees = apiIn(api).feeSetup();
    if (id)
        co_await fees.editPaymentMethod(*id, body);
    else
        co_await fees.addPaymentMethod(body);
}

// The method `id` as the school now holds it, for an update: the list read again, since the
// school has no read of one method. A method no longer listed is not saved over.
QCoro::Task<std::optional<Json>> readMethod(PageApi api, qint64 id)
{
    const ListParts whole = [api](int at) -> QCoro::Task<std::optional<JsonRows>> {
        PageApi local = api;
        if (at > 0)
            co_return std::nullopt;
        co_return co_await apiIn(local).feeSetup().paymentMethods();
    };
    co_return (co_await recordByIdIn(whole, id)).row;
}

}  // namespace

PaymentMethodsScreen::PaymentMethodsScreen(QWidget* parent)
    : QWidget(parent), list_(std::make_shared<RecordListHandle>()), editing_(std::make_shared<Editing>()),
      campuses_(std::make_shared<CampusChoices>())
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new SectionPage(QStringLiteral("Fee payment Method"));
    outer->addWidget(page);

    RecordFormOptions options;
    const auto campuses = campuses_;
    options.fields = [campuses](const Json&) { return methodFields(*campuses); };
    const QPointer<PaymentMethodsScreen> self(this);
    options.emptyValues = [self, campuses] {
        Json values = formValues(R{}, {&R::campusId, &R::paymentMethodName, &R::allowPartialPayment});
        const std::string campus = keyOf(&R::campusId);
        values[campus] = campuses->isEmpty() ? Json(nullptr) : Json(campuses->first().first);
        // A new method after a save or a reset stays with the campus chosen last.
        if (self && self->keepCampus_)
            values[campus] = member(*self->values(), campus);
        return values;
    };
    const PageApi api = api_;
    const std::shared_ptr<Editing> editing = editing_;
    // A new method sends the form; an update the method as read with the user's changes over it.
    options.save = [api, editing, campuses](Json values) -> QCoro::Task<void> {
        const QList<FieldSpec> fields = methodFields(*campuses);
        Json body = formBody(fields, values);
        const std::optional<qint64> id = editing->id;
        if (id && editing->read) {
            const ReadRecord read = *editing->read;
            const Json untouched = formBody(methodFields(*campuses), read.values);
            body = editedRecord(typedEdit<R>(read.record, untouched, body), body, body, EditKeys::Record);
        }
        co_await sendMethod(api, body, id);
    };
    // What a save says is said once it went through (below): a new method and an update say
    // different things.
    options.savedMessage = std::nullopt;
    options.listed = list_;
    form_ = new RecordForm(std::move(options));

    // "Reset" beside the save button empties the form and leaves a loaded method.
    QPushButton* reset = actionButton(QStringLiteral("Reset"), QStringLiteral("refresh"), ButtonKind::Outlined);
    connect(reset, &QPushButton::clicked, this, [this] {
        if (!form_->isBusy())
            startAgain();
    });
    save_ = filledSaveButton(QStringLiteral("Save"));
    form_->setSaveButton(save_);
    auto* actions = new QWidget;
    auto* row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(reset);
    row->addWidget(save_);
    page->addChild(new SectionCard(QStringLiteral("Payment Method"), form_, actions));

    listHolder_ = new QWidget;
    auto* listColumn = new QVBoxLayout(listHolder_);
    listColumn->setContentsMargins(0, 0, 0, 0);
    page->addChild(new SectionCard(QStringLiteral("Fee Payment Method List"), listHolder_));

    // A save goes on with a new method, and the list is read again.
    connect(form_, &RecordForm::saved, this, [this] {
        showSnack(this, editing_->id ? QStringLiteral("Saved") : QStringLiteral("Information added to database successfully."));
        startAgain();
        runDetached(list_->reload());
    });
}

RecordFields* PaymentMethodsScreen::createFields() const { return form_->fields(); }

const RecordValues& PaymentMethodsScreen::values() const { return form_->values(); }

void PaymentMethodsScreen::start()
{
    // The campuses are the signed-in user's, read once when the screen is first shown.
    campuses_->clear();
    for (const AdminCampus& campus : campusesOf(this))
        campuses_->append({campus.id, campus.name});
    startAgain();
    keepCampus_ = true;

    RecordList::Options options;
    options.controller = list_;
    options.headers = {QStringLiteral("Description"), QStringLiteral("Allow Partial Payment"), QStringLiteral("Action")};
    const PageApi api = api_;
    options.loader = RecordList::wholeList([api]() -> QCoro::Task<JsonRows> {
        co_return co_await apiIn(api).feeSetup().paymentMethods();
    });
    const QPointer<PaymentMethodsScreen> self(this);
    options.rowBuilder = [self](const Json& row, int index) {
        return self ? self->rowOf(row, index) : std::vector<TableCell>{};
    };
    showOwnList(listHolder_, std::move(options), QStringLiteral("paymentMethodList"));
}

void PaymentMethodsScreen::startAgain()
{
    editing_->id.reset();
    editing_->read.reset();
    form_->startAgain();
    save_->setText(QStringLiteral("Save"));
}

std::vector<TableCell> PaymentMethodsScreen::rowOf(const Json& row, int index)
{
    const R method = readValues<R>(row);
    // The icons hold no copy of the record: they read the row where it stands when pressed.
    TableCell action = TableCell::editDeleteOnce(this, [this, index] { return editAt(index); },
                                                 [this, index] { return removeAt(index); });
    return {method.paymentMethodName, TableCell::mark(method.allowPartialPayment), std::move(action)};
}

QCoro::Task<void> PaymentMethodsScreen::editAt(int index)
{
    const Json* row = grid() ? grid()->rowAt(index) : nullptr;
    if (!row)
        co_return;
    co_await edit(*row);
}

QCoro::Task<void> PaymentMethodsScreen::removeAt(int index)
{
    const Json* row = grid() ? grid()->rowAt(index) : nullptr;
    if (!row)
        co_return;
    co_await remove(*row);
}

QCoro::Task<void> PaymentMethodsScreen::edit(Json row)
{
    QPointer<PaymentMethodsScreen> self(this);
    const std::optional<qint64> id = recordIdIn(row);
    if (!id) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    if (form_->isBusy())
        co_return;
    // Edit on another row while the form holds unsaved typing asks first.
    if (form_->hasUnsavedEdits()) {
        const bool discard = co_await mayDiscardEdits(this, {QPointer<QWidget>(this)});
        if (!discard || !self || form_->isBusy())
            co_return;
    }
    const Json values = methodValues(row);
    // Before a save the method is read again (and merged, as the edit dialogs do).
    auto read = std::make_shared<ReadRecord>(ReadRecord{row, values});
    const PageApi api = api_;
    const qint64 method = *id;
    editing_->id = id;
    editing_->read = read;
    form_->edit(values, freshRecord(read, [api, method] { return readMethod(api, method); }, methodValues));
    save_->setText(QStringLiteral("Update"));
}

QCoro::Task<void> PaymentMethodsScreen::remove(Json row)
{
    const std::optional<qint64> id = recordIdIn(row);
    if (!id) {
        showSnack(this, kGenericFailure, true);
        co_return;
    }
    const PageApi api = api_;
    const qint64 method = *id;
    ServerAction send = [api, method]() -> QCoro::Task<void> {
        co_await apiIn(api).feeSetup().deletePaymentMethod(method);
    };
    const auto list = list_;
    co_await deleteAfterAsking(this, Deletion{.record = readValues<R>(row).paymentMethodName,
                                              .send = std::move(send),
                                              .done = QStringLiteral("Deleted"),
                                              .reload = [list] { return list->reload(); },
                                              .listed = {list, *id}});
}

}  // namespace zorvane
