#pragma once
// The search-and-filter strip above a server-paged list: a search field that asks the server
// a moment after the user stops typing, the screen's own filter controls and an optional
// "Clear" button. On phones the filters fold behind a toggle button.

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zorvane {

class FlowLayout;

// The pause between the last change of the search text and the search. The bar uses a
// timer; tests put in one they end by hand.
class SearchPause {
public:
    virtual ~SearchPause() = default;
    // Replaces any pending pause.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

// A pause on a single-shot timer of the event loop.
std::unique_ptr<SearchPause> makeTimerPause();

// The pause after the last change of the search text before the search.
inline constexpr std::chrono::milliseconds kSearchDebounce{350};

struct FilterBarOptions {
    QList<QWidget*> filters;             // the screen's filter controls, in order; the bar takes them
    std::function<void()> onClear;       // offers "Clear" when given
    QString hint;                        // the search field's hint
    QString initial;                     // the field's text at first
    std::chrono::milliseconds debounce = kSearchDebounce;
    std::unique_ptr<SearchPause> pause;  // none: a timer
};

class FilterBar : public QWidget {
    Q_OBJECT
public:
    using Options = FilterBarOptions;

    // onSearch receives the text after the pause (screens pass their controller's setSearch).
    explicit FilterBar(std::function<void(QString)> onSearch, Options options = {}, QWidget* parent = nullptr);
    ~FilterBar() override;

    QLineEdit* searchField() const { return field_; }
    // The field's own clear button ("Clear search"), shown while the field holds text.
    QAction* clearSearchAction() const { return clearSearch_; }
    QToolButton* clearSearchButton() const;
    // "Clear"; nullptr without onClear.
    QPushButton* clearButton() const { return clear_; }
    // The phone toggle of the filters; nullptr when there is nothing to fold.
    QToolButton* filtersToggle() const { return toggle_; }
    QWidget* filterArea() const { return area_; }
    bool isPhoneLayout() const { return phone_; }
    bool isSearchPending() const { return pause_->isPending(); }
    std::chrono::milliseconds debounce() const { return debounce_; }

    // Tells a screen reader what the search typed in the field found ("12 students found"):
    // the field's description, which a reader reads on the field and is told of as it changes,
    // and an alert.
    void tellSearchResult(const QString& text);

private:
    void changed(const QString& text);
    void clearSearch();
    void clearAll();
    void toggleFilters();
    void relayout(int windowWidth);
    void placeItems();
    void refreshToggle();

    std::function<void(QString)> onSearch_;
    std::function<void()> onClear_;
    QList<QPointer<QWidget>> filters_;
    std::chrono::milliseconds debounce_;
    std::unique_ptr<SearchPause> pause_;

    QLineEdit* field_;
    QAction* clearSearch_;
    QPushButton* clear_ = nullptr;
    QToolButton* toggle_ = nullptr;
    QWidget* wide_;
    FlowLayout* wideFlow_;
    QWidget* phoneRow_;
    QWidget* area_;
    FlowLayout* areaFlow_;
    QPropertyAnimation* slide_;
    QVBoxLayout* root_;
    bool phone_ = false;
    bool placed_ = false;
    bool filtersOpen_ = false;
};

}  // namespace zorvane
