#pragma once
// The messages the server has sent, a page at a time in the server's order, with a free-text
// search and an optional date range.

#include "core/endpoints/admin_api.h"
#include "shared/admin_ui/page_start.h"

#include <QDate>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace zorvane {

class DateBox;
class RecordList;
class RecordListHandle;
class SearchButton;

class SentHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SentHistoryScreen(QWidget* parent = nullptr);

    DateBox* fromBox() const { return from_; }
    DateBox* toBox() const { return to_; }
    SearchButton* searchButton() const { return search_; }
    // nullptr until the screen is first shown.
    RecordList* list() const { return list_; }

protected:
    void start();

private:
    PageApi api_;
    PageStart pageStart_{this, api_, [this] { start(); }};
    // Read by each load as they stand then; choosing one loads nothing.
    QDate fromDate_;
    QDate toDate_;
    std::shared_ptr<RecordListHandle> controller_;

    DateBox* from_;
    DateBox* to_;
    SearchButton* search_;
    QVBoxLayout* listHolder_;
    RecordList* list_ = nullptr;
};

}  // namespace zorvane
