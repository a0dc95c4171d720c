// Every action of the program that sends a change, found as a user finds it: each page of the
// demo school's menu is opened, and what it offers that sends is read from the page itself (the
// saves and actions the kit's doors name on their buttons, the actions of a list's rows, and
// what these open: an edit dialog, a question). Each is pressed through a relay before the
// demo school in two ways: the school books it and its answer is lost, or it never arrives.
// The page then says it may or may not have been saved and offers "Reload and check"; what the
// check says is compared with what the relay saw: nothing booked twice, no "not saved" for what
// the school holds, no "saved" for what it never got. A sending action the sweep reaches but
// cannot make send (a form it cannot fill) fails the page, named. The test prints what it
// reached and each verdict.
#include "core/models/admin_models.h"
#include "fake_server/demo/demo_school.h"
#include "fake_server/demo/roster.h"
#include "fake_server/fake_server.h"
#include "features/admin/admin_menu.h"
#include "features/admin/router.h"
#include "features/admin/route_table.h"
#include "shared/admin_ui/cell_table_model.h"
#include "shared/admin_ui/cell_table_view.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/record_delete.h"
#include "shared/admin_ui/record_fields.h"
#include "shared/admin_ui/scaffolding.h"
#include "shared/admin_ui/sending_doors.h"
#include "shared/admin_ui/small_inputs.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/student_search_dialog.h"
#include "shared/admin_ui/table_cells.h"
#include "shared/admin_ui/time_boxes.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "support/criteria_steps.h"
#include "support/demo_session.h"
#include "support/fake_file_dialogs.h"
#include "support/save_relay.h"
#include "support/test_theme.h"
#include "support/messages_said.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace zorvane;
using namespace zorvane::testing;

namespace {

bool shown(const QWidget* widget) { return widget && widget->isVisible(); }

// The dialogs shown over the window, the question last asked last.
QList<QDialog*> shownDialogs()
{
    QList<QDialog*> dialogs;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialogs << dialog;
        for (QDialog* dialog : window->findChildren<QDialog*>())
            if (dialog->isVisible() && !dialogs.contains(dialog))
                dialogs << dialog;
    }
    return dialogs;
}

ConfirmPrompt* shownPrompt()
{
    for (QDialog* dialog : shownDialogs())
        if (auto* prompt = qobject_cast<ConfirmPrompt*>(dialog))
            return prompt;
    return nullptr;
}

// The shown save of a dialog over the window (an edit dialog a row's action opened).
QWidget* dialogSave(QDialog** in = nullptr)
{
    for (QDialog* dialog : shownDialogs()) {
        if (qobject_cast<ConfirmPrompt*>(dialog))
            continue;
        for (QWidget* door : doorsIn(dialog, DoorRole::Save))
            if (shown(door)) {
                if (in)
                    *in = dialog;
                return door;
            }
    }
    return nullptr;
}

QPushButton* reloadAndCheck(QWidget* root)
{
    for (QPushButton* button : root->window()->findChildren<QPushButton*>("reloadAndCheck"))
        if (button->isVisible())
            return button;
    for (QDialog* dialog : shownDialogs())
        for (QPushButton* button : dialog->findChildren<QPushButton*>("reloadAndCheck"))
            if (button->isVisible())
                return button;
    return nullptr;
}

template <class Holder>
bool within(const QWidget* widget)
{
    for (const QWidget* up = widget; up; up = up->parentWidget())
        if (qobject_cast<const Holder*>(up))
            return true;
    return false;
}

bool insideDialog(const QWidget* widget, const QWidget* page)
{
    for (const QWidget* up = widget; up && up != page; up = up->parentWidget())
        if (qobject_cast<const QDialog*>(up))
            return true;
    return false;
}

// The registration number of a student the school holds, as a person reads it off the
// student's card: the first enrolled one.
QString enrolledRegistrationNo()
{
    for (const demo::DemoStudent& student : demo::studentList())
        if (!student.expelled)
            return QString::fromLatin1(student.registrationNo);
    return {};
}

// The name of the student enrolledRegistrationNo() names, as a person searches for it.
QString enrolledName()
{
    for (const demo::DemoStudent& student : demo::studentList())
        if (!student.expelled)
            return QString::fromLatin1(student.name);
    return {};
}

// Whether a field's key names a student's registration number.
bool registrationKey(const QString& key)
{
    const QString lower = key.toLower();
    return lower.contains("registration") || lower == "regno" || lower == "reg";
}

// Whether a field's key names an amount, a rate or marks (not remarks).
bool amountKey(const QString& key)
{
    const QString lower = key.toLower();
    return lower.contains("amount") || lower.contains("salary") || lower.contains("fare") || lower.contains("rate")
           || (lower.contains("marks") && !lower.contains("remarks")) || lower.contains("percent");
}

// A figure a person types for an amount, a rate or marks: one every scale takes (a rate of one
// to five, marks out of ten).
constexpr const char* kTypedFigure = "5";

// A day field that closes a span (a session's last day, a book's due day): a month after today,
// so that it follows the span's first day.
bool closingDayKey(const QString& key)
{
    const QString lower = key.toLower();
    return lower.startsWith("to") || lower.contains("end") || lower.contains("due") || lower.contains("return")
           || lower.contains("till") || lower.contains("last");
}

// Sets a day box empty so far as a person picks its day: today, or a month on for a closing
// day, within the days it offers.
void pickDay(DateBox* box, const QString& key)
{
    const QDate day = closingDayKey(key) ? QDate::currentDate().addMonths(1) : QDate::currentDate();
    box->setValue(std::min(day, box->lastDate()));
    Q_EMIT box->changed(box->value());
}

// Chooses a student in the kit's student search, as a person does: the search opened from the
// field, the student's name typed, the first student found.
void chooseStudent(FieldLineEdit* box)
{
    QWidget* window = box->window();
    const QList<StudentSearchDialog*> before = window->findChildren<StudentSearchDialog*>();
    Q_EMIT box->pressed();
    StudentSearchDialog* dialog = nullptr;
    const auto opened = [&] {
        for (StudentSearchDialog* one : window->findChildren<StudentSearchDialog*>())
            if (!before.contains(one) && one->isVisible())
                dialog = one;
        return dialog != nullptr;
    };
    if (!QTest::qWaitFor(opened, 5000))
        return;
    QTest::keyClicks(dialog->searchField()->lineEdit(), enrolledName());
    if (QTest::qWaitFor([dialog] { return !dialog->isBusy() && dialog->resultList()->count() > 0; }, 5000))
        dialog->choose(0);
    else
        dialog->reject();
}

