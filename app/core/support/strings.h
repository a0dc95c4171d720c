#pragma once
// The translation hook of the sign-in screens. The client speaks English only, so every text
// comes back as it was given; the hook marks the texts a translation would cover.

#include <QString>

class QWidget;

namespace zorvane {

QString translate(const QString& text, const QWidget* context = nullptr);

}  // namespace zorvane
