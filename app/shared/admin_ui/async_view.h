#pragma once
// One thing loaded from the server, with the same loading, error, empty and refresh
// behaviour everywhere: skeleton rows while the loader runs, an error box with "Try again"
// when it fails, an empty state when the value counts as empty, else the screen's content.
//
// Where a touch screen would pull the content down to refresh, the desktop offers F5 and a
// "Refresh" entry in the content's context menu (refreshAction()).

#include "core/http/errors.h"
#include "core/support/async.h"

#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class QAction;
class QVBoxLayout;

namespace zorvane {

// The value type of a task type.
template <typename Task>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};
// The value a loader's task completes with.
template <typename Loader>
using LoadedValue = typename TaskValue<std::invoke_result_t<Loader&>>::type;

class EmptyState;
class ErrorBox;

// A list of placeholder cards that pulse while something loads: a circle and two bars each.
class SkeletonList : public QWidget {
    Q_OBJECT
public:
    SkeletonList(int count, int padding, QWidget* parent = nullptr);
    int count() const { return count_; }
    // The width of each card's first bar, in order.
    QList<int> firstBarWidths() const { return firstBars_; }

private:
    int count_;
    QList<int> firstBars_;
};

// The standard loading placeholder: six skeleton rows with a margin of 16.
class LoadingState : public SkeletonList {
    Q_OBJECT
public:
    explicit LoadingState(QWidget* parent = nullptr);
};

class AsyncView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kDefaultEmptyText = QStringLiteral("Nothing here yet.");
    static inline const QString kDefaultEmptyIcon = QStringLiteral("inbox");

    enum class State { Idle, Loading, Failed, Empty, Content };

    // The loader runs when the view is first shown (or at reload()); builder makes the
    // content from the value; isEmpty, when given, tells whether a value counts as empty.
    template <typename Loader, typename Builder>
    AsyncView(Loader loader, Builder builder, std::function<bool(const LoadedValue<Loader>&)> isEmpty = {},
              QString emptyText = kDefaultEmptyText, QString emptyIcon = kDefaultEmptyIcon, QWidget* parent = nullptr)
        : AsyncView(erase<LoadedValue<Loader>>(std::move(loader), std::move(builder), std::move(isEmpty)),
                    std::move(emptyText), std::move(emptyIcon), parent)
    {
    }

    // A view whose content depends on a key (the dashboard's campus): a new key starts a
    // new load; the same key keeps what is shown, even with another loader, which is then
    // the one a retry uses.
    template <typename Loader, typename Builder>
    void setLoader(const QString& key, Loader loader, Builder builder,
                   std::function<bool(const LoadedValue<Loader>&)> isEmpty = {})
    {
        setRun(key, erase<LoadedValue<Loader>>(std::move(loader), std::move(builder), std::move(isEmpty)));
    }
    const QString& key() const { return key_; }

    // Starts the loader again and shows the skeleton until it ends; completes when the load
    // ends, whatever its outcome (the view shows a failure itself).
    QCoro::Task<void> reload();

    State state() const { return state_; }
    QWidget* content() const { return content_; }
    ErrorBox* errorBox() const { return errorBox_; }
    EmptyState* emptyState() const { return empty_; }
    LoadingState* loadingState() const { return loading_; }
    // F5 and the "Refresh" context menu entry of the content.
    QAction* refreshAction() const { return refresh_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // What a finished load brings: whether it counts as empty, and how to draw it.
    struct Outcome {
        bool empty = false;
        std::function<QWidget*()> build;
    };
    using Run = std::function<QCoro::Task<Outcome>()>;

    template <typename T>
    static QCoro::Task<Outcome> runErased(std::function<QCoro::Task<T>()> loader,
                                          std::function<QWidget*(const T&)> builder,
                                          std::function<bool(const T&)> isEmpty)
    {
        auto value = std::make_shared<T>(co_await loader());
        const bool empty = isEmpty && isEmpty(*value);
        co_return Outcome{empty, [builder, value] { return builder(*value); }};
    }
    template <typename T>
    static Run erase(std::function<QCoro::Task<T>()> loader, std::function<QWidget*(const T&)> builder,
                     std::function<bool(const T&)> isEmpty)
    {
        return [loader, builder, isEmpty] { return runErased<T>(loader, builder, isEmpty); };
    }

    AsyncView(Run run, QString emptyText, QString emptyIcon, QWidget* parent);
    void setRun(const QString& key, Run run);
    void present(State state, QWidget* widget);

    Run run_;
    QString key_;
    QString emptyText_;
    QString emptyIcon_;
    RequestSerial serial_;
    State state_ = State::Idle;
    QVBoxLayout* layout_;
    QWidget* current_ = nullptr;
    QWidget* content_ = nullptr;
    ErrorBox* errorBox_ = nullptr;
    EmptyState* empty_ = nullptr;
    LoadingState* loading_ = nullptr;
    QAction* refresh_;
};

}  // namespace zorvane