// A text for a field as a person would type it, by what the field is for.
QString textFor(const FieldSpec& spec, int serial)
{
    const QString key = spec.key.toLower();
    if (registrationKey(spec.key))
        return enrolledRegistrationNo();
    if (spec.secret || key.contains("password"))
        return "secret7";
    if (key.contains("mail"))
        return QString("swept%1@school.pk").arg(serial);
    if (key.contains("cnic"))
        return "35202-1234567-8";
    if (key.contains("phone") || key.contains("contact") || key.contains("mobile") || key.contains("cell"))
        return "0300-1234567";
    if (key.contains("url") || key.contains("website"))
        return "https://school.pk";
    if (key.contains("year"))
        return QString::number(QDate::currentDate().year());
    if (amountKey(key))
        return kTypedFigure;
    return QString("Swept %1").arg(serial);
}

void typeInto(QWidget* input, const QString& text)
{
    input->setFocus();
    QTest::keyClicks(input, text);
}

QWidget* textInput(AppTextField* field)
{
    if (field->lineEdit())
        return field->lineEdit();
    return field->findChild<QPlainTextEdit*>();
}

QString textOf(QWidget* input)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(input))
        return plain->toPlainText();
    return {};
}

void choose(QComboBox* box)
{
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).trimmed().isEmpty()) {
            box->setCurrentIndex(i);
            Q_EMIT box->activated(i);
            return;
        }
}

// Whether the card `widget` stands in (or its page, without cards) holds no door of the kit.
bool cardWithoutDoors(QWidget* widget)
{
    QWidget* card = widget;
    while (card->parentWidget() && !qobject_cast<SectionCard*>(card))
        card = card->parentWidget();
    return doorsIn(card, DoorRole::Save).isEmpty() && doorsIn(card, DoorRole::Action).isEmpty();
}

// Types a student's registration number into the empty fields of the page that ask for one
// (a student looked up before the page acts on it).
void typeRegistrationNos(QWidget* scope)
{
    for (AppTextField* field : scope->findChildren<AppTextField*>()) {
        QWidget* input = textInput(field);
        if (!shown(field) || !input || !input->isEnabled() || insideDialog(field, scope) || within<RecordFields>(field)
            || !registrationKey(field->objectName()) || !textOf(input).trimmed().isEmpty())
            continue;
        typeInto(input, enrolledRegistrationNo());
    }
}

// Fills the kit's forms within `scope` as a user completes them before Save: every shown field
// that is empty gets a value of its kind (a text by what it is for, 1 for a number, today, the
// first choice), and the first text that was already filled (a record loaded for an edit) gets
// " 2" after it, so that the save changes what a read can show. Fields inside a dialog are left
// to the dialog's turn.
// The ticks a fill turned off, which a later pass of it leaves off.
QList<QPersistentModelIndex>& turnedOver()
{
    static QList<QPersistentModelIndex> ticks;
    return ticks;
}

