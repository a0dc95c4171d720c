#include "shared/admin_ui/record_act.h"

#include "core/http/errors.h"
#include "core/models/json_values.h"
#include "shared/admin_ui/record_editor.h"
#include "shared/admin_ui/save_flow.h"
#include "shared/admin_ui/searched_record.h"

#include <QPointer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace zorvane {

namespace {

// Reads the list again and tells from the row of `id` as read.
SaveRecheck listedRecheck(std::shared_ptr<RecordListHandle> list, qint64 id,
                          std::function<SaveCheck(const Json* row)> booked)
{
    return [list, id, booked]() -> QCoro::Task<SaveCheck> {
        co_await list->recheck();
        const RecordList* grid = list->grid();
        const std::optional<JsonRows> rows = grid ? grid->rows() : std::nullopt;
        if (!booked || !rows)
            co_return SaveCheck::CannotTell;
        for (const Json& row : *rows)
            if (asInt(member(row, "id")) == id)
                co_return booked(&row);
        co_return booked(nullptr);
    };
}

// Reads the editor's record again (a page's own, or what a searched record shows) and tells from
// it; a read that did not come leaves the hold as it is.
SaveRecheck editorRecheck(QPointer<RecordEditor> editor, std::function<SaveCheck(const Json* row)> booked)
{
    return [editor, booked]() -> QCoro::Task<SaveCheck> {
        if (!editor)
            throw ApiException(kNothingReadAgain);
        const int before = editor->loadsEnded();
        co_await editor->recheck();
        if (!editor || !editor->isLoaded() || editor->loadsEnded() == before || !booked)
            co_return SaveCheck::CannotTell;
        co_return booked(nullptr);
    };
}

// The check of an action declared by how its outcome reads back: `sent` looked for among the
// rows read again, against how many held it before the action (none counted: 0 each; a count
// that could not be read: cannot tell). Where equal records may stand, `send` becomes the count
// and then the action.
SaveRecheck readBackRecheck(const ReadBack& readBack, const Json& sent, ServerAction& send)
{
    auto counted = std::make_shared<std::optional<QList<qsizetype>>>();
    if (readBack.countsBefore()) {
        send = [readBack, sent, counted, action = send]() -> QCoro::Task<void> {
            try {
                const JsonRows rows = co_await readBack.rows(sent);
                *counted = rowsHoldingEach(readBack, sent, rows);
            } catch (const std::exception&) {
                // Not counted: the action still goes, and its check cannot tell.
            }
            co_await action();
        };
    } else {
        *counted = QList<qsizetype>();
    }
    return [readBack, sent, counted]() -> QCoro::Task<SaveCheck> {
        if (!*counted)
            co_return SaveCheck::CannotTell;
        const QList<qsizetype> before = **counted;
        const JsonRows rows = co_await readBack.rows(sent);
        if (readBack.shows)
            co_await readBack.shows->recheck();
        co_return rowsReadBack(readBack, sent, rows, before, Json());
    };
}

}  // namespace

QCoro::Task<bool> actOnRow(QWidget* context, RowAction action)
{
    GuardOptions options;
    if (action.readBack.readsRows())
        options.recheck = readBackRecheck(action.readBack, action.sent, action.send);
    options.done = action.done;
    options.notDone = action.notDone;
    options.cannotTell = action.cannotTell;
    options.onFieldErrors = action.onFieldErrors;
    options.onRefusal = action.onRefusal;
    options.deletes = action.deletes;
    std::function<QCoro::Task<void>()> reload = action.reload;
    if (RecordEditor* const* own = std::get_if<RecordEditor*>(&action.on)) {
        const QPointer<RecordEditor> editor(*own);
        if (!editor)
            co_return false;
        if (!options.recheck && action.booked)
            options.recheck = editorRecheck(editor, action.booked);
        const bool went = co_await editor->run(action.send, std::move(options));
        if (went && reload)
            co_await reload();
        co_return went;
    }
    if (SearchedRecord* const* held = std::get_if<SearchedRecord*>(&action.on)) {
        const QPointer<SearchedRecord> searched(*held);
        const QPointer<RecordEditor> editor = searched->editor();
        if (!options.recheck)
            options.recheck = editorRecheck(editor, action.booked);
        const bool went = co_await editor->run(action.send, std::move(options));
        if (!went || !searched)
            co_return went;
        Q_EMIT searched->changed();
        co_await searched->reload();
        if (reload)
            co_await reload();
        co_return true;
    }
    ActingRecord record{ActingRecords(), RecordKey(qint64(0))};
    if (const ListedRow* row = std::get_if<ListedRow>(&action.on)) {
        if (!row->list)
            co_return false;
        record = ActingRecord{row->list->acting(), row->id};
        const std::shared_ptr<RecordListHandle> list = row->list;
        if (!options.recheck)
            options.recheck = listedRecheck(list, row->id, action.booked);
        const std::function<QCoro::Task<void>()> own = reload;
        reload = [list, own]() -> QCoro::Task<void> {
            co_await list->reload();
            if (own)
                co_await own();
        };
    } else {
        record = std::get<ActingRecord>(action.on);
    }
    if (record.records.contains(record.id))
        co_return false;
    const bool went = co_await guarded(context, record.records.busyFlag(record.id), action.send, options);
    if (went && reload)
        co_await reload();
    co_return went;
}

}  // namespace zorvane
