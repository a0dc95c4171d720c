#pragma once
// What most feature screens are built from: a scrolling page with its header, titled cards
// for its sections, the save wrappers (save.h), and the shell lookups (the signed-in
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

// The campuses of the signed-in user, in the order of the user's record; empty outside a
// shell and before the user has loaded (or when that load failed). Read once.
QList<AdminCampus> campusesOf(const QWidget* context);

}  // namespace zorvane