// `changed` carries over from an earlier pass over the same scope.
void fillForms(QWidget* scope, bool& changed)
{
    static int serial = 0;
    for (RecordFields* fields : scope->findChildren<RecordFields*>()) {
        if (!shown(fields) || insideDialog(fields, scope))
            continue;
        // A copy: a form asks its fields again as each value is typed.
        const QList<FieldSpec> specs = fields->fields();
        for (const FieldSpec& spec : specs) {
            if (spec.readOnly || spec.hidden)
                continue;
            switch (spec.kind) {
            case FieldKind::Text:
            case FieldKind::Number:
            case FieldKind::Multiline: {
                AppTextField* field = fields->textField(spec.key);
                QWidget* input = field ? textInput(field) : nullptr;
                if (!shown(input) || !input->isEnabled())
                    break;
                if (textOf(input).trimmed().isEmpty()) {
                    typeInto(input, spec.kind == FieldKind::Number ? QString("1") : textFor(spec, ++serial));
                    changed = changed || spec.kind != FieldKind::Number;
                } else if (!changed && spec.kind != FieldKind::Number && !spec.secret) {
                    typeInto(input, " 2");
                    changed = true;
                }
                break;
            }
            case FieldKind::Date:
                if (DateBox* box = fields->dateBox(spec.key); shown(box) && box->isEnabled() && box->value().isNull()) {
                    pickDay(box, spec.key);
                }
                break;
            case FieldKind::Student:
                if (FieldLineEdit* box = fields->studentBox(spec.key); shown(box) && box->isEnabled() && box->text().isEmpty())
                    chooseStudent(box);
                break;
            case FieldKind::Choice:
                if (PickDropdown* drop = fields->choiceBox(spec.key); shown(drop) && drop->isEnabled()) {
                    QComboBox* box = drop->comboBox();
                    if (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty())
                        choose(box);
                }
                break;
            case FieldKind::TextChoice:
                if (AppDropdown* drop = fields->textChoiceBox(spec.key); shown(drop) && drop->isEnabled()) {
                    QComboBox* box = drop->comboBox();
                    if (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty())
                        choose(box);
                }
                break;
            default:
                break;
            }
        }
    }
    // A record the page draws itself (its own text inputs, a grid of lines): each empty text
    // filled as its name says, and where none was, the first text it shows gets " 2" after it.
    for (AppTextField* field : scope->findChildren<AppTextField*>()) {
        QWidget* input = textInput(field);
        auto* line = qobject_cast<QLineEdit*>(input);
        if (!shown(field) || !input || !input->isEnabled() || insideDialog(field, scope) || within<RecordFields>(field)
            || within<CriteriaPicker>(field) || (line && line->isReadOnly()))
            continue;
        const QString text = textOf(input).trimmed();
        const bool secret = line && line->echoMode() != QLineEdit::Normal;
        if (text.isEmpty()) {
            const QString key = field->objectName().isEmpty() ? field->label() : field->objectName();
            if (key.contains("search", Qt::CaseInsensitive))
                continue;
            // A registration number the page looks up names an enrolled student; one on a
            // record's tabbed form (a new student's) is the record's own.
            const bool lookedUp = registrationKey(key) && !within<QTabWidget>(field);
            // Enter looks it up where nothing in its card saves (Enter in a form that saves
            // would send the form half filled).
            const bool enterLooksUp = lookedUp && cardWithoutDoors(field);
            FieldSpec spec{.key = key, .secret = secret};
            // A field that asks for a number (its keyboard of figures) gets a figure.
            const bool amount = amountKey(key)
                                || (input->inputMethodHints() & (Qt::ImhFormattedNumbersOnly | Qt::ImhDigitsOnly));
            typeInto(input, amount                                         ? QString(kTypedFigure)
                            : registrationKey(key) && !lookedUp ? QString("SW-%1").arg(++serial)
                                                                : textFor(spec, ++serial));
            // A registration number typed is looked up with Enter, as the office does.
            if (enterLooksUp)
                QTest::keyClick(input, Qt::Key_Return);
            changed = changed || !amount;
            continue;
        }
        bool number = false;
        text.toDouble(&number);
        const QString key = field->objectName().isEmpty() ? field->label() : field->objectName();
        if (changed || number || secret || registrationKey(key))
            continue;
        typeInto(input, " 2");
        changed = true;
    }
    // The page's own days without one (a voucher's date): today.
    for (DateBox* box : scope->findChildren<DateBox*>())
        if (shown(box) && box->isEnabled() && !insideDialog(box, scope) && !within<RecordFields>(box) && box->value().isNull()) {
            pickDay(box, box->objectName());
        }
    // Its day fields without a day (a date of birth): a day within their range, ten years back
    // for a birth.
    for (AppDateField* field : scope->findChildren<AppDateField*>())
        if (shown(field) && field->isEnabled() && !insideDialog(field, scope) && field->value().isNull()) {
            const QString key = field->objectName().toLower();
            const QDate wanted = key.contains("birth") || key == "dob" ? QDate::currentDate().addYears(-10)
                                 : closingDayKey(key)                   ? QDate::currentDate().addMonths(1)
                                                                        : QDate::currentDate();
            const QDate day = std::clamp(wanted, field->firstDate(), field->lastDate());
            field->setValue(day);
            Q_EMIT field->changed(day);
        }
    // The page's own drop-downs without a choice (an exam, a class to act on): the first.
    for (QComboBox* box : scope->findChildren<QComboBox*>())
        if (shown(box) && box->isEnabled() && !insideDialog(box, scope) && !within<RecordFields>(box)
            && (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty()))
            choose(box);
    // A record of lines drawn in a table (a voucher's, a budget's): the first line's empty
    // inputs filled, a choice with the first of its list, a text with 100.
    for (tables::CellTableView* view : scope->findChildren<tables::CellTableView*>()) {
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        if (!shown(view) || insideDialog(view, scope) || !model || model->rowCount() == 0)
            continue;
        // A line that holds an amount already (a journal's debit beside its credit of 0) is
        // left as it is: only a line with nothing in it is filled.
        const auto blank = [](const QString& text) {
            bool number = false;
            const double value = text.trimmed().toDouble(&number);
            return text.trimmed().isEmpty() || (number && value == 0);
        };
        bool lineBlank = true;
        for (int column = 0; column < model->columnCount(); ++column)
            if (const TableCell& data = model->tableData().cell(0, column); data.editor && !data.dropDown && !blank(data.text))
                lineBlank = false;
        for (int column = 0; column < model->columnCount(); ++column) {
            const TableCell& data = model->tableData().cell(0, column);
            if (!data.editor || !(data.text.trimmed().isEmpty() || (lineBlank && blank(data.text))))
                continue;
            const QModelIndex cell = model->index(0, column);
            view->scrollTo(cell);
            if (!view->indexWidget(cell))
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cell).center());
            QWidget* editor = view->indexWidget(cell);
            if (!editor)
                continue;
            if (auto* drop = qobject_cast<PickDropdown*>(editor)) {
                choose(drop->comboBox());
            } else if (auto* box = editor->findChild<QComboBox*>(); box && !qobject_cast<AppTextField*>(editor)) {
                choose(box);
            } else if (auto* text = qobject_cast<AppTextField*>(editor); text && textInput(text)) {
                QWidget* input = textInput(text);
                if (auto* line = qobject_cast<QLineEdit*>(input))
                    line->selectAll();
                typeInto(input, "100");
            } else if (auto* line = editor->findChild<QLineEdit*>()) {
                line->selectAll();
                typeInto(line, "100");
            }
            changed = true;
        }
    }
    // The first line with a tick (a heading line above the lines has none).
    const auto firstTicked = [](const tables::CellTableModel* model) {
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column)
                if (model->index(row, column).data(Qt::CheckStateRole).isValid())
                    return row;
        return 0;
    };
    // The lines a page acts on (students, employees, classes): the first line's ticks that are
    // off turned on.
    for (tables::CellTableView* view : scope->findChildren<tables::CellTableView*>()) {
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        if (!shown(view) || insideDialog(view, scope) || !model || model->rowCount() == 0)
            continue;
        const int line = firstTicked(model);
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex cell = model->index(line, column);
            if (cell.data(Qt::CheckStateRole).isValid() && cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Unchecked
                && (model->flags(cell) & Qt::ItemIsEnabled) && (model->flags(cell) & Qt::ItemIsUserCheckable)
                && !turnedOver().contains(QPersistentModelIndex(cell))) {
                model->setData(cell, Qt::Checked, Qt::CheckStateRole);
                // A tick whose cell answers only the keys: Space on it.
                if (model->index(line, column).data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Unchecked) {
                    view->setFocus();
                    view->setCurrentIndex(model->index(line, column));
                    QTest::keyClick(view, Qt::Key_Space);
                }
                changed = true;
            }
        }
    }
    // A record of ticks all on (a role allowed everything): its first tick that changes the
    // record turned off.
    for (tables::CellTableView* view : scope->findChildren<tables::CellTableView*>()) {
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        if (changed || !shown(view) || insideDialog(view, scope) || !model || model->rowCount() == 0)
            continue;
        const int line = firstTicked(model);
        for (int column = 0; column < model->columnCount() && !changed; ++column) {
            const QModelIndex cell = model->index(line, column);
            const QVariant was = cell.data(Qt::CheckStateRole);
            if (!was.isValid() || !(model->flags(cell) & Qt::ItemIsEnabled))
                continue;
            const Qt::CheckState state = was.value<Qt::CheckState>();
            model->setData(cell, state == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
            // A tick that only chose the line (no change of the record): put back, the next one.
            if (UnsavedEdits::in(scope)) {
                changed = true;
                turnedOver() << QPersistentModelIndex(model->index(line, column));
            }
            else
                model->setData(model->index(line, column), state, Qt::CheckStateRole);
        }
    }
    // Chips to choose from (the months to book) of which none is chosen: the first.
    QList<QWidget*> chipRows;
    for (QPushButton* chip : scope->findChildren<QPushButton*>())
        if (chip->isCheckable() && shown(chip) && !insideDialog(chip, scope) && !chipRows.contains(chip->parentWidget()))
            chipRows << chip->parentWidget();
    for (QWidget* row : std::as_const(chipRows)) {
        QList<QPushButton*> chips;
        for (QPushButton* chip : row->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
            if (chip->isCheckable() && shown(chip) && chip->isEnabled() && !doorRole(chip))
                chips << chip;
        if (!chips.isEmpty() && std::none_of(chips.begin(), chips.end(), [](QPushButton* chip) { return chip->isChecked(); })) {
            QTest::mouseClick(chips.first(), Qt::LeftButton);
            changed = true;
        }
    }
    // A record of ticks (privileges, settings): its first tick turned over.
    for (QCheckBox* tick : scope->findChildren<QCheckBox*>()) {
        if (changed)
            break;
        if (!shown(tick) || !tick->isEnabled() || insideDialog(tick, scope))
            continue;
        QTest::mouseClick(tick, Qt::LeftButton);
        changed = true;
    }
    // A record of days only (a statement's day for each posting): its first day moved by one.
    for (DateBox* box : scope->findChildren<DateBox*>()) {
        if (changed)
            break;
        if (!shown(box) || !box->isEnabled() || insideDialog(box, scope) || within<CriteriaPicker>(box)
            || box->value().isNull())
            continue;
        const QDate on = box->value().addDays(1);
        box->setValue(on <= box->lastDate() ? on : box->value().addDays(-1));
        Q_EMIT box->changed(box->value());
        changed = true;
    }
    // A record of choices only (a mark's type): its first choice moved to the next.
    for (RecordFields* fields : scope->findChildren<RecordFields*>()) {
        if (changed || !shown(fields) || insideDialog(fields, scope))
            continue;
        const QList<FieldSpec> specs = fields->fields();
        for (const FieldSpec& spec : specs)
            if (PickDropdown* drop = spec.kind == FieldKind::Choice && !spec.readOnly ? fields->choiceBox(spec.key) : nullptr;
                !changed && shown(drop) && drop->isEnabled() && drop->comboBox()->count() > 1) {
                QComboBox* box = drop->comboBox();
                const int next = (box->currentIndex() + 1) % box->count();
                box->setCurrentIndex(next);
                Q_EMIT box->activated(next);
                changed = true;
            }
    }
}

// What a page offers that sends: a door of the kit (a button) or an action of a list's first row.
struct Door {
    QString name;
    QPointer<QWidget> button{};
    QPointer<tables::CellTableView> table{};
    int column = -1;
    int action = -1;
    // The row acted on: the first, or the next where the school refuses the first by design
    // (the signed-in user's own login).
    int row = 0;
    bool deletes = false;
    // A button of the page's own that no door of the kit names: pressed to see whether it sends
    // (an approval, a bulk action) or opens what sends (a form of its own page, a dialog).
    bool own = false;
};

// The actions of the first row of each shown list of the page.
QList<Door> rowDoors(QWidget* page)
{
    QList<Door> doors;
    for (tables::CellTableView* view : page->findChildren<tables::CellTableView*>()) {
        auto* model = qobject_cast<tables::CellTableModel*>(view->model());
        if (!shown(view) || insideDialog(view, page) || !model || model->rowCount() == 0)
            continue;
        const tables::TableData& data = model->tableData();
        for (int column = 0; column < int(data.columns.size()); ++column) {
            const std::vector<CellAction>& actions = data.cell(0, column).actions;
            for (int i = 0; i < int(actions.size()); ++i) {
                const CellAction& action = actions[std::size_t(i)];
                if (!action.enabled || !action.onTriggered)
                    continue;
                doors << Door{.name = "row: " + action.tooltip, .table = view, .column = column, .action = i,
                              .deletes = isDeleteAction(action)};
            }
        }
    }
    return doors;
}

const CellAction* actionOf(const Door& door)
{
    if (!door.table)
        return nullptr;
    auto* model = qobject_cast<tables::CellTableModel*>(door.table->model());
    if (!model || model->rowCount() <= door.row)
        return nullptr;
    const std::vector<CellAction>& actions = model->tableData().cell(door.row, door.column).actions;
    return door.action < int(actions.size()) ? &actions[std::size_t(door.action)] : nullptr;
}

QString buttonName(QWidget* button)
{
    auto* push = qobject_cast<QPushButton*>(button);
    const QString text = push ? push->text() : QString();
    return text.isEmpty() ? button->objectName() : text;
}

// How the relay loses the action.
enum class Way { BookedAnswerLost, NeverArrived };

QString wayName(Way way) { return way == Way::BookedAnswerLost ? "booked, answer lost" : "never arrived"; }

// One action pressed one way, and what came of it.
struct Verdict {
    QString page;
    QString door;
    Way way = Way::BookedAnswerLost;
    // What the relay saw: the request lost, and whether the school booked it.
    QString request;
    bool sent = false;
    bool schoolBooked = false;
    int schoolStatus = 0;
    // What the page said: "booked", "not booked", "cannot tell" after "Reload and check";
    // "told" when it offered no check (a delete told at once); "not driven" when nothing went.
    QString verdict;
    QString said;
    // The press reached something that sends: a door of the kit, a question answered, a form's
    // save pressed.
    bool reached = false;
    // Why it is wrong; empty when right.
    QString fault;

    QString line() const
    {
        const QString relay = !sent ? QString("nothing sent")
                                    : QString("%1 %2").arg(request, schoolBooked ? QString("booked (%1)").arg(schoolStatus)
                                                                     : schoolStatus ? QString("refused (%1)").arg(schoolStatus)
                                                                                    : QString("never arrived"));
        return QString("%1 | %2 | %3 | relay: %4 | page: %5%6 | %7")
            .arg(page, door, wayName(way), relay, verdict, said.isEmpty() ? QString() : " \"" + said + "\"",
                 fault.isEmpty() ? QString("right") : "WRONG: " + fault);
    }
};

// The tally of one run (a share of the rows), printed at its end.
struct Tally {
    int pages = 0;
    int reached = 0;
    int sending = 0;
    int driven = 0;
    int wrong = 0;
    int undriven = 0;
};

}  // namespace

