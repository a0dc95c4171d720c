#pragma once
// The records of the school settings pages (the campuses or branches), typed over the rows the
// school sends: each server key is named once, in its record's table of fields (see
// typed_record.h), and the pages read their fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

// A campus or branch of the school, with the sign-in details it is made with.
struct CampusBranchRecord {
    std::optional<qint64> id;
    QString campusName;
    QString address;
    QString mailingName;
    QString phone;
    QString mobile;
    QString web;
    QString email;
    QString username;
    QString password;
    Json loaded = Json::object();

    static const std::vector<RecordField<CampusBranchRecord>>& fields();
};

}  // namespace zorvane
