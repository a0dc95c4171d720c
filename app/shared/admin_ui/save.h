#pragma once
// What a save or delete request of the kit's says of its outcome (GuardOptions, the check of a
// save whose answer was lost), and the small widgets that show it beside the form: a field's
// server error and the yes/no tick of tables. A page saves through the kit's record editor,
// record form (on the page or in a dialog) or record screen, acts through actOnRow and deletes
// through deleteAfterAsking; the guard they share is the kit's own (save_flow.h).

#include "core/http/errors.h"
#include "core/models/json.h"
#include "shared/admin_ui/kit_style.h"

#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QPushButton;
class QWidget;

namespace zorvane {

// Thrown by a save action that the user called off before anything was sent (a question
// answered with "Cancel"): guarded answers false and shows nothing.
class SaveCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "the save was cancelled"; }
};

// A server action without result; called once, after the busy flag is set.
using ServerAction = std::function<QCoro::Task<void>()>;

// What the check of a held save found, against what was sent (after any merge).
enum class SaveCheck {
    // The school holds it: the page goes on as after an answered save.
    Booked,
    // The school does not hold it: the typed work stays for Save.
    NotBooked,
    // What was read cannot show it: the save stays held.
    CannotTell,
    // The school holds the record, but the file that goes after it in a request of its own was
    // never sent: said (kFoundBookedWithoutFile), and the file stays for Save to send.
    BookedWithoutFile,
};
using SaveRecheck = std::function<QCoro::Task<SaveCheck>()>;

// What a hold says once its check has found the save booked (when the save has no `done`
// text of its own), not booked (when it has no `notDone`), or cannot tell.
inline const QString kFoundBooked = QStringLiteral("It was saved: the school holds it.");
inline const QString kFoundNotBooked =
    QStringLiteral("It was not saved: the school does not hold it. Save again when ready.");
inline const QString kFoundBookedWithoutFile = QStringLiteral(
    "It was saved, but the file chosen was not sent: the school does not hold it. Save again to send it.");
inline const QString kCannotTell = QStringLiteral(
    "Whether it was saved cannot be told from what was read again. Open the page again and check before "
    "saving again.");

struct GuardOptions {
    // Shown as a success snack when the action completes; none shows nothing.
    std::optional<QString> done{};
    // Receives the server's field errors, whole and in the server's order, before the error
    // snack; called only when the server sent some.
    std::function<void(const FieldErrors&)> onFieldErrors{};
    // Takes a refusal (its message and field errors) while the screen is there, in place of
    // onFieldErrors and the error snack, for forms that show every refusal on themselves.
    std::function<void(const QString& message, const FieldErrors&)> onRefusal{};
    // After an answer that was lost: reads again what the save touches (the list it adds to,
    // the balance it pays, the month's payments) and answers, against what was sent, whether
    // the school booked it (see SaveCheck); a read that fails throws, and the save stays held.
    // Every save needs one: without it the hold can only say that it cannot tell.
    SaveRecheck recheck{};
    // Said when the check finds the save booked; none: `done`, else kFoundBooked.
    std::optional<QString> booked{};
    // Said as an error when the check finds the save not booked; none: kFoundNotBooked.
    std::optional<QString> notDone{};
    // Said as an error when the check cannot tell, for a save that no read can show (what the
    // user may check instead); none: kCannotTell.
    std::optional<QString> cannotTell{};
    // Where the save's controls stand (a dialog over its page); none: `context`.
    QPointer<QWidget> holdIn{};
    // Told true when the save is held (see guarded) and false when the hold ends.
    std::function<void(bool)> onHeld{};
    // A delete (see deleteAfterAsking): an answer that was lost is told, not held, since the list is
    // read again at once; a refusal after the page has gone reads "<page title>: <message>".
    bool deletes = false;
};

// The button that a held save offers beside its Save.
inline const QString kReloadAndCheck = QStringLiteral("Reload and check");

// Every save, action and delete of the kit runs through its guard (save_flow.h, inside the
// kit): the busy flag set while it runs, a refusal said, an answer that was lost holding the
// save until "Reload and check" tells whether the school booked it.

// Whether `record`, as the school now holds it, has every value of `sent` (an object): the
// check of a held save against the record read again.
bool holdsAllSent(const Json& record, const Json& sent);

// The "Reload and check" button of the save held in `area`; nullptr when none is held there.
QPushButton* heldSaveButton(const QWidget* area);

// Loads again every record list and loaded view inside `page`. A page with none of them has
// nothing to read again: that fails with kNothingReadAgain, so that a held save is never
// released by a read that did not happen.
QCoro::Task<void> reloadShownData(QWidget* page);
inline const QString kNothingReadAgain =
    QStringLiteral("Nothing on this page could be read again. Open the page again and check before saving again.");

// A recheck through a page's own load, for a page that reads its data itself: runs `load` (the
// page's search or load), then fails, so that the save stays held, when `failure` answers the
// failure the page now shows, or when the page has gone.
std::function<QCoro::Task<void>()> recheckThrough(QWidget* page, std::function<QCoro::Task<void>()> load,
                                                  std::function<std::optional<QString>()> failure);
