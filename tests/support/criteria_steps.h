#pragma once
// Choosing a page's criteria as a user does before Search: the first choice of each drop-down
// that has none.

#include "shared/admin_ui/criteria_picker.h"

#include <QComboBox>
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

}  // namespace zorvane::testing
