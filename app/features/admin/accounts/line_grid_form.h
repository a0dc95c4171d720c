#pragma once
// A record of header fields over a grid of lines (a voucher, a budget), edited as every record
// form is. The page makes its header fields and says the cells of a line, how the record loads,
// is sent and reads as the server holds it; this form lays the page out (the loading sign, the
// form's error, the header, the lines' error, the grid with "Add row", the totals, "Back to
// List" and Save), saves through a RecordEditor, deletes a line (a saved one on the server
// first), and after a new record's save whose answer was lost looks for it among those filed.

#include "core/endpoints/accounts_api.h"
#include "core/endpoints/admin_api.h"
#include "core/http/errors.h"
#include "core/models/json.h"
#include "core/models/money.h"
#include "shared/admin_ui/page_start.h"
#include "shared/admin_ui/save.h"
#include "shared/admin_ui/save_merge.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace zorvane {

class AdaptiveDataTable;
struct AdaptiveColumn;
struct AdaptiveRow;
struct TableCell;
class FieldErrorText;
class FlowLayout;
class LoadSign;
class RecordEditor;
class SpinnerButton;

class LineGridForm : public QWidget {
    Q_OBJECT
public:
    qint64 id() const { return id_; }
    bool isLoaded() const;
    bool isBusy() const;
    AdaptiveDataTable* grid() const { return grid_; }

    // What the page says around its record.
    struct Texts {
        QString title;      // the page's
        QString cardTitle;  // the card's around the form
        QString backTo;     // where "Back to List" goes
        // Said when a save went through, or a new record whose answer was lost is found filed.
        QString saved;
        // Said when a new record whose answer was lost is found not filed.
        QString notSaved;
        // What the question says of deleting a saved line.
        QString lineDeleted;
        // Where a new record found filed opens; "%1" stands for its id.
        QString filedAt;
    };

protected:
    LineGridForm(qint64 id, Texts texts, QWidget* parent);

    // The flow the page puts its header fields in.
    FlowLayout* header() const { return header_; }
    // Puts a part of the page's between the lines' error and the grid.
    void addAboveGrid(QWidget* part);
    // A total of the lines, on the right under the grid.
    QLabel* addTotal(const QString& objectName, bool bold = false);
    // The error line of a key, named by it.
    static FieldErrorText* errorLine(const QString& key);
    static AdaptiveColumn column(const QString& label, bool numeric = false);

    // Makes the editor once the page's fields are in place, with how the question on a conflict
    // names the fields and the lines.
    void startEditor(ConflictTexts texts, ListEntries lines);
    RecordEditor* editor() const { return editor_; }

    // Shows the header, errors and grid as the page now holds them (after a load).
    void showAll();
    void showGrid();
    void refreshCell(std::size_t line, int column);

    // A line's drop-down over `choices` (read when it opens) showing `name` while closed; its
    // control is made only while the line is edited. `pick` takes the chosen id.
    TableCell pickCell(std::size_t line, int column, QString name, QString objectName,
                       std::function<const ChoiceMap*()> choices, std::optional<qint64> value,
                       std::function<void(qint64)> pick) const;
    // A line's amount as typed, named `name` for the keys; `typed` takes the text, and the totals
    // follow.
    TableCell amountCell(std::size_t line, int column, QString text, QString objectName, QString name,
                         const QString& errorKey, std::function<void(const QString&)> typed) const;
    // "lines[<line>].<field>", the key the server names a line's field by.
    static QString lineKey(std::size_t line, const char* field);

    // --- What the page says.
    // Reads the record (and what it needs) and answers how to show it.
    virtual QCoro::Task<std::function<void()>> loadRecord() = 0;
    // The body the page would send now, and typed work beside it that counts as unsaved.
    virtual Json body() const = 0;
    virtual Json typed() const = 0;
    // The record `id` as the server holds it now, every key as it came, and the body this form
    // would send for a record so held, untouched.
    virtual QCoro::Task<Json> storedRecord(qint64 id) = 0;
    virtual Json recordBody(const Json& record) const = 0;
    // The record `id` as the server holds it now, as this form would send it untouched.
    QCoro::Task<Json> storedBody(qint64 id);
    // The page's load read the record it shows: an edit sends it with only what the user changed
    // written over it (editedRecord), every other key as it came.
    void keepRecord(const Json& record) { *record_ = record; }
    // Sends a body; answers the server's message.
    virtual QCoro::Task<QString> send(Json body) = 0;
    // The page's own refusal before anything is sent.
    virtual FieldErrors refusal() const = 0;
    // Deletes a saved line at the school.
    virtual QCoro::Task<void> deleteSavedLine(qint64 lineId) = 0;
    // The list a new record `sent` would be filed in, page by page (rows under "items", the
    // count under "total"), and whether a row of it may be that record.
    virtual std::function<QCoro::Task<Json>(int page)> filedPages(const Json& sent) const = 0;
    virtual bool mayBeFiled(const Json& row, const Json& sent) const = 0;
    // What of a record (a row of the list it is filed in) tells whether the server holds what
    // `sent` asked: the lines' ids aside.
    virtual Json comparable(Json body, const Json& sent) const;

    // The lines the page holds.
    virtual std::size_t lineCount() const = 0;
    virtual qint64 lineIdAt(std::size_t line) const = 0;
    virtual void addLine() = 0;
    virtual void eraseLine(std::size_t line) = 0;
    // One empty line in place of all.
    virtual void clearLines() = 0;
    // The columns between "S. No" and the line's delete, and a line's cell in one of them
    // (1 for the first).
    virtual std::vector<AdaptiveColumn> lineColumns() const = 0;
    virtual TableCell cellAt(std::size_t line, int column) const = 0;

    virtual void showHeader() = 0;
    // The page's field errors (the form's and the lines' are this form's).
    virtual void showFieldErrors() = 0;
    virtual void showTotals() = 0;
    // Empties the header for the next record after a new one was saved.
    virtual void clearHeader() = 0;

    void start();

    qint64 id_;
    PageApi api_;
    FieldErrors errors_;

private:
    AdaptiveRow lineRow(std::size_t line) const;
    QCoro::Task<void> removeRow(int index);
    void takeRowOut(int index);
    void dropLine(qint64 lineId);
    QCoro::Task<JsonRows> linesHeld();
    // The records of the list a new record `sent` is filed in that may be it, as they compare
    // with it (comparable), each with its id.
    QCoro::Task<JsonRows> filedRows(Json sent);
    void showErrors();
    void go(const QString& location);

    Texts texts_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    LoadSign* loading_;
    QWidget* page_;
    QVBoxLayout* body_;
    QLabel* formError_;
    FlowLayout* header_;
    FieldErrorText* linesError_;
    AdaptiveDataTable* grid_;
    QWidget* totals_;
    SpinnerButton* saveButton_;
    RecordEditor* editor_ = nullptr;
    // The record as last read (loaded, or read again before a save).
    std::shared_ptr<Json> record_ = std::make_shared<Json>();
};

// A loaded amount as a line's field shows it: 12, not 12.0; 12.5 as it is.
QString lineAmountText(Money value);

}  // namespace zorvane