// The same for a page that says a failed load on an error line: the failure is that line's
// text while it is shown.
std::function<QCoro::Task<void>()> recheckThrough(QWidget* page, std::function<QCoro::Task<void>()> load,
                                                  QLabel* errorLine);
// The same through a page's own load, a member of the page that takes nothing, with the failure
// it shows kept in a member (or said on an error line).
template <class Page, class Failure>
std::function<QCoro::Task<void>()> recheckThrough(Page* page, QCoro::Task<void> (Page::*load)(), Failure failure)
{
    const QPointer<Page> self(page);
    std::function<QCoro::Task<void>()> read = [self, load]() -> QCoro::Task<void> {
        const QPointer<Page> shown = self;
        if (shown)
            co_await (shown.data()->*load)();
    };
    if constexpr (std::is_same_v<Failure, QLabel*>) {
        return recheckThrough(page, std::move(read), failure);
    } else {
        return recheckThrough(page, std::move(read), [self, failure]() -> std::optional<QString> {
            return self ? self.data()->*failure : std::nullopt;
        });
    }
}

// Puts the focus on the first field of `form` (in reading order) that shows an error, which a
// screen reader reads with its message, for a form that refused a save on the spot; false
// when no field shows one.
bool focusFirstFieldInError(QWidget* form);

// Where an outcome goes that arrives after its screen has gone: the main window the screen was
// shown in (a dialog's window goes with it), named by the screen's page as its header called it.
// Taken when the work starts.
struct LeftPageReport {
    explicit LeftPageReport(QWidget* context);
    // Shows `text` as an error snack on the window, while it exists.
    void show(const QString& text) const;

    QPointer<QWidget> window;
    QString pageName;
};

// "<page name> not saved: <message>", or "Not saved: <message>" without a name.
QString notSavedText(const QString& pageName, const QString& message);

// The message of `key` in `errors`, or "" when it has none.
QString fieldErrorFor(const FieldErrors& errors, const QString& key);

// A refusal's field errors split by whether the form shows a field for their key. An error
// under a key the form does not show (a choice made elsewhere, an upload's "file") would
// otherwise vanish: its message goes to `unplaced`, for the form's error line or the error
// snack, so a refusal is never silent. `guarded` needs none of this: its snack always
// carries the server's message.
struct PlacedFieldErrors {
    // The errors under keys the form shows, in the server's order.
    FieldErrors placed;
    // The messages of the other keys, one a line in the server's order; the refusal's own
    // message when those are blank; "" when every key has a field.
    QString unplaced;

    // `placed` with the unplaced text added under `key` (after a message already there), for
    // forms that show a refusal naming no field under one of their fields.
    FieldErrors withUnplacedUnder(const QString& key) const;
};
PlacedFieldErrors placeFieldErrors(const FieldErrors& errors, const QStringList& formKeys, const QString& message);

// The messages of a refusal's errors under keys the form has no field for (`hasField` false),
// one a line in the server's order, each after the name `labelOf` gives its key ("Fee type:
// The fee type is closed.") or alone where it gives none; blank messages and repeated lines
// are left out.
QStringList unplacedErrorLines(const FieldErrors& errors, const std::function<bool(const QString& key)>& hasField,
                               const std::function<QString(const QString& key)>& labelOf = {});

// The error line of a form: what a refusal says under keys the form has no field for (see
// unplacedErrorLines), in danger-coloured plain text, hidden while there is nothing to say. A
// screen reader takes it for an alert and reads it out as it appears.
class FormErrorLine : public QLabel {
    Q_OBJECT
public:
    explicit FormErrorLine(QWidget* parent = nullptr);
    // Says the errors without a field; answers whether there was any.
    bool say(const FieldErrors& errors, const std::function<bool(const QString& key)>& hasField,
             const std::function<QString(const QString& key)>& labelOf = {});
    void clear();
};

// The line of danger-coloured text under a custom field that shows the server's error for
// its key. Without an entry it is hidden and takes no room.
class FieldErrorText : public QLabel {
    Q_OBJECT
public:
    explicit FieldErrorText(QString key, QWidget* parent = nullptr);
    const QString& key() const { return key_; }
    void setErrors(const FieldErrors& errors);
    // The field the line stands under (the widget before it in its layout), whose accessible
    // description carries the message while it is shown; nullptr when none.
    QWidget* fieldAbove() const;

private:
    QString key_;
    QPointer<QWidget> field_;
};

FieldErrorText* fieldError(const FieldErrors& errors, const QString& key, QWidget* parent = nullptr);

// The yes/no icon of table columns: a filled check circle in the success colour, or a
// crossed circle in the danger colour; 18 pixels.
class TickIcon : public kit::IconView {
    Q_OBJECT
public:
    explicit TickIcon(bool value, QWidget* parent = nullptr);
    bool value() const { return value_; }
    void setValue(bool value);

private:
    bool value_;
};

TickIcon* tick(bool value, QWidget* parent = nullptr);

}  // namespace zorvane
