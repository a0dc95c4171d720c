#pragma once
// The records of the fee set-up pages (fee types, fee groups, payment methods), typed over the
// rows the school sends: each server key is named once, in its record's table of fields (see
// typed_record.h), and the pages read their fields, columns and edits through them.

#include "core/models/typed_record.h"

#include <QString>

#include <optional>
#include <vector>

namespace zorvane {

struct FeeTypeRecord {
    std::optional<qint64> id;
    QString sortOrder;  // as the server writes it (a number or its text)
    QString typeName;
    QString notes;
    bool allowDiscount = false;
    bool isOptional = false;
    bool allowEdit = false;  // the school lets this type be edited and deleted
    Json loaded = Json::object();

    static const std::vector<RecordField<FeeTypeRecord>>& fields();
};

struct FeeGroupRecord {
    std::optional<qint64> id;
    QString feeGroupName;
    Json loaded = Json::object();

    static const std::vector<RecordField<FeeGroupRecord>>& fields();
};

struct PaymentMethodRecord {
    std::optional<qint64> id;
    std::optional<qint64> campusId;
    QString paymentMethodName;
    bool allowPartialPayment = false;
    Json loaded = Json::object();

    static const std::vector<RecordField<PaymentMethodRecord>>& fields();
};

}  // namespace zorvane
