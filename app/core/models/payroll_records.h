#pragma once
// The records of the payroll set-up pages (designations, pay heads), typed over the rows the
// school sends: each server key is named once, in its record's table of fields (see
// typed_record.h), and the pages read their fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

struct DesignationRecord {
    std::optional<qint64> id;
    QString name;
    QString leaveDays;      // casual leaves a month, as the server writes them (a number or its text)
    QString advanceAmount;  // likewise
    QString narration;
    QString employees;      // how many hold it
    Json loaded = Json::object();

    static const std::vector<RecordField<DesignationRecord>>& fields();
};

struct PayHeadRecord {
    std::optional<qint64> id;
    QString name;
    std::optional<qint64> type;  // 1 an addition; below 0 a deduction
    QString narration;
    Json loaded = Json::object();

    static const std::vector<RecordField<PayHeadRecord>>& fields();
};

}  // namespace zorvane