Q_DECLARE_METATYPE(Way)

class EverySendCheckedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> session;
    // The file dialogs: each open picks a small picture, which a sheet's import takes as well.
    std::shared_ptr<FakeFileDialogs> files;
    QStringList errorSnacks;
    QStringList snacks;
    QList<QPointer<SnackHost>> heard;
    Tally tally;
    // A save was pressed over a record the sweep could not change: nothing unsaved on it.
    bool unchangedSave = false;

    void pressSave(QWidget* save, QWidget* scope)
    {
        if (!save->isEnabled())
            return;
        unchangedSave = unchangedSave || !UnsavedEdits::in(scope);
        QTest::mouseClick(save, Qt::LeftButton);
    }

    void hear(QWidget* on)
    {
        SnackHost* host = SnackHost::of(on);
        if (heard.contains(host))
            return;
        heard << host;
        connect(host, &SnackHost::shown, this,
                [this](const QString& message, bool error) { (error ? errorSnacks : snacks) << message; });
    }

    bool snacksShown()
    {
        return QTest::qWaitFor([this] {
            for (const QPointer<SnackHost>& host : std::as_const(heard))
                if (host && host->pendingCount() > 0)
                    return false;
            return true;
        });
    }

    // What reads the records a page then acts on: the kit's Search of a searched record, and
    // the kit's Search buttons.
    static QList<QWidget*> loadsOf(QWidget* page)
    {
        QList<QWidget*> loads;
        for (QWidget* load : doorsIn(page, DoorRole::Load))
            if (shown(load) && !insideDialog(load, page))
                loads << load;
        for (SearchButton* search : page->findChildren<SearchButton*>())
            if (shown(search) && !insideDialog(search, page) && !loads.contains(search))
                loads << search;
        return loads;
    }

    // Chooses the first of each criterion that has no choice, as a user does before Search.
    static bool criteriaChosen(QWidget* page)
    {
        for (int step = 0; step < 8 && chooseFirstCriterion(page); ++step) {
        }
        for (QComboBox* box : page->findChildren<QComboBox*>()) {
            if (!box->isVisible() || !box->isEnabled() || insideDialog(box, page))
                continue;
            if (box->count() == 0)
                return false;
            if (box->currentIndex() < 0 || box->currentText().trimmed().isEmpty())
                choose(box);
        }
        return true;
    }

    // Opens the page, and where it acts on what it searched, the first of each criterion
    // chosen and searched.
    QWidget* openPage(const QString& path)
    {
        if (!session->open(path))
            return nullptr;
        QWidget* page = session->screen();
        for (QWidget* load : loadsOf(page)) {
            (void)QTest::qWaitFor([page] { return criteriaChosen(page); }, 5000);
            if (!session->settle())
                return nullptr;
            typeRegistrationNos(page);
            if (load->isEnabled()) {
                QTest::mouseClick(load, Qt::LeftButton);
                if (!session->settle())
                    return nullptr;
            }
            break;
        }
        // A page that acts on what its criteria choose, without a Search (a homework's class
        // and subject): the first of each, as the lists come.
        if (loadsOf(page).isEmpty())
            for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
                if (shown(picker)) {
                    (void)QTest::qWaitFor([page] { return criteriaChosen(page); }, 5000);
                    if (!session->settle())
                        return nullptr;
                    break;
                }
        return session->screen();
    }

    // Fills `scope` as a user does, twice: what the first choices bring (a role's privileges, a
    // student's months) is filled once it has come.
    void fill(QWidget* scope)
    {
        bool changed = false;
        turnedOver().clear();
        const QPointer<QWidget> kept(scope);
        for (int pass = 0; pass < 2; ++pass) {
            if (pass > 0 && (!session->settle() || session->relay->lostOne() || !kept || !kept->isVisible()))
                return;
            fillForms(scope, changed);
            // A form in tabs: each tab shown and filled in turn, the first shown again.
            for (QTabWidget* tabs : scope->findChildren<QTabWidget*>()) {
                if (!shown(tabs) || insideDialog(tabs, scope) || tabs->count() < 2)
                    continue;
                const int first = tabs->currentIndex();
                for (int tab = 0; tab < tabs->count(); ++tab)
                    if (tab != first && tabs->isTabEnabled(tab)) {
                        tabs->setCurrentIndex(tab);
                        fillForms(scope, changed);
                    }
                tabs->setCurrentIndex(first);
            }
        }
        // A record whose lines change by their own actions only (a statement day): where
        // nothing typed is unsaved, the first line's Clear.
        if (!UnsavedEdits::in(scope))
            for (const Door& row : rowDoors(scope))
                if (row.name.compare("row: Clear", Qt::CaseInsensitive) == 0)
                    if (const CellAction* action = actionOf(row)) {
                        triggerCellAction(*action);
                        (void)session->settle();
                        break;
                    }
    }

    // Moves the first drop-down of the page's own (a year; no criterion, no field of a form)
    // that has a next choice to it; whether one moved.
    static bool nextChoiceTaken(QWidget* page)
    {
        for (PickDropdown* drop : page->findChildren<PickDropdown*>()) {
            QComboBox* box = drop->comboBox();
            if (!shown(drop) || !drop->isEnabled() || insideDialog(drop, page) || within<RecordFields>(drop)
                || within<CriteriaPicker>(drop) || box->currentIndex() < 0 || box->currentIndex() + 1 >= box->count())
                continue;
            const int next = box->currentIndex() + 1;
            box->setCurrentIndex(next);
            Q_EMIT box->activated(next);
            return true;
        }
        return false;
    }

    // Presses the page's own buttons that pick a file (a sheet to import, a document to attach),
    // the file dialog answering with a file of the kind it offers; whether one was picked.
    bool filesPicked(QWidget* page)
    {
        bool picked = false;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            const QString text = button->text().remove('&').trimmed();
            const bool picks = text.startsWith("Choose", Qt::CaseInsensitive) || text.startsWith("Attach", Qt::CaseInsensitive)
                               || text.startsWith("Browse", Qt::CaseInsensitive);
            if (!picks || !shown(button) || !button->isEnabled() || insideDialog(button, page) || doorRole(button))
                continue;
            const qsizetype asked = files->opened.size();
            QTest::mouseClick(button, Qt::LeftButton);
            if (!session->settle())
                break;
            picked = picked || files->opened.size() > asked;
        }
        return picked;
    }

    // Presses the page's own Add buttons (no door of the kit), each taking what was filled in
    // as a line of the record; whether one was pressed.
    bool linesAdded(QWidget* page)
    {
        bool pressed = false;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            const QString text = button->text().remove('&').trimmed();
            if (!shown(button) || !button->isEnabled() || insideDialog(button, page) || doorRole(button)
                || text.compare("Add", Qt::CaseInsensitive) != 0)
                continue;
            QTest::mouseClick(button, Qt::LeftButton);
            pressed = true;
            if (!session->settle())
                return pressed;
        }
        // A list to add from (the students a message goes to): its first row's Add.
        for (const Door& row : rowDoors(page))
            if (row.name.compare("row: Add", Qt::CaseInsensitive) == 0)
                if (const CellAction* action = actionOf(row)) {
                    triggerCellAction(*action);
                    pressed = true;
                    if (!session->settle())
                        return pressed;
                }
        return pressed;
    }

    // The page's sending actions, in reading order: its doors, then its rows' actions.
    static QList<Door> doorsOf(QWidget* page)
    {
        QList<Door> doors;
        for (DoorRole role : {DoorRole::Save, DoorRole::Action})
            for (QWidget* button : doorsIn(page, role))
                if (shown(button) && !insideDialog(button, page))
                    doors << Door{.name = buttonName(button), .button = button};
        doors << rowDoors(page);
        const QList<QWidget*> loads = loadsOf(page);
        QStringList named;
        for (QPushButton* button : page->findChildren<QPushButton*>()) {
            const QString text = button->text();
            if (!shown(button) || !button->isEnabled() || insideDialog(button, page) || doorRole(button)
                || loads.contains(button) || text.isEmpty() || named.contains(text))
                continue;
            named << text;
            doors << Door{.name = "own: " + text, .button = button, .own = true};
        }
        // The buttons of the page's own that a list's first row holds in its cells (an
        // application's Remove), named as a screen reader names them; the kit's buttons over the
        // icons a cell paints are its rows' actions above.
        for (tables::CellTableView* view : page->findChildren<tables::CellTableView*>()) {
            if (!shown(view) || insideDialog(view, page))
                continue;
            const std::vector<QToolButton*>& kit = view->rowActionButtons();
            for (QToolButton* button : view->findChildren<QToolButton*>()) {
                if (!shown(button) || !button->isEnabled() || button->testAttribute(Qt::WA_TransparentForMouseEvents)
                    || std::find(kit.begin(), kit.end(), button) != kit.end() || doorRole(button))
                    continue;
                if (view->indexAt(button->mapTo(view->viewport(), button->rect().center())).row() != 0)
                    continue;
                const QString name = button->accessibleName().isEmpty() ? button->toolTip() : button->accessibleName();
                if (name.isEmpty() || named.contains(name))
                    continue;
                named << name;
                doors << Door{.name = "own in row: " + name, .button = button, .own = true};
            }
        }
        return doors;
    }

    // Presses the door and answers what it opens until something is sent: a question is
    // answered yes, an edit dialog (or the page the action opened) is filled and saved.
    // Answers whether it reached something that sends (a door pressed, a question answered, a
    // form's save).
    bool press(const Door& door, QWidget* page)
    {
        bool reached = false;
        if (door.button) {
            reached = !door.own;
            fill(page);
            if (door.own) {
                QTest::mouseClick(door.button, Qt::LeftButton);
            } else {
                pressSave(door.button, page);
                // A save of the lines the page gathered first (the students paid for): where
                // it sent nothing, the page's own Add takes what was filled in, and Save again.
                if (!session->relay->lostOne() && session->settle() && !session->relay->lostOne() && !shownPrompt()
                    && !dialogSave()) {
                    const bool picked = filesPicked(page);
                    const bool added = linesAdded(page);
                    if (picked || added) {
                        pressSave(door.button, page);
                    } else if (nextChoiceTaken(page) && session->settle()) {
                        // Nothing to save under the page's first choice (no month of this year
                        // left to book ahead): its next choice, filled in again.
                        fill(page);
                        pressSave(door.button, page);
                    }
                }
            }
        } else if (const CellAction* action = actionOf(door)) {
            triggerCellAction(*action);
        }
        QPointer<QWidget> answered;
        for (int step = 0; step < 4 && !session->relay->lostOne(); ++step) {
            if (!session->settle() || session->relay->lostOne())
                return reached;
            if (ConfirmPrompt* prompt = shownPrompt()) {
                if (prompt == answered)
                    return reached;
                answered = prompt;
                if (prompt->titleLabel()->text() == QLatin1String("Discard changes?"))
                    return reached;
                reached = true;
                QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
                continue;
            }
            QDialog* dialog = nullptr;
            if (QWidget* save = dialogSave(&dialog)) {
                if (save == answered)
                    return reached;
                answered = save;
                reached = true;
                hear(dialog);
                fill(dialog);
                pressSave(save, dialog);
                continue;
            }
            QWidget* now = session->screen();
            // A page of the menu that the action opened is walked in its own row.
            if (now && now != page && session->menuPaths().contains(session->root->router()->location().toString()))
                return reached;
            if (now && now != page) {
                // The action opened a page of its own (an edit form): its save.
                for (QWidget* save : doorsIn(now, DoorRole::Save))
                    if (shown(save) && save != answered) {
                        answered = save;
                        reached = true;
                        fill(now);
                        pressSave(save, now);
                        break;
                    }
                if (answered && doorsIn(now, DoorRole::Save).contains(answered.data()))
                    continue;
            }
            return reached;
        }
        return reached;
    }

    // Presses the door again once the check said it was not booked, as a user who believes it
    // does: the dialog's or page's save where the work waits, else the door itself.
    void pressAgain(const Door& door)
    {
        QDialog* dialog = nullptr;
        if (QWidget* save = dialogSave(&dialog); save && save->isEnabled()) {
            QTest::mouseClick(save, Qt::LeftButton);
        } else if (door.button && door.button->isVisible() && door.button->isEnabled()) {
            QTest::mouseClick(door.button, Qt::LeftButton);
        } else if (const CellAction* action = actionOf(door)) {
            triggerCellAction(*action);
            if (session->settle())
                if (ConfirmPrompt* prompt = shownPrompt())
                    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        } else {
            for (QWidget* save : doorsIn(session->screen(), DoorRole::Save))
                if (shown(save) && save->isEnabled()) {
                    QTest::mouseClick(save, Qt::LeftButton);
                    break;
                }
        }
        session->settle();
    }

    // A delete whose answer was lost is told at once from the list read again: deleted, not
    // deleted, or that the list cannot show it; what it says is compared with what the school did.
    void judgeDelete(Verdict& verdict, const Door& door)
    {
        verdict.said = (errorSnacks + snacks).join("; ");
        if (verdict.said.contains("it was deleted"))
            verdict.verdict = "booked";
        else if (verdict.said.contains("it was not deleted"))
            verdict.verdict = "not booked";
        else if (verdict.said.contains("may or may not have been deleted"))
            verdict.verdict = "cannot tell";
        else
            verdict.verdict = "told";
        if (verdict.verdict == "told")
            verdict.fault = "a lost delete said nothing of the delete";
        else if (verdict.said.contains("Reload and check"))
            verdict.fault = "a delete told to \"Reload and check\", which is not offered";
        else if (verdict.verdict == "booked" && !verdict.schoolBooked)
            verdict.fault = "false \"deleted\"";
        if (verdict.verdict == "not booked" && verdict.schoolBooked) {
            verdict.fault = "false \"not deleted\"";
            const auto [method, lostPath] = session->relay->lostRequest();
            const qsizetype before = session->server->requestsTo(method, lostPath).size();
            pressAgain(door);
            if (session->server->requestsTo(method, lostPath).size() > before)
                verdict.fault += ", deleted twice";
        }
    }

    Verdict drive(const QString& path, const Door& door, QWidget* page, Way way)
    {
        Verdict verdict{.page = path, .door = door.name, .way = way};
        errorSnacks.clear();
        snacks.clear();
        session->server->clearRequests();
        SaveRelay& relay = *session->relay;
        relay.loseNextChange(way == Way::BookedAnswerLost ? SaveRelay::Loss::BrokenAfterSending
                                                          : SaveRelay::Loss::DroppedBeforeSchool);
        unchangedSave = false;
        const bool reached = press(door, page);
        verdict.reached = reached;
        session->settle();
        if (!relay.lostOne()) {
            verdict.verdict = "not driven";
            QStringList why = errorSnacks;
            QList<RecordFields*> forms = session->root->window()->findChildren<RecordFields*>();
            for (QDialog* dialog : shownDialogs())
                forms << dialog->findChildren<RecordFields*>();
            for (RecordFields* fields : forms)
                if (shown(fields))
                    for (const auto& [key, message] : fields->errors())
                        why << key + ": " + message;
            for (AppTextField* field : session->root->window()->findChildren<AppTextField*>())
                if (shown(field) && field->errorText() && !within<RecordFields>(field))
                    why << (field->objectName().isEmpty() ? field->label() : field->objectName()) + ": " + *field->errorText();
            if (why.isEmpty() && reached)
                why << (shownPrompt() || dialogSave() ? "a form or question stays open, nothing sent"
                                                      : "nothing sent");
            verdict.said = why.join("; ");
            return verdict;
        }
        verdict.sent = true;
        verdict.reached = true;
        const auto [method, lostPath] = relay.lostRequest();
        verdict.request = QString::fromLatin1(method + ' ' + lostPath.mid(qsizetype(qstrlen(fake::FakeServer::adminPrefix))));
        (void)QTest::qWaitFor([&relay, way] { return way == Way::NeverArrived || relay.lostAnswerStatus().has_value(); }, 10000);
        verdict.schoolStatus = relay.lostAnswerStatus().value_or(0);
        verdict.schoolBooked = verdict.schoolStatus >= 200 && verdict.schoolStatus < 300;
        if (verdict.schoolStatus >= 400) {
            // The school refused what was filled in: the action was not tried as a booking.
            verdict.verdict = "not driven";
            verdict.said = "the school refused what was filled in: " + QString::fromUtf8(relay.lostBody().left(300));
            return verdict;
        }
        session->settle();
        snacksShown();
        QPushButton* reload = reloadAndCheck(session->root.get());
        // A button of the page's own that deletes (a row's Remove) says so as it is told.
        const bool toldOfDelete = (errorSnacks + snacks).join("; ").contains("have been deleted")
                                  || (errorSnacks + snacks).contains(kDeleteLostGone)
                                  || (errorSnacks + snacks).contains(kDeleteLostStands);
        if (!reload && (door.deletes || toldOfDelete)) {
            judgeDelete(verdict, door);
            return verdict;
        }
        if (!reload) {
            verdict.verdict = "told";
            verdict.said = errorSnacks.join("; ");
            // A delete tells what the list read again shows of the record, gone or still there.
            const QStringList told = errorSnacks + snacks;
            const bool gone = told.contains(kDeleteLostGone);
            const bool stands = told.contains(kDeleteLostStands);
            if (gone || stands)
                verdict.said = told.join("; ");
            // A read the page asks by POST (a report's export) is told as a read that failed:
            // no change was sent.
            if ((door.own || !door.button) && !verdict.said.contains("may or may not") && !gone && !stands) {
                verdict.verdict = "a read";
                verdict.reached = false;
                return verdict;
            }
            if (!door.deletes && !gone && !stands)
                verdict.fault = "no \"Reload and check\" after a lost answer";
            else if (verdict.said.contains("Reload and check"))
                verdict.fault = "a delete told to \"Reload and check\", which is not offered";
            else if (gone && !verdict.schoolBooked)
                verdict.fault = "said deleted, which the school never got";
            else if (stands && verdict.schoolBooked)
                verdict.fault = "said not deleted, which the school deleted";
            return verdict;
        }
        hear(reload);
        errorSnacks.clear();
        snacks.clear();
        QTest::mouseClick(reload, Qt::LeftButton);
        (void)QTest::qWaitFor([&] { return !reloadAndCheck(session->root.get()) || !errorSnacks.isEmpty() || !snacks.isEmpty(); },
                        15000);
        session->settle();
        snacksShown();
        if (reloadAndCheck(session->root.get())) {
            verdict.verdict = "cannot tell";
            verdict.said = errorSnacks.join("; ");
        } else if (!errorSnacks.isEmpty()) {
            verdict.verdict = "not booked";
            verdict.said = errorSnacks.join("; ");
        } else {
            verdict.verdict = "booked";
            verdict.said = snacks.join("; ");
        }
        if (verdict.verdict == "not booked" && verdict.schoolBooked) {
            verdict.fault = "false \"not saved\"";
            const qsizetype before = session->server->requestsTo(method, lostPath).size();
            pressAgain(door);
            if (session->server->requestsTo(method, lostPath).size() > before)
                verdict.fault += ", booked twice";
        }
        if (verdict.verdict == "booked" && !verdict.schoolBooked && unchangedSave) {
            // The save sent the record back as loaded: what the school holds may be what was
            // sent, and the check cannot be told from a right one.
            verdict.verdict = "not driven";
            verdict.said = "the sweep changed nothing on this record; the save sent it back as loaded: "
                           + QString::fromUtf8(relay.lostBody().left(300));
            return verdict;
        }
        if (verdict.verdict == "booked" && !verdict.schoolBooked)
            verdict.fault = "false \"saved\" (sent: " + QString::fromUtf8(relay.lostBody().left(300)) + ")";
        return verdict;
    }

