#pragma once
// Choosing a page's criteria as a user does before Search: the first choice of each drop-down
// that has none; and the page's own controls that search.

#include "shared/admin_ui/criteria_picker.h"
#include "shared/admin_ui/page_parts.h"
#include "shared/admin_ui/sending_doors.h"

#include <QComboBox>
#include <QList>
#include <QWidget>

namespace zorvane::testing {

// Picks the first choice of the first drop-down of the page's criteria that is shown with
// choices and has none, in reading order; false when none is left.
inline bool chooseFirstCriterion(QWidget* page)
{
    for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
        for (QComboBox* box : picker->findChildren<QComboBox*>())
            if (box->isVisible() && box->isEnabled() && box->count() > 0
                && (box->currentIndex() < 0 || box->currentText().isEmpty())) {
                box->setCurrentIndex(0);
                Q_EMIT box->activated(0);
                return true;
            }
    return false;
}

// Whether every drop-down of the page's criteria that is shown has a choice.
inline bool criteriaChosen(QWidget* page)
{
    for (CriteriaPicker* picker : page->findChildren<CriteriaPicker*>())
        for (QComboBox* box : picker->findChildren<QComboBox*>())
            if (box->isVisible() && (box->count() == 0 || box->currentIndex() < 0 || box->currentText().isEmpty()))
                return false;
    return true;
}

// Chooses, as a user does before Search, the first of each criterion of the page, each once
// its choices have come, then the first choice with a text of every other shown drop-down of
// the page that has none; false while a shown drop-down has no choices yet.
inline bool chooseEveryCriterion(QWidget* page)
{
    for (int step = 0; step < 8 && chooseFirstCriterion(page); ++step) {
    }
    for (QComboBox* box : page->findChildren<QComboBox*>()) {
        if (!box->isVisible() || !box->isEnabled() || box->window() != page->window())
            continue;
        if (box->count() == 0)
            return false;
        if (box->currentIndex() >= 0 && !box->currentText().trimmed().isEmpty())
            continue;
        for (int i = 0; i < box->count(); ++i)
            if (!box->itemText(i).trimmed().isEmpty()) {
                box->setCurrentIndex(i);
                Q_EMIT box->activated(i);
                break;
            }
    }
    return true;
}

// What reads again what the page shows, for the criteria chosen: the kit's load doors (a
// searched record's Search) and its Search buttons, shown on the page itself rather than in a
// dialog over it, in the order they were made.
inline QList<QWidget*> searchesOn(const QWidget* page)
{
    QList<QWidget*> found;
    const auto onPage = [page](const QWidget* control) {
        return control->isVisible() && control->window() == page->window();
    };
    for (QWidget* load : doorsIn(page, DoorRole::Load))
        if (onPage(load))
            found << load;
    for (SearchButton* search : page->findChildren<SearchButton*>())
        if (onPage(search) && !found.contains(search))
            found << search;
    return found;
}

}  // namespace zorvane::testing
