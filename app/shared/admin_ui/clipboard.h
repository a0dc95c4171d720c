#pragma once
// The text clipboard behind a small interface: the system clipboard by default, a fake in
// tests. Fee receipts and pay slips are copied through it.

#include <QString>

#include <memory>

namespace zorvane {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
    virtual QString text() const = 0;

    static Clipboard& current();
    static void install(std::shared_ptr<Clipboard> clipboard);  // nullptr: the system clipboard again
};

}  // namespace zorvane
