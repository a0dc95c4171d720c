#pragma once
#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zorvane {

// An ordered text-to-text map: keys keep the order of their first insertion, and setting a
// key again replaces its value in place. Query strings and form fields go out in this order.
class QueryMap {
public:
    using Entry = std::pair<QString, QString>;
    QueryMap() = default;
    QueryMap(std::initializer_list<Entry> entries)
    {
        for (const auto& [k, v] : entries)
            set(k, v);
    }

    void set(const QString& key, const QString& value)
    {
        for (auto& entry : entries_)
            if (entry.first == key) {
                entry.second = value;
                return;
            }
        entries_.emplace_back(key, value);
    }
    void remove(const QString& key)
    {
        std::erase_if(entries_, [&](const Entry& e) { return e.first == key; });
    }
    bool contains(const QString& key) const
    {
        for (const auto& entry : entries_)
            if (entry.first == key)
                return true;
        return false;
    }
    QString value(const QString& key, const QString& fallback = {}) const
    {
        for (const auto& entry : entries_)
            if (entry.first == key)
                return entry.second;
        return fallback;
    }
    bool isEmpty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    bool operator==(const QueryMap&) const = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace zorvane
