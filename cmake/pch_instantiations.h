#pragma once
// Part of the application's precompiled header only (ZORVANE_APP_PCH in cmake/zorvane.cmake),
// which the test programs' header includes too. It uses the templates of the JSON value type and
// of Qt's containers that nearly every unit of the client uses: building and reading a value,
// comparing two, a list of them, pairs of texts, an optional time. The header is compiled with its
// templates instantiated (-fpch-instantiate-templates), so a unit takes these instantiations from
// it instead of making its own (clang's -ftime-trace put them at a fifth of a screen's front end
// when it is compiled alone). Only the standard library's, Qt's and nlohmann's templates: the
// project's own headers stay out of every precompiled header of the application, so a file that
// does not include a header of the project that it uses fails to compile. Nothing calls the
// function.

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvane::pch_instantiations {

inline void use()
{
    using Json = nlohmann::ordered_json;
    const std::string text;
    Json value = Json::parse(text);
    Json object = Json::object();
    Json array = Json::array();
    object["key"] = value;
    object["key"] = text;
    object["key"] = "text";
    object["key"] = 1;
    object["key"] = qint64(1);
    object["key"] = 1.5;
    object["key"] = true;
    object["key"] = nullptr;
    const Json list = {{"key", 1}, {"key", "text"}, {"key", text}, {"key", value}, {"key", true}};
    array.push_back(object);
    array.push_back(std::move(value));
    array.emplace_back(list);
    (void)(object == array);
    (void)(object != array);
    (void)object.dump();
    (void)object.value("key", text);
    (void)object.value("key", 1);
    (void)object.find("key");
    (void)object.contains("key");
    (void)object.at("key");
    (void)object.size();
    (void)object.empty();
    for (const auto &item : object.items())
        (void)item.key();
    for (const auto &element : array)
        (void)element.is_string();
    (void)object.get<std::string>();
    (void)object.get<int>();
    (void)object.get<qint64>();
    (void)object.get<double>();
    (void)object.get<bool>();
    QList<Json> values;
    values.append(object);
    values.prepend(object);
    values.removeAt(0);
    std::vector<Json> vector;
    vector.push_back(object);
    QList<std::pair<QString, QString>> pairs;
    pairs.append({QString(), QString()});
    std::vector<std::pair<QString, QString>> pairVector;
    pairVector.emplace_back(QString(), QString());
    std::optional<QDateTime> when;
    when = QDateTime();
    QList<qint64> numbers;
    numbers.append(1);
    QPointer<QWidget> widget;
    (void)widget.isNull();
    (void)sizeof(QCoro::Task<void>);
    (void)sizeof(QCoro::Task<QString>);
    (void)sizeof(QCoro::Task<Json>);
}

}  // namespace zorvane::pch_instantiations
