#pragma once
// The error / loading / content switch of the staff screens.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace zorvane {

// The switch of the staff screens: the error alone in the danger colour, else a spinner
// (16 from every side) while there is no data, else the content built from the data.
class LoadBox : public QWidget {
    Q_OBJECT
public:
    enum class State { Error, Loading, Content };

    explicit LoadBox(QWidget* parent = nullptr);

    template <typename T>
    void display(const std::optional<T>& data, const std::optional<QString>& error,
                 const std::function<QWidget*(const T&)>& builder)
    {
        if (error)
            showError(*error);
        else if (!data)
            showLoading();
        else
            showContent(builder(*data));
    }

    void showError(const QString& error);
    void showLoading();
    // Takes the content (the previous one is deleted).
    void showContent(QWidget* content);

    State state() const { return state_; }
    QLabel* errorLabel() const { return error_; }
    QWidget* spinner() const { return spinner_; }
    QWidget* content() const { return content_; }

private:
    void switchTo(State state, QWidget* page);

    QStackedLayout* stack_;
    QLabel* error_;
    QWidget* spinner_;
    QWidget* spinnerPage_;
    QWidget* content_ = nullptr;
    State state_ = State::Loading;
};

}  // namespace zorvane
