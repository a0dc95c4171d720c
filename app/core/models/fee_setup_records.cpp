/*
 * Ties the JSON keys of fee types, fee groups and payment methods to the members that hold them.
 * Each table pairs a key with a pointer to member, so code walking it can read or set that field
 * on any given record; loaded has no entry.
 */
#include "core/models/fee_setup_records.h"

namespace zorvane {

const std::vector<RecordField<FeeTypeRecord>>& FeeTypeRecord::fields()
{
    using R = FeeTypeRecord;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"sortOrder", &R::sortOrder},
        {"typeName", &R::typeName},
        {"notes", &R::notes},
        {"allowDiscount", &R::allowDiscount},
        {"isOptional", &R::isOptional},
        {"allowEdit", &R::allowEdit},
    };
    return table;
}

const std::vector<RecordField<FeeGroupRecord>>& FeeGroupRecord::fields()
{
    using R = FeeGroupRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"feeGroupName", &R::feeGroupName},
    };
    return table;
}

const std::vector<RecordField<PaymentMethodRecord>>& PaymentMethodRecord::fields()
{
    using R = PaymentMethodRecord;
    static const std::vector<RecordField<R>> table{
        {"id", &R::id},
        {"campusId", &R::campusId},
        {"paymentMethodName", &R::paymentMethodName},
        {"allowPartialPayment", &R::allowPartialPayment},
    };
    return table;
}

}  // namespace zorvane
