#pragma once
// A date and time picker that records what it was opened with and answers when the test says.

#include "shared/admin_ui/form_fields.h"

#include <functional>
#include <memory>

namespace zorvane::testing {

class FakePicker : public DateTimePicker {
public:
    int dateOpened = 0;
    int timeOpened = 0;
    QDate initial;
    QDate first;
    QDate last;
    QString helpText;
    QTime initialTime;
    std::function<void(QDate)> answerDate;
    std::function<void(QTime)> answerTime;

    void pickDate(QWidget*, QDate initialDate, QDate firstDate, QDate lastDate, std::function<void(QDate)> done,
                  QString help) override
    {
        ++dateOpened;
        helpText = help;
        initial = initialDate;
        first = firstDate;
        last = lastDate;
        answerDate = std::move(done);
    }

    void pickTime(QWidget*, QTime initialValue, std::function<void(QTime)> done) override
    {
        ++timeOpened;
        initialTime = initialValue;
        answerTime = std::move(done);
    }

    // Installs a fresh fake for the length of a test.
    static std::shared_ptr<FakePicker> install()
    {
        auto picker = std::make_shared<FakePicker>();
        DateTimePicker::install(picker);
        return picker;
    }
};

}  // namespace zorvane::testing