private slots:
    void initTestCase()
    {
        installTestTheme();
        files = FakeFileDialogs::install();
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        picture.save(&bytes, "PNG");
        files->anyOpenPicks = bytes.data();
        quickSnacks();
    }
    void cleanupTestCase()
    {
        session.reset();
        FileDialogs::install(nullptr);
        qInfo("%s", qPrintable(QString("Reached %1 pages, %2 actions on them; %3 sent a change, %4 of them driven "
                                       "through a lost answer, %5 said wrong, %6 could not be driven.")
                                   .arg(tally.pages)
                                   .arg(tally.reached)
                                   .arg(tally.sending)
                                   .arg(tally.driven)
                                   .arg(tally.wrong)
                                   .arg(tally.undriven)));
    }
    void init()
    {
        errorSnacks.clear();
        snacks.clear();
        QVERIFY(DemoSession::keptFor(session, {1440, 900}, true, [this](DemoSession& made) {
            heard.clear();
            hear(made.root.get());
        }));
    }
    void cleanup() { DemoSession::endRow(session); }

    // Every page of the menu, each way: every action it offers that sends a change, pressed
    // through the relay, says after "Reload and check" what the school did.
    void everySendSaysWhatTheSchoolDid_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Way>("way");
        for (const QString& path : demoMenuPaths())
            for (Way way : {Way::BookedAnswerLost, Way::NeverArrived})
                QTest::addRow("%s, %s", qPrintable(path), qPrintable(wayName(way))) << path << way;
    }
    void everySendSaysWhatTheSchoolDid()
    {
        QFETCH(QString, path);
        QFETCH(Way, way);
        QVERIFY2(session->menuPaths().contains(path), "the signed-in menu has no such page");
        QWidget* page = openPage(path);
        QVERIFY2(page, "the page is still loading");
        const QList<Door> offered = doorsOf(page);
        ++tally.pages;
        tally.reached += int(offered.size());
        QStringList lines;
        QStringList faults;
        QStringList quiet;  // pressed, and nothing sent or opened that sends
        for (int at = 0; at < offered.size(); ++at) {
            if (at > 0) {
                // The school and the window as the row found them, for the next action; a
                // session of its own where the action before left what cannot be put back.
                if (!session->putBack()) {
                    faults << offered.at(at - 1).name + ": left the window in a state that could not be put back";
                    session.reset();
                    init();
                }
                page = openPage(path);
                QVERIFY2(page, "the page is still loading");
            }
            // The same door on the page opened again: the n-th of its doors.
            const QList<Door> doors = doorsOf(page);
            if (at >= doors.size() || doors.at(at).name != offered.at(at).name) {
                faults << offered.at(at).name + ": not offered again on the page opened afresh";
                continue;
            }
            Verdict verdict = drive(path, doors.at(at), page, way);
            if (verdict.schoolStatus >= 400 && doors.at(at).table) {
                // The school refused the action on the first row: once more on the next row.
                if (!session->putBack()) {
                    session.reset();
                    init();
                }
                page = openPage(path);
                QVERIFY2(page, "the page is still loading");
                const QList<Door> again = doorsOf(page);
                if (at < again.size() && again.at(at).name == offered.at(at).name) {
                    Door next = again.at(at);
                    next.row = 1;
                    if (actionOf(next))
                        verdict = drive(path, next, page, way);
                }
            }
            if (!verdict.reached) {
                // Pressed, and nothing sent a change or opened what sends (a view, a print, a
                // read): no sending action.
                quiet << doors.at(at).name + (verdict.said.isEmpty() ? QString() : " (" + verdict.said + ")");
                continue;
            }
            if (verdict.verdict == "not driven") {
                ++tally.sending;
                ++tally.undriven;
                faults << verdict.door + ": could not be driven" + (verdict.said.isEmpty() ? QString() : " (" + verdict.said + ")");
                lines << verdict.line();
                continue;
            }
            ++tally.sending;
            ++tally.driven;
            lines << verdict.line();
            if (!verdict.fault.isEmpty()) {
                ++tally.wrong;
                faults << verdict.line();
            }
        }
        qInfo("%s: %d actions offered%s\n%s", qPrintable(path), int(offered.size()),
              qPrintable(quiet.isEmpty() ? QString() : "; sent nothing: " + quiet.join(", ")), qPrintable(lines.join('\n')));
        QVERIFY2(faults.isEmpty(), qPrintable("\n" + faults.join('\n')));
    }
};

QTEST_MAIN(EverySendCheckedTest)
#include "tst_every_send_checked.moc"
