/*
 * Supplies pieces that record forms have in common: save buttons, the wording of conflict values,
 * and coroutines that wait on an answer or on a dialog. What a coroutine started from may be gone
 * or changed when it resumes. State that must outlast the wait is therefore held in shared
 * pointers or local copies, and FieldFollower checks that it still lives and that its answer is
 * still wanted before applying anything.
 */
#include "shared/admin_ui/form_dialog.h"

#include "core/models/json_values.h"
#include "shared/admin_ui/confirm_dialog.h"
#include "shared/admin_ui/form_fields.h"
#include "shared/admin_ui/kit_style.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/save_merge.h"
#include "shared/admin_ui/snack.h"
#include "shared/admin_ui/unsaved_edits.h"
#include "theme/icons.h"
#include "theme/keyboard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <coroutine>
#include <utility>

namespace zorvane {

namespace {

constexpr int kSaveButtonIconSize = 18;

// Answers when a dialog has finished (rejected when it is destroyed without finishing).
class DialogAwaiter {
public:
    explicit DialogAwaiter(QDialog* dialog) : dialog_(dialog) {}
    // A dialog that is already gone cannot signal, so the wait ends at once with the initial
    // result, rejected.
    bool await_ready() const noexcept { return dialog_.isNull(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto state = state_;
        state->waiting = waiting;
        const auto finish = [state](int result) {
            // Taking the handle out makes the first signal win: a dialog that finishes and is then
            // deleted emits both, and the coroutine must not be resumed twice.
            auto resume = std::exchange(state->waiting, nullptr);
            if (!resume)
                return;
            state->result = result;
            // Resume from the event loop, once the dialog has finished closing.
            QTimer::singleShot(0, [resume] { resume.resume(); });
        };
        QObject::connect(dialog_, &QDialog::finished, finish);
        QObject::connect(dialog_, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
    }
    int await_resume() const noexcept { return state_->result; }

private:
    struct State {
        std::coroutine_handle<> waiting;
        int result = QDialog::Rejected;
    };
    QPointer<QDialog> dialog_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace

ConflictTexts recordConflictTexts(const QList<FieldSpec>& specs)
{
    ConflictTexts texts;
    texts.label = [specs](const std::string& key) {
        for (const FieldSpec& spec : specs)
            if (spec.key.toStdString() == key)
                return spec.label;
        return QString::fromStdString(key);
    };
    texts.value = [specs](const std::string& key, const Json& value) {
        for (const FieldSpec& spec : specs) {
            // Only a whole-number value of a choice field is looked up; other values, and an id
            // that no option carries, end in the general text below.
            if (spec.key.toStdString() != key || spec.kind != FieldKind::Choice || !value.is_number_integer())
                continue;
            for (const auto& [id, caption] : spec.options)
                if (id == value.get<qint64>())
                    return caption;
        }
        return conflictValueText(value);
    };
    return texts;
}

// ---- Save buttons -------------------------------------------------------------------------------

QPushButton* filledSaveButton(const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    setButtonKind(button, ButtonKind::Filled);
    button->setIcon(materialIcon(QStringLiteral("save"), ColorRole::OnPrimary, kSaveButtonIconSize));
    button->setIconSize(QSize(kSaveButtonIconSize, kSaveButtonIconSize));
    // Inside a QDialog a push button is auto-default unless told otherwise, and Return could then
    // press it by the dialog's own rule.
    button->setAutoDefault(false);
    // Return in a field of the dialog or section it stands in presses it.
    keys::markMainAction(button);
    return button;
}

QPushButton* saveButton(std::function<void()> onPressed, QWidget* parent)
{
    auto* button = filledSaveButton(QStringLiteral("Save"), parent);
    button->setEnabled(static_cast<bool>(onPressed));
    if (onPressed)
        QObject::connect(button, &QPushButton::clicked, button, [onPressed] { onPressed(); });
    return button;
}

// ---- Follow-ups ---------------------------------------------------------------------------------

FieldFollower::FieldFollower(QString key, FollowUp ask, std::function<RecordValues()> values,
                             std::function<void(const Json&)> apply, QObject* parent)
    : QObject(parent), key_(std::move(key)), ask_(std::move(ask)), values_(std::move(values)), apply_(std::move(apply))
{
}

void FieldFollower::edited(const QString& changed)
{
    // Stamped before asking, so the edit that triggers the ask does not count as made after it.
    editedAt_[changed] = ++edits_;
    if (changed == key_)
        ask();
}

void FieldFollower::ask()
{
    runDetached(follow());
}

QCoro::Task<void> FieldFollower::follow()
{
    const auto ticket = serial_.next();
    const QPointer<FieldFollower> self(this);
    const RecordValues values = values_ ? values_() : RecordValues();
    if (!values || !ask_)
        co_return;
    const std::uint64_t asked = edits_;
    // A copy in the coroutine frame keeps the callable alive should the follower be destroyed
    // during the wait.
    const FollowUp ask = ask_;
    Json answer;
    try {
        answer = co_await ask(*values);
    } catch (const std::exception&) {
        co_return;
    }
    // The pointer is tested first because the tests after it read members.
    if (!self || !serial_.isLatest(ticket) || values_() != values || !answer.is_object())
        co_return;
    Json taken = Json::object();
    for (const auto& [key, value] : answer.items()) {
        const auto at = editedAt_.find(QString::fromStdString(key));
        // If the ask noted edit 4, a field edited during the wait is stamped 5 and keeps the
        // user's value, while one stamped 3 or never edited takes the answer's.
        if (at == editedAt_.end() || at->second <= asked)
            taken[key] = value;
    }
    if (!taken.empty() && apply_)
        apply_(taken);
}

FreshValues freshRecord(std::shared_ptr<ReadRecord> read, std::function<QCoro::Task<std::optional<Json>>()> readRecord,
                        std::function<Json(const Json& record)> valuesOf)
{
    // The coroutine reads its captures through this closure after the wait, so the returned
    // function has to stay alive until its task completes.
    return [read, readRecord, valuesOf]() -> QCoro::Task<std::optional<Json>> {
        const std::optional<Json> record = co_await readRecord();
        if (!record)
            co_return std::nullopt;
        Json values = valuesOf ? valuesOf(*record) : *record;
        if (read)
            *read = ReadRecord{*record, values};
        co_return values;
    };
}

QCoro::Task<bool> savedOrHeld(QDialog* dialog, std::function<bool()> held)
{
    auto mayHaveSaved = std::make_shared<bool>(false);
    // Asked while the dialog is finishing, since the coroutine resumes later from the event loop,
    // when a dialog deleted on close may be gone. One destroyed without finishing leaves the flag
    // false.
    QObject::connect(dialog, &QDialog::finished, dialog, [held, mayHaveSaved] { *mayHaveSaved = held(); });
    const int result = co_await dialogResult(dialog);
    co_return result == QDialog::Accepted || *mayHaveSaved;
}

// The signals are connected when the wait starts, so call this before the dialog can finish: an
// earlier finish goes unseen.
QCoro::Task<int> dialogResult(QDialog* dialog)
{
    DialogAwaiter finished(dialog);  // a local: GCC 12 destroys a temporary awaiter twice
    const int result = co_await finished;
    co_return result;
}

}  // namespace zorvane
