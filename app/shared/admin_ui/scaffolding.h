#pragma once
// What most feature screens are built from: a scrolling page with its header, titled cards
// for its sections, the lighter save wrapper for actions, and the shell lookups (the signed-in
// user's campuses and the shell's API) that the kit and the screens read once.

#include "core/models/admin_models.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/save.h"

#include <QList>
#include <QScrollArea>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

class QVBoxLayout;

namespace zorvane {

class AdminApi;

// A vertically scrolling page: the page header with the title (and no actions), then the
// children in order; 24 pixels from the page edges from 600 pixels of window width, 16 below.
class SectionPage : public QScrollArea {
    Q_OBJECT
public:
    explicit SectionPage(QString title, QList<QWidget*> children = {}, QWidget* parent = nullptr);

    PageHeader* header() const { return header_; }
    // Adds a child below the others.
    void addChild(QWidget* child);
    const QList<QWidget*>& pageChildren() const { return children_; }
    // The inset from the page edges in force.
    int inset() const { return inset_; }

private:
    void relayout(int windowWidth);
    QWidget* content_;
    QVBoxLayout* column_;
    PageHeader* header_;
    QList<QWidget*> children_;
    int inset_ = -1;
};

// A titled card of a page: a form section with the body and, when given, the trailing control
// under it at the right, with 16 pixels under the card.
class SectionCard : public FormSection {
    Q_OBJECT
public:
    SectionCard(QString title, QWidget* body, QWidget* trailing = nullptr, QWidget* parent = nullptr);
};

// A child of a page that is no section card (a card of its own, a strip of figures), held with
// the gap a section card keeps below itself, so the next card does not touch it.
QWidget* withCardGap(QWidget* child);

// Runs a server action once and answers true when it completed, false when it failed. On
// success shows `done` (when given) as a success snack; on failure the error snack with the
// ApiException's message or the generic text. Once `context` has been destroyed a success
// shows nothing and a failure goes to the window as "<page title>: <message>".
// Never lets an error escape. No busy flag, no field errors: screens that need them use
// guarded.
QCoro::Task<bool> runAction(QWidget* context, ServerAction action, std::optional<QString> done = std::nullopt);

// A delete through runAction that answers true when the record is gone: deleted now, or
// already deleted by another user (the server answered that it was not found, and its message
// still shows), or may be gone (its answer was lost: the message says so). Callers reload or
// drop the row on true, so a record another user deleted leaves the list too.
QCoro::Task<bool> runDelete(QWidget* context, ServerAction action, std::optional<QString> done = std::nullopt);

// The campuses of the signed-in user, in the order of the user's record; empty outside a
// shell and before the user has loaded (or when that load failed). Read once.
QList<AdminCampus> campusesOf(const QWidget* context);

// The shell's API facade, or nullptr outside a shell.
AdminApi* apiOf(const QWidget* context);

}  // namespace zorvane
